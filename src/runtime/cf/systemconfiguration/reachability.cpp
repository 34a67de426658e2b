#include "runtime/cf/systemconfiguration/reachability.h"

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// A new reachability object, owned by the caller; what it was made for is not kept.
GuestAddr new_reachability(Environment& env) {
  return objc_alloc_instance(env, objc_class_by_name(env, "__SCNetworkReachability"));
}
GuestAddr SCNetworkReachabilityCreateWithAddress(Environment& env, GuestAddr, GuestAddr) {
  return new_reachability(env);
}
GuestAddr SCNetworkReachabilityCreateWithName(Environment& env, GuestAddr, GuestAddr) {
  return new_reachability(env);
}
// Valid flags with none set: not reachable.
uint32_t SCNetworkReachabilityGetFlags(Environment& env, GuestAddr, GuestAddr flags) {
  env_cpu(env).memory().write_u32(flags, 0);
  return 1;
}

const HostFunctionEntry kReachabilityFunctions[] = {
    {"_SCNetworkReachabilitySetDispatchQueue", &host_stub_return_yes, HostCallKind::leaf},
    {"_SCNetworkReachabilityCreateWithAddress", host_fn<&SCNetworkReachabilityCreateWithAddress>,
     HostCallKind::leaf},
    {"_SCNetworkReachabilityCreateWithName", host_fn<&SCNetworkReachabilityCreateWithName>, HostCallKind::leaf},
    {"_SCNetworkReachabilityGetFlags", host_fn<&SCNetworkReachabilityGetFlags>, HostCallKind::leaf},
    {"_SCNetworkReachabilitySetCallback", &host_stub_return_yes, HostCallKind::leaf},
    {"_SCNetworkReachabilityScheduleWithRunLoop", &host_stub_return_yes, HostCallKind::leaf},
    // Nothing was scheduled, as the flags never change: taking it off a run loop succeeds.
    {"_SCNetworkReachabilityUnscheduleFromRunLoop", &host_stub_return_yes, HostCallKind::leaf},
};

const HostClassDescriptor kReachabilityClasses[] = {
    {"__SCNetworkReachability", {}, {}, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> systemconfiguration_functions() { return kReachabilityFunctions; }
std::span<const HostClassDescriptor> systemconfiguration_classes() { return kReachabilityClasses; }

}  // namespace vh
