#include "runtime/offline/coretelephony/telephony.h"

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

GuestAddr CTTelephonyNetworkInfo_init(Environment& env, GuestAddr self, GuestAddr) {
  objc_host_object_insert_cttelephonynetworkinfo(objc_runtime(env), self, {});
  return self;
}
GuestAddr CTTelephonyNetworkInfo_notifier(Environment& env, GuestAddr self, GuestAddr) {
  const CtTelephonyNetworkInfoState* s = objc_host_object_get_cttelephonynetworkinfo(objc_runtime(env), self);
  return s ? s->notifier : 0;
}
void CTTelephonyNetworkInfo_setNotifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  GuestAddr copy = block ? objc_block_copy(env, block) : 0;
  if (CtTelephonyNetworkInfoState* s = objc_host_object_get_cttelephonynetworkinfo(objc_runtime(env), self)) {
    if (GuestAddr old = std::exchange(s->notifier, 0)) objc_block_release(env, old);
  }
  objc_host_object_insert_cttelephonynetworkinfo(objc_runtime(env), self, {copy});
}
void CTTelephonyNetworkInfo_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CtTelephonyNetworkInfoState* s = objc_host_object_get_cttelephonynetworkinfo(objc_runtime(env), self);
  if (GuestAddr old = s ? std::exchange(s->notifier, 0) : 0) objc_block_release(env, old);
  objc_free_object(env, self);
}

const HostMethod kNetworkInfoMethods[] = {
    {"init", host_fn<&CTTelephonyNetworkInfo_init>, HostCallKind::leaf},
    {"subscriberCellularProvider", &host_stub_return_zero, HostCallKind::leaf},
    {"subscriberCellularProviderDidUpdateNotifier", host_fn<&CTTelephonyNetworkInfo_notifier>, HostCallKind::leaf},
    {"setSubscriberCellularProviderDidUpdateNotifier:", host_fn<&CTTelephonyNetworkInfo_setNotifier>},
    {"dealloc", host_fn<&CTTelephonyNetworkInfo_dealloc>},
};
const HostMethod kCarrierMethods[] = {
    {"carrierName", &host_stub_return_zero, HostCallKind::leaf},
    {"mobileCountryCode", &host_stub_return_zero, HostCallKind::leaf},
    {"mobileNetworkCode", &host_stub_return_zero, HostCallKind::leaf},
    {"isoCountryCode", &host_stub_return_zero, HostCallKind::leaf},
    {"allowsVOIP", &host_stub_return_zero, HostCallKind::leaf},
};
const HostClassDescriptor kTelephonyClasses[] = {
    {"CTTelephonyNetworkInfo", {}, kNetworkInfoMethods, "NSObject"},
    {"CTCarrier", {}, kCarrierMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> coretelephony_classes() { return kTelephonyClasses; }

}  // namespace vh
