// CFHost as an offline device answers it: "localhost" and dotted IPv4 literals resolve (to their
// address, and to their own name), 127.0.0.1 is named "localhost", every other name fails,
// nothing is looked up, and reachability answers no flag. A host with a client hears the outcome
// on a later pass of the main run loop.
#include <cstdio>
#include <optional>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/libc/deferred.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

struct CfHostState {
  std::string name;
  GuestAddr addresses = 0;  // an NSArray of address NSData, retained; 0 until resolved
  bool resolved = false;
  GuestAddr names = 0;      // an NSArray of NSString names, retained; 0 until resolved
  bool names_resolved = false;
  GuestAddr reachability = 0;  // an NSData of the flags word, retained; 0 until resolved
  bool reachability_resolved = false;
  std::optional<std::array<uint8_t, 4>> made_from;  // the IPv4 address of a host made from one
  GuestAddr callback = 0, info = 0, release = 0;    // the client: callback(host, type, error, info)
  bool scheduled = false;
  uint32_t resolution = 0;  // counts resolutions and cancellations: a callback of an older one is dropped
};
VH_HOST_STATE_ACCESSORS(CfHostState, cfhost)

using namespace cf_detail;

namespace {

constexpr int32_t kAddresses = 0, kNames = 1, kReachability = 2;
constexpr int32_t kDomainNetDb = 12, kNoName = 8;  // EAI_NONAME

CfHostState* host_state(Environment& env, GuestAddr host) {
  return host ? objc_host_object_get_cfhost(objc_runtime(env), host) : nullptr;
}

GuestAddr new_host(Environment& env, CfHostState s) {
  GuestAddr host = objc_alloc_instance(env, objc_class_by_name(env, "CFHost"));
  objc_host_object_insert_cfhost(objc_runtime(env), host, std::move(s));
  return host;
}

GuestAddr CFHostCreateWithName(Environment& env, GuestAddr, GuestAddr name) {
  CfHostState s;
  s.name = name ? ns_string_to_utf8(env, name) : std::string();
  return new_host(env, std::move(s));
}

// A host made from a socket address is resolved for its addresses from the start.
GuestAddr CFHostCreateWithAddress(Environment& env, GuestAddr, GuestAddr address) {
  CfHostState s;
  std::vector<uint8_t> bytes = address ? ns_data_bytes(env, address) : std::vector<uint8_t>();
  if (bytes.size() >= 8 && bytes[1] == 2) s.made_from = std::array<uint8_t, 4>{bytes[4], bytes[5], bytes[6], bytes[7]};
  GuestAddr copy = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
  s.addresses = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), std::array<GuestAddr, 1>{copy});
  s.resolved = true;
  return new_host(env, std::move(s));
}

// The copy shares what the host has resolved, not its client.
GuestAddr CFHostCreateCopy(Environment& env, GuestAddr, GuestAddr host) {
  CfHostState* from = host_state(env, host);
  if (!from) return 0;
  CfHostState s;
  s.name = from->name;
  s.made_from = from->made_from;
  s.addresses = from->addresses, s.resolved = from->resolved;
  s.names = from->names, s.names_resolved = from->names_resolved;
  s.reachability = from->reachability, s.reachability_resolved = from->reachability_resolved;
  for (GuestAddr obj : {s.addresses, s.names, s.reachability})
    if (obj) objc_retain(env, obj);
  return new_host(env, std::move(s));
}

// The answer of one resolution: the new array or data (+1), or nothing when the name does not
// resolve. The device is offline: names resolve only as "localhost" and IPv4 literals do.
GuestAddr resolve(Environment& env, const CfHostState& s, int32_t type) {
  if (type == kReachability) {
    uint8_t flags[4] = {0, 0, 0, 0};  // no flag: not reachable, as the reachability functions answer
    return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), std::span<const uint8_t>(flags));
  }
  std::optional<std::array<uint8_t, 4>> address = s.made_from ? s.made_from : cf_host_literal_address(s.name);
  if (!address) return 0;
  GuestAddr element = 0;
  if (type == kAddresses) {
    uint8_t record[16] = {16, 2, 0, 0, (*address)[0], (*address)[1], (*address)[2], (*address)[3]};
    element = ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), std::span<const uint8_t>(record));
  } else if (s.made_from) {
    if (*address != std::array<uint8_t, 4>{127, 0, 0, 1}) return 0;
    element = ns_string_from_utf8(env, "localhost");
  } else {
    element = ns_string_from_utf8(env, s.name);
  }
  objc_autorelease(env, element);
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), std::array<GuestAddr, 1>{element});
}

void write_stream_error(Environment& env, GuestAddr error, int32_t domain, int32_t code) {
  if (!error) return;
  mem(env).write_u32(error, uint32_t(domain));
  mem(env).write_u32(error + 4, uint32_t(code));
}

// With a client the resolution is asynchronous: the call answers true and the client hears the
// outcome on a later pass of the main run loop, when the host is scheduled.
bool CFHostStartInfoResolution(Environment& env, GuestAddr host, int32_t type, GuestAddr error) {
  CfHostState* s = host_state(env, host);
  if (!s) return false;
  if (type != kAddresses && type != kNames && type != kReachability)
    env_guest_crash(env, "CFHostStartInfoResolution with info type " + std::to_string(type) +
                             " (not a CFHostInfoType)");
  if (type == kAddresses && s->made_from && s->resolved) return true;
  GuestAddr answer = resolve(env, *s, type);
  s = host_state(env, host);
  if (!s) {
    if (answer) objc_release(env, answer);
    return false;
  }
  if (answer) {
    auto [cell, flag] = type == kAddresses ? std::pair{&s->addresses, &s->resolved}
                        : type == kNames   ? std::pair{&s->names, &s->names_resolved}
                                           : std::pair{&s->reachability, &s->reachability_resolved};
    GuestAddr old = std::exchange(*cell, answer);
    *flag = true;
    if (old) objc_release(env, old);
    s = host_state(env, host);
  }
  if (s && s->callback) {
    uint32_t resolution = ++s->resolution;
    if (s->scheduled) {
      uint32_t words[] = {uint32_t(type), resolution, answer ? 0u : 1u};
      libc_defer_message_send(env, host, "_vhDeliverResolution:number:failed:", words, {});
    }
    return true;
  }
  if (!answer) write_stream_error(env, error, kDomainNetDb, kNoName);
  return answer != 0;
}

void CFHost_deliverResolution(Environment& env, GuestAddr self, GuestAddr, int32_t type, uint32_t resolution,
                              uint32_t failed) {
  CfHostState* s = host_state(env, self);
  if (!s || !s->callback || s->resolution != resolution) return;
  GuestAddr callback = s->callback, info = s->info;
  GuestAddr error = env_heap(env).alloc(8);
  write_stream_error(env, error, failed ? kDomainNetDb : 0, failed ? kNoName : 0);
  env_call_guest(env, callback, {self, uint32_t(type), error, info});
  env_heap(env).free(error);
}

void CFHostCancelInfoResolution(Environment& env, GuestAddr host, int32_t) {
  if (CfHostState* s = host_state(env, host)) s->resolution++;
}

GuestAddr CFHostGetAddressing(Environment& env, GuestAddr host, GuestAddr resolved) {
  CfHostState* s = host_state(env, host);
  if (resolved) mem(env).write_u8(resolved, s && s->resolved ? 1 : 0);
  return s && s->resolved ? s->addresses : 0;
}
GuestAddr CFHostGetNames(Environment& env, GuestAddr host, GuestAddr resolved) {
  CfHostState* s = host_state(env, host);
  if (resolved) mem(env).write_u8(resolved, s && s->names_resolved ? 1 : 0);
  return s && s->names_resolved ? s->names : 0;
}
GuestAddr CFHostGetReachability(Environment& env, GuestAddr host, GuestAddr resolved) {
  CfHostState* s = host_state(env, host);
  if (resolved) mem(env).write_u8(resolved, s && s->reachability_resolved ? 1 : 0);
  return s && s->reachability_resolved ? s->reachability : 0;
}

void release_client(Environment& env, GuestAddr host) {
  CfHostState* s = host_state(env, host);
  if (!s) return;
  GuestAddr release = std::exchange(s->release, 0), info = std::exchange(s->info, 0);
  s->callback = 0;
  if (release) env_call_guest(env, release, {info});
}

bool CFHostSetClient(Environment& env, GuestAddr host, GuestAddr callback, GuestAddr context) {
  if (!host_state(env, host)) return false;
  release_client(env, host);
  if (!callback) return true;
  CfClientInfo client = read_client_context(env, context);
  CfHostState* s = host_state(env, host);
  if (!s) return false;
  s->callback = callback, s->info = client.info, s->release = client.release;
  return true;
}

void CFHostScheduleWithRunLoop(Environment& env, GuestAddr host, GuestAddr, GuestAddr) {
  if (CfHostState* s = host_state(env, host)) s->scheduled = true;
}
void CFHostUnscheduleFromRunLoop(Environment& env, GuestAddr host, GuestAddr, GuestAddr) {
  if (CfHostState* s = host_state(env, host)) s->scheduled = false;
}

void CFHost_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  release_client(env, self);
  if (CfHostState* s = host_state(env, self)) {
    GuestAddr held[] = {std::exchange(s->addresses, 0), std::exchange(s->names, 0), std::exchange(s->reachability, 0)};
    for (GuestAddr obj : held)
      if (obj) objc_release(env, obj);
  }
  objc_free_object(env, self);
}

constexpr HostFunctionEntry kTransformHostFunctions[] = {
    {"_CFHostCreateWithName", host_fn<&CFHostCreateWithName>},
    {"_CFHostStartInfoResolution", host_fn<&CFHostStartInfoResolution>},
    {"_CFHostGetAddressing", host_fn<&CFHostGetAddressing>},
    {"_CFHostCreateWithAddress", host_fn<&CFHostCreateWithAddress>},
    {"_CFHostCreateCopy", host_fn<&CFHostCreateCopy>},
    {"_CFHostCancelInfoResolution", host_fn<&CFHostCancelInfoResolution>},
    {"_CFHostGetNames", host_fn<&CFHostGetNames>},
    {"_CFHostGetReachability", host_fn<&CFHostGetReachability>},
    {"_CFHostSetClient", host_fn<&CFHostSetClient>},
    {"_CFHostScheduleWithRunLoop", host_fn<&CFHostScheduleWithRunLoop>},
    {"_CFHostUnscheduleFromRunLoop", host_fn<&CFHostUnscheduleFromRunLoop>},
    {"_CFHostGetTypeID", host_fn<&cf_type_id<kCfHostTypeId>>, HostCallKind::leaf},
};
constexpr HostMethod kHostMethods[] = {
    {"dealloc", host_fn<&CFHost_dealloc>},
    {"_vhDeliverResolution:number:failed:", host_fn<&CFHost_deliverResolution>},
};
constexpr HostClassDescriptor kTransformHostClasses[] = {
    {"CFHost", {}, kHostMethods, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> cf_transform_host_functions() { return kTransformHostFunctions; }
std::span<const HostClassDescriptor> cf_transform_host_classes() { return kTransformHostClasses; }

}  // namespace vh
