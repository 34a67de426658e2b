// CFAllocator: the system allocators (kCFAllocatorSystemDefault, Malloc and MallocZone, all the
// guest heap, which every object made here comes from) and the app's own allocators of
// CFAllocatorCreate, whose callbacks are called for their allocations. Allocators are objects of
// a host class, so CFRetain, CFRelease and CFGetTypeID take them; NULL and kCFAllocatorDefault
// name the current default, which CFAllocatorSetDefault changes. kCFAllocatorNull allocates
// nothing and frees nothing.
#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// An allocator's context: version, info, retain, release, copyDescription, allocate, reallocate,
// deallocate, preferredSize; all zero for a system allocator, which uses the guest heap.
struct CfAllocatorState {
  std::array<GuestAddr, 9> context{};
};
VH_HOST_STATE_ACCESSORS(CfAllocatorState, cfallocator)

using namespace cf_detail;

namespace {

constexpr uint32_t kAllocatorTypeId = 2;
constexpr GuestAddr kUseContext = 0x03AB;  // kCFAllocatorUseContext's value: "the allocator its context names"

struct CfAllocators {
  GuestAddr system = 0;           // the one system allocator object
  GuestAddr current_default = 0;  // CFAllocatorSetDefault's, retained; 0 for the system one
};

GuestAddr system_allocator(Environment& env) {
  CfAllocators& a = env_state<CfAllocators>(env);
  if (!a.system) {
    GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "__CFAllocator"));
    objc_host_object_insert_cfallocator(objc_runtime(env), obj, CfAllocatorState{});
    objc_make_permanent(env, obj);
    env_state<CfAllocators>(env).system = obj;
  }
  return env_state<CfAllocators>(env).system;
}
// NULL names the current default.
GuestAddr resolved(Environment& env, GuestAddr allocator) {
  if (allocator) return allocator;
  GuestAddr d = env_state<CfAllocators>(env).current_default;
  return d ? d : system_allocator(env);
}
const CfAllocatorState* state_of_allocator(Environment& env, GuestAddr allocator) {
  return objc_host_object_get_cfallocator(objc_runtime(env), allocator);
}
bool is_null_allocator(Environment& env, GuestAddr allocator) { return allocator == cf_null_allocator_address(env); }

GuestAddr CFAllocatorAllocate(Environment& env, GuestAddr allocator, int32_t size, uint32_t hint) {
  allocator = resolved(env, allocator);
  if (size <= 0 || is_null_allocator(env, allocator)) return 0;
  const CfAllocatorState* s = state_of_allocator(env, allocator);
  if (s && s->context[5]) {
    GuestAddr allocate = s->context[5], info = s->context[1];
    return GuestAddr(env_call_guest(env, allocate, {uint32_t(size), hint, info}));
  }
  return env_heap(env).alloc(GuestSize(size));
}
void CFAllocatorDeallocate(Environment& env, GuestAddr allocator, GuestAddr ptr) {
  allocator = resolved(env, allocator);
  if (!ptr || is_null_allocator(env, allocator)) return;
  const CfAllocatorState* s = state_of_allocator(env, allocator);
  if (s && s->context[7]) {
    GuestAddr deallocate = s->context[7], info = s->context[1];
    env_call_guest(env, deallocate, {ptr, info});
    return;
  }
  if (!s || !s->context[5]) env_heap(env).free(ptr);  // the heap's own blocks only
}
// NULL and a size: allocate; a block and size 0: free; otherwise a block of the new size holding
// what fits of the old one.
GuestAddr CFAllocatorReallocate(Environment& env, GuestAddr allocator, GuestAddr ptr, int32_t size, uint32_t hint) {
  allocator = resolved(env, allocator);
  if (!ptr) return CFAllocatorAllocate(env, allocator, size, hint);
  if (size <= 0) {
    CFAllocatorDeallocate(env, allocator, ptr);
    return 0;
  }
  if (is_null_allocator(env, allocator)) return 0;
  const CfAllocatorState* s = state_of_allocator(env, allocator);
  if (s && s->context[6]) {
    GuestAddr reallocate = s->context[6], info = s->context[1];
    return GuestAddr(env_call_guest(env, reallocate, {ptr, uint32_t(size), hint, info}));
  }
  if (s && s->context[5]) return 0;  // an app allocator without a reallocate callback
  std::optional<GuestSize> old = env_heap(env).requested_size(ptr);
  if (!old) return 0;
  GuestAddr fresh = env_heap(env).alloc(GuestSize(size));
  const GuestSize keep = std::min<GuestSize>(*old, GuestSize(size));
  if (keep) mem(env).copy_within(ptr, fresh, keep);
  env_heap(env).free(ptr);
  return fresh;
}
int32_t CFAllocatorGetPreferredSizeForSize(Environment& env, GuestAddr allocator, int32_t size, uint32_t hint) {
  allocator = resolved(env, allocator);
  const CfAllocatorState* s = state_of_allocator(env, allocator);
  if (s && s->context[8]) {
    GuestAddr preferred = s->context[8], info = s->context[1];
    return int32_t(env_call_guest(env, preferred, {uint32_t(size), hint, info}));
  }
  return std::max(size, 0);
}
GuestAddr CFAllocatorGetDefault(Environment& env) { return resolved(env, 0); }
void CFAllocatorSetDefault(Environment& env, GuestAddr allocator) {
  if (!allocator || is_null_allocator(env, allocator)) return;
  const GuestAddr next = allocator == system_allocator(env) ? 0 : objc_retain(env, allocator);
  const GuestAddr old = std::exchange(env_state<CfAllocators>(env).current_default, next);
  if (old) objc_release(env, old);
}
// An allocator over the context's callbacks; its info retained through the context's retain.
GuestAddr CFAllocatorCreate(Environment& env, GuestAddr, GuestAddr context) {
  if (!context) return 0;
  CfAllocatorState s;
  for (size_t i = 0; i < s.context.size(); ++i) s.context[i] = mem(env).read_u32(context + 4 * uint32_t(i));
  if (s.context[2]) s.context[1] = GuestAddr(env_call_guest(env, s.context[2], {s.context[1]}));
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "__CFAllocator"));
  objc_host_object_insert_cfallocator(objc_runtime(env), obj, std::move(s));
  return obj;
}
uint32_t CFAllocatorGetTypeID(Environment&) { return kAllocatorTypeId; }

void Allocator_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (const CfAllocatorState* s = state_of_allocator(env, self); s && s->context[3]) {
    GuestAddr release = s->context[3], info = s->context[1];
    env_call_guest(env, release, {info});
  }
  objc_free_object(env, self);
}

// The allocator's context, nine words through the app's pointer (checked whole first): the app's
// own for an allocator it made, all zero for the system allocator and kCFAllocatorNull.
void CFAllocatorGetContext(Environment& env, GuestAddr allocator, GuestAddr out) {
  allocator = resolved(env, allocator);
  std::array<GuestAddr, 9> words{};
  if (const CfAllocatorState* s = state_of_allocator(env, allocator)) words = s->context;
  uint8_t* p = mem(env).check_write(out, sizeof words);
  std::memcpy(p, words.data(), sizeof words);
}

GuestAddr build_system_cell(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  mem(env).write_u32(cell, system_allocator(env));
  return cell;
}
GuestAddr build_use_context_cell(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  mem(env).write_u32(cell, kUseContext);
  return cell;
}

constexpr HostFunctionEntry kAllocatorFunctions[] = {
    {"_CFAllocatorAllocate", host_fn<&CFAllocatorAllocate>},
    {"_CFAllocatorDeallocate", host_fn<&CFAllocatorDeallocate>},
    {"_CFAllocatorReallocate", host_fn<&CFAllocatorReallocate>},
    {"_CFAllocatorGetPreferredSizeForSize", host_fn<&CFAllocatorGetPreferredSizeForSize>},
    {"_CFAllocatorGetDefault", host_fn<&CFAllocatorGetDefault>},
    {"_CFAllocatorSetDefault", host_fn<&CFAllocatorSetDefault>},
    {"_CFAllocatorCreate", host_fn<&CFAllocatorCreate>},
    {"_CFAllocatorGetTypeID", host_fn<&CFAllocatorGetTypeID>, HostCallKind::leaf},
    {"_CFAllocatorGetContext", host_fn<&CFAllocatorGetContext>},
};
// The three system allocators are one: the guest heap.
constexpr DataSymbolEntry kAllocatorDataSymbols[] = {
    {"_kCFAllocatorSystemDefault", &build_system_cell},
    {"_kCFAllocatorMalloc", &build_system_cell},
    {"_kCFAllocatorMallocZone", &build_system_cell},
    {"_kCFAllocatorUseContext", &build_use_context_cell},
};
constexpr HostMethod kAllocatorMethods[] = {
    {"dealloc", host_fn<&Allocator_dealloc>},
};
constexpr HostClassDescriptor kAllocatorClasses[] = {
    {"__CFAllocator", {}, kAllocatorMethods, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> cf_allocator_functions() { return kAllocatorFunctions; }
std::span<const DataSymbolEntry> cf_allocator_data_symbols() { return kAllocatorDataSymbols; }
std::span<const HostClassDescriptor> cf_allocator_classes() { return kAllocatorClasses; }

}  // namespace vh
