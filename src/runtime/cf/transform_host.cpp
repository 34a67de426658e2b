// CFHost as an offline device answers it: "localhost" and dotted IPv4 literals resolve, every
// other name fails, nothing is looked up.
#include <cstdio>

#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

struct CfHostState {
  std::string name;
  GuestAddr addresses = 0;  // an NSArray of one address NSData, retained; 0 until resolved
  bool resolved = false;
};
VH_HOST_STATE_ACCESSORS(CfHostState, cfhost)

using namespace cf_detail;

namespace {

CfHostState* host_state(Environment& env, GuestAddr host) {
  return host ? objc_host_object_get_cfhost(objc_runtime(env), host) : nullptr;
}

GuestAddr CFHostCreateWithName(Environment& env, GuestAddr, GuestAddr name) {
  GuestAddr host = objc_alloc_instance(env, objc_class_by_name(env, "CFHost"));
  objc_host_object_insert_cfhost(objc_runtime(env), host,
                                 CfHostState{name ? ns_string_to_utf8(env, name) : std::string(), 0, false});
  return host;
}
bool CFHostStartInfoResolution(Environment& env, GuestAddr host, int32_t type, GuestAddr error) {
  CfHostState* s = host_state(env, host);
  if (!s) return false;
  if (type != 0)
    env_guest_crash(env, "CFHostStartInfoResolution with info type " + std::to_string(type) +
                             " (only kCFHostAddresses is implemented)");
  std::optional<std::array<uint8_t, 4>> address = cf_host_literal_address(s->name);
  if (!address) {
    if (error) {
      mem(env).write_u32(error, 12);
      mem(env).write_u32(error + 4, 8);
    }
    return false;
  }
  uint8_t record[16] = {16, 2, 0, 0, (*address)[0], (*address)[1], (*address)[2], (*address)[3]};
  GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), std::span<const uint8_t>(record)));
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), std::array<GuestAddr, 1>{data});
  s = host_state(env, host);
  if (!s) {
    objc_release(env, array);
    return false;
  }
  GuestAddr old = std::exchange(s->addresses, array);
  s->resolved = true;
  if (old) objc_release(env, old);
  return true;
}
GuestAddr CFHostGetAddressing(Environment& env, GuestAddr host, GuestAddr resolved) {
  CfHostState* s = host_state(env, host);
  if (resolved) mem(env).write_u8(resolved, s && s->resolved ? 1 : 0);
  return s && s->resolved ? s->addresses : 0;
}
void CFHost_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CfHostState* s = host_state(env, self);
  if (GuestAddr a = s ? std::exchange(s->addresses, 0) : 0) objc_release(env, a);
  objc_free_object(env, self);
}

constexpr HostFunctionEntry kTransformHostFunctions[] = {
    {"_CFHostCreateWithName", host_fn<&CFHostCreateWithName>},
    {"_CFHostStartInfoResolution", host_fn<&CFHostStartInfoResolution>},
    {"_CFHostGetAddressing", host_fn<&CFHostGetAddressing>},
};
constexpr HostMethod kHostMethods[] = {
    {"dealloc", host_fn<&CFHost_dealloc>},
};
constexpr HostClassDescriptor kTransformHostClasses[] = {
    {"CFHost", {}, kHostMethods, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> cf_transform_host_functions() { return kTransformHostFunctions; }
std::span<const HostClassDescriptor> cf_transform_host_classes() { return kTransformHostClasses; }

}  // namespace vh
