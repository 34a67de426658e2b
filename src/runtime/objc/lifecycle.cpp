#include "runtime/objc/lifecycle.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/panic.h"
#include "common/text.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/pending_frees.h"
#include "cpu/cpu.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/weak.h"

namespace vh {

namespace {

GuestAddr allocate(Environment& env, GuestAddr cls, uint32_t size) {
  // The C++ constructors of the instance variables are guest code: an allocation answered in the
  // CPU's interrupt hook goes to the ordinary path before anything is allocated.
  if (!objc_cxx_methods(env, cls).construct.empty()) env_require_full_dispatch(env);
  GuestAddr obj = env_heap(env).alloc(size);
  env_cpu(env).memory().fill(obj, 0, size);
  env_cpu(env).memory().write_u32(obj, cls);
  objc_runtime(env).retain_counts[obj] = 1;
  objc_run_cxx_construct(env, obj, cls);
  return obj;
}

}  // namespace

GuestAddr objc_alloc_instance(Environment& env, GuestAddr cls) {
  ClassRecord* r = objc_runtime(env).record(cls);
  if (!r) objc_fatal_alloc_unknown_class(env, cls);
  return allocate(env, cls, r->instance_size < 5 ? 4 : r->instance_size);
}

GuestAddr objc_alloc_instance_extra(Environment& env, GuestAddr cls, uint32_t extra) {
  ClassRecord* r = objc_runtime(env).record(cls);
  uint32_t size = !r || r->instance_size < 5 ? 4 : r->instance_size;
  // A guest-controlled extra count never wraps the size past the heap's limit.
  uint64_t total = uint64_t(size) + extra;
  if (total > kHeapEnd - kHeapBase) panic("guest heap exhausted allocating " + std::to_string(total) + " bytes");
  return allocate(env, cls, uint32_t(total));
}

const CxxMethods& objc_cxx_methods(Environment& env, GuestAddr cls) {
  ObjcRuntime& rt = objc_runtime(env);
  if (const CxxMethods* hit = rt.cxx_methods.find(cls)) return *hit;
  CxxMethods m;
  GuestAddr c = cls;
  while (c) {
    ClassRecord* r = rt.record(c);
    if (!r) break;
    if (!r->is_host) {
      if (const MethodEntry* e = r->methods.find(rt.sel_cxx_construct)) m.construct.push_back(e->imp);
      if (const MethodEntry* e = r->methods.find(rt.sel_cxx_destruct)) m.destruct.push_back(e->imp);
    }
    if (r->superclass == c) break;
    c = r->superclass;
  }
  std::reverse(m.construct.begin(), m.construct.end());
  return rt.cxx_methods[cls] = std::move(m);
}

void objc_run_cxx_construct(Environment& env, GuestAddr obj, GuestAddr cls) {
  ObjcRuntime& rt = objc_runtime(env);
  // Copied: the guest constructors may register classes and grow the cache.
  std::vector<GuestAddr> imps = objc_cxx_methods(env, cls).construct;
  for (GuestAddr imp : imps) objc_call_guest(env, imp, {obj, rt.sel_cxx_construct});
}

namespace {

// Whether sending sel (retain, release or autorelease) to obj would run NSObject's own instance
// method: the caller then applies that method's effect in place and saves the send's round trip.
// Not while the run traces (the send cache is off then), so every such send keeps its line, and
// not with the plain engine. The answer depends on the receiver's class alone once the class is
// initialised, so it is kept per class (ObjcRuntime::root_lifecycle) until a method changes; a
// receiver whose send is forwarded is never kept.
bool runs_root_method(Environment& env, GuestAddr obj, GuestAddr sel) {
  ObjcRuntime& rt = objc_runtime(env);
  if (!rt.send_cache.enabled || !rt.nsobject_metaclass || env_plain_engine(env)) return false;
  const GuestMemory& mem = env_cpu(env).memory();
  if (obj < kGuestLowLimit || uint64_t(obj) + 4 > mem.size()) return false;  // the send reports it
  const uint8_t is_root = sel == rt.sel_retain ? 1 : sel == rt.sel_release ? 2 : 16, known = uint8_t(is_root << 2);
  const GuestAddr isa = mem.read_u32(obj);
  if (const uint8_t* memo = rt.root_lifecycle.find(isa); memo && (*memo & known)) return *memo & is_root;
  const GuestAddr* root = rt.metaclass_to_class.find(rt.nsobject_metaclass);
  if (!root) return false;
  const GuestAddr root_class = *root;
  // The lookup may run +initialize, which may change methods and the memo.
  const ImpReceiver target = objc_lookup_imp(env, obj, sel, false);
  if (target.receiver != obj) return false;
  const std::optional<GuestAddr> root_imp = objc_cached_method_lookup(rt, root_class, sel);
  const bool answer = root_imp && *root_imp == target.imp;
  if (mem.read_u32(obj) == isa) rt.root_lifecycle[isa] |= uint8_t(known | (answer ? is_root : 0));
  return answer;
}

}  // namespace

GuestAddr objc_retain(Environment& env, GuestAddr obj) {
  if (!obj) return 0;
  const GuestAddr sel = objc_runtime(env).sel_retain;
  if (!runs_root_method(env, obj, sel)) return objc_send_message(env, obj, sel).first;
  objc_retain_reference(env, obj);
  return obj;
}

GuestAddr objc_copy(Environment& env, GuestAddr obj) {
  return obj ? objc_send_message(env, obj, objc_intern_selector(env, "copy")).first : 0;
}
namespace {

// objc_release, or with `leaf` objc_release_leaf: the send, or the root release of its own.
void release_object(Environment& env, GuestAddr obj, bool leaf) {
  if (!obj) return;
  const GuestAddr sel = objc_runtime(env).sel_release;
  if (!runs_root_method(env, obj, sel)) {
    objc_send_message(env, obj, sel);
    return;
  }
  if (leaf) objc_release_reference_leaf(env, obj);
  else objc_release_reference(env, obj);
}

}  // namespace

void objc_release(Environment& env, GuestAddr obj) { release_object(env, obj, false); }
void objc_release_leaf(Environment& env, GuestAddr obj) { release_object(env, obj, true); }
namespace {

// The counts' change of objc_retain_all or objc_release_all in one step per object: false, with
// nothing changed, unless every object runs NSObject's own method and the counts can take it.
bool change_counts_at_once(Environment& env, std::span<const GuestAddr> ids, bool retain) {
  // Each object with its slots, in the order of its first slot: the objects are checked in the
  // order their sends would come, so a +initialize the check runs comes where the send's would.
  std::vector<std::pair<GuestAddr, uint64_t>> objects;
  FlatMap<uint32_t, uint32_t> index;
  for (size_t i = 0; i < ids.size();) {
    size_t j = i + 1;
    while (j < ids.size() && ids[j] == ids[i]) j++;
    if (GuestAddr obj = ids[i]) {
      auto [at, made] = index.try_emplace(obj);
      if (made) {
        *at = uint32_t(objects.size());
        objects.push_back({obj, 0});
      }
      objects[*at].second += j - i;
    }
    i = j;
  }
  ObjcRuntime& rt = objc_runtime(env);
  const GuestAddr sel = retain ? rt.sel_retain : rt.sel_release;
  for (const auto& [obj, slots] : objects)
    if (!runs_root_method(env, obj, sel)) return false;
  // Untracked objects and those in their dealloc take no change, as each send would.
  for (const auto& [obj, slots] : objects) {
    const uint32_t* n = rt.retain_counts.find(obj);
    if (n && *n != 0 && (retain ? *n + slots > UINT32_MAX : *n <= slots)) return false;
  }
  for (const auto& [obj, slots] : objects) {
    uint32_t* n = rt.retain_counts.find(obj);
    if (n && *n != 0) *n = retain ? uint32_t(*n + slots) : uint32_t(*n - slots);
  }
  return true;
}

}  // namespace

void objc_retain_all(Environment& env, std::span<const GuestAddr> ids) {
  if (change_counts_at_once(env, ids, true)) return;
  for (GuestAddr id : ids)
    if (id) objc_retain(env, id);
}
void objc_release_all(Environment& env, std::span<const GuestAddr> ids) {
  if (change_counts_at_once(env, ids, false)) return;
  for (GuestAddr id : ids)
    if (id) objc_release(env, id);
}
GuestAddr objc_autorelease(Environment& env, GuestAddr obj) {
  if (!obj) return 0;
  const GuestAddr sel = objc_runtime(env).sel_autorelease;
  if (!runs_root_method(env, obj, sel)) return objc_send_message(env, obj, sel).first;
  objc_autorelease_reference(env, obj);
  return obj;
}

void objc_retain_reference(Environment& env, GuestAddr obj) {
  uint32_t* n = objc_runtime(env).retain_counts.find(obj);
  // Count 0 marks an object whose dealloc runs: a retain there cannot revive it.
  if (n && *n != 0) ++*n;
}

namespace {

// How many deallocations may run inside one another on the host stack: a collection's dealloc
// releases its elements, whose deallocs release theirs, and a chain of a million nested
// collections would overflow the host stack. Deeper final releases wait in a work list.
constexpr uint32_t kMaxNestedDeallocs = 64;

// Whether freeing obj runs host code only: no C++ destructor of an instance variable, no host
// state (whose end may release guest objects), no associated objects to release.
bool frees_host_side_only(Environment& env, GuestAddr obj) {
  if (env_trace_enabled(env) || env_stats_enabled(env)) return false;
  ObjcRuntime& rt = objc_runtime(env);
  return !rt.objects.contains(obj) && !objc_weak_tables(env).associations.contains(obj) &&
         objc_cxx_methods(env, env_cpu(env).memory().read_u32(obj)).destruct.empty();
}

void send_dealloc(Environment& env, GuestAddr obj) {
  ObjcRuntime& rt = objc_runtime(env);
  struct Depth {
    uint32_t& depth;
    explicit Depth(uint32_t& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } level(rt.dealloc_depth);
  // NSObject's own -dealloc (the usual case: a class that defines none) changes no register,
  // so its call keeps only the registers it is given; for an object with nothing attached whose
  // freeing could run guest code, and while no trace line or statistic records the call, the
  // free is all the call does.
  const ImpReceiver t = objc_lookup_imp(env, obj, rt.sel_dealloc, false);
  if (t.imp == rt.root_dealloc_imp && t.receiver == obj && !env_plain_engine(env)) {
    if (frees_host_side_only(env, obj)) objc_free_object(env, obj);
    else objc_call_quiet_host_imp(env, t.imp, obj, rt.sel_dealloc);
    return;
  }
  const uint32_t words[2] = {t.receiver, rt.sel_dealloc};
  objc_call_imp(env, t.imp, words);
}

}  // namespace

namespace {

// A release that frees its object may run guest code (the dealloc), which a leaf call answered
// in the CPU's hook cannot: with `leaf` the call then returns at once with nothing changed and
// the hook hands it to the ordinary path (no unwinding, which costs tens of thousands of host
// instructions); otherwise it unwinds to the hook.
void release_reference(Environment& env, GuestAddr obj, bool leaf) {
  ObjcRuntime& rt = objc_runtime(env);
  uint32_t* n = rt.retain_counts.find(obj);
  if (!n || *n == 0) return;  // untracked, or already in its dealloc
  if (*n == 1) {
    if (!leaf) env_require_full_dispatch(env);
    else if (env_defer_to_full_dispatch(env)) return;
    *n = 0;
    if (rt.dealloc_depth >= kMaxNestedDeallocs) {
      rt.pending_deallocs.push_back(obj);
      return;
    }
    send_dealloc(env, obj);
    // The outermost deallocation works off what waited, newest first, each at a shallow depth.
    while (rt.dealloc_depth == 0 && !rt.pending_deallocs.empty()) {
      GuestAddr next = rt.pending_deallocs.back();
      rt.pending_deallocs.pop_back();
      send_dealloc(env, next);
    }
    return;
  }
  --*n;
}

}  // namespace

void objc_release_reference(Environment& env, GuestAddr obj) { release_reference(env, obj, false); }
void objc_release_reference_leaf(Environment& env, GuestAddr obj) { release_reference(env, obj, true); }

uint32_t objc_retain_count(Environment& env, GuestAddr obj) {
  uint32_t* n = objc_runtime(env).retain_counts.find(obj);
  return n ? *n : 0xFFFFFFFFu;
}

void objc_make_permanent(Environment& env, GuestAddr obj) { objc_runtime(env).retain_counts.erase(obj); }

namespace {

constexpr uint32_t kBufferEntries = 1022;  // with the header, one page
constexpr GuestSize kBufferBytes = 8 + 4 * kBufferEntries;

// The entries the guest wrote go to the innermost level (or nowhere without one, as an
// autorelease there would) and the buffer is empty again. The header is guest memory the app
// could overwrite: a cursor outside the entries counts as far as it stays inside.
void flush_autorelease_buffer(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  const GuestAddr b = rt.autorelease_buffer;
  if (!b) return;
  const GuestMemory& mem = env_cpu(env).system_memory();
  const GuestAddr first = b + 8;
  const GuestAddr cursor = std::clamp(mem.read_u32(b), first, first + 4 * kBufferEntries);
  if (cursor == first) return;
  mem.write_u32(b, first);
  if (rt.pools.levels.empty()) return;
  std::vector<GuestAddr>& objects = rt.pools.levels.back().objects;
  for (GuestAddr at = first; at + 4 <= cursor; at += 4) objects.push_back(mem.read_u32(at));
}

// After the levels changed: whether the guest may fill the buffer.
void reopen_autorelease_buffer(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  if (GuestAddr b = rt.autorelease_buffer)
    env_cpu(env).system_memory().write_u32(b + 4, b + 8 + (rt.pools.levels.empty() ? 0 : 4 * kBufferEntries));
}

}  // namespace

GuestAddr objc_autorelease_buffer(Environment& env) {
  ObjcRuntime& rt = objc_runtime(env);
  if (!rt.autorelease_buffer) {
    rt.autorelease_buffer = mem_static_alloc(env, kBufferBytes);
    env_cpu(env).system_memory().write_u32(rt.autorelease_buffer, rt.autorelease_buffer + 8);
    reopen_autorelease_buffer(env);
  }
  return rt.autorelease_buffer;
}

void objc_autorelease_reference(Environment& env, GuestAddr obj) {
  flush_autorelease_buffer(env);
  AutoreleaseStack& s = objc_runtime(env).pools;
  if (!s.levels.empty()) s.levels.back().objects.push_back(obj);
}

void objc_free_object(Environment& env, GuestAddr obj) {
  ObjcRuntime& rt = objc_runtime(env);
  GuestAddr isa = env_cpu(env).memory().read_u32(obj);
  ClassRecord* r = rt.record(isa);
  if (env_trace_enabled(env))
    env_write_trace(env, "[trace] free " + (r ? r->name : std::string()) + " " + hex_text(obj) + "\n");
  objc_destruct_object(env, obj);
  env_heap(env).free(obj);
}

void objc_destruct_object(Environment& env, GuestAddr obj) {
  ObjcRuntime& rt = objc_runtime(env);
  GuestAddr isa = env_cpu(env).memory().read_u32(obj);
  if (rt.record(isa)) {
    std::vector<GuestAddr> imps = objc_cxx_methods(env, isa).destruct;
    for (GuestAddr imp : imps) objc_call_guest(env, imp, {obj, rt.sel_cxx_destruct});
  }
  rt.retain_counts.erase(obj);
  objc_host_object_take(rt, obj).reset();
  objc_associations_release(env, obj);
  objc_weak_clear(env, obj);
  for (size_t i = 0; i < rt.free_observers.size(); i++) rt.free_observers[i](env, obj);
}

void objc_add_free_observer(Environment& env, ObjcFreeObserver observer) {
  objc_runtime(env).free_observers.push_back(observer);
}

uint32_t objc_autorelease_pool_push(Environment& env) {
  flush_autorelease_buffer(env);
  AutoreleaseStack& s = objc_runtime(env).pools;
  s.levels.emplace_back();
  reopen_autorelease_buffer(env);
  return uint32_t(s.levels.size());
}

void objc_autorelease_pool_pop(Environment& env) {
  flush_autorelease_buffer(env);
  AutoreleaseStack& s = objc_runtime(env).pools;
  if (s.levels.empty()) return;
  AutoreleasePool level = std::move(s.levels.back());
  s.levels.pop_back();
  reopen_autorelease_buffer(env);
  for (GuestAddr obj : level.objects)
    if (obj) objc_release(env, obj);
  for (uint64_t ticket : level.guest_frees) env_pool_pop_guest_ticket(env, ticket);
}

uint64_t objc_list_guest_free_in_pool(Environment& env, GuestAddr addr, bool owned) {
  uint64_t ticket = env_list_guest_free(env, addr, owned);
  AutoreleaseStack& s = objc_runtime(env).pools;
  if (!s.levels.empty()) s.levels.back().guest_frees.push_back(ticket);
  return ticket;
}

AutoreleaseStack objc_new_thread_autorelease_stack() {
  AutoreleaseStack s;
  s.levels.emplace_back();
  return s;
}

void objc_swap_autorelease_stack(Environment& env, AutoreleaseStack& saved) {
  flush_autorelease_buffer(env);
  std::swap(objc_runtime(env).pools, saved);
  reopen_autorelease_buffer(env);
}

void host_stub_retain_self(Environment& env) {
  Cpu& cpu = env_cpu(env);
  cpu.set_reg(0, objc_retain(env, cpu.get_reg(0)));
}

void host_stub_release(Environment& env) { objc_release(env, env_cpu(env).get_reg(0)); }

// ---- the guest's C entry points ----

namespace {

GuestAddr _objc_retain(Environment& env, GuestAddr obj) { return objc_retain(env, obj); }
void _objc_release(Environment& env, GuestAddr obj) { objc_release_leaf(env, obj); }
GuestAddr _objc_autorelease(Environment& env, GuestAddr obj) { return objc_autorelease(env, obj); }

GuestAddr _objc_retainAutorelease(Environment& env, GuestAddr obj) {
  GuestAddr r = objc_retain(env, obj);
  return r ? objc_autorelease(env, r) : 0;
}

void _objc_storeStrong(Environment& env, GuestAddr location, GuestAddr obj) {
  const GuestMemory& mem = env_cpu(env).memory();
  GuestAddr old = mem.read_u32(location);
  if (old == obj) return;
  mem.write_u32(location, obj ? objc_retain(env, obj) : 0);
  objc_release(env, old);
}

uint32_t _objc_autoreleasePoolPush(Environment& env) { return objc_autorelease_pool_push(env); }

void _objc_autoreleasePoolPop(Environment& env, uint32_t token) {
  if (token == 0) token = 1;
  while (objc_runtime(env).pools.levels.size() >= token) objc_autorelease_pool_pop(env);
}

GuestAddr _class_createInstance(Environment& env, GuestAddr cls, uint32_t extra) {
  return cls ? objc_alloc_instance_extra(env, cls, extra) : 0;
}

constexpr HostFunctionEntry kLifecycleFunctions[] = {
    {"_objc_retain", host_fn<&_objc_retain>, HostCallKind::leaf},
    {"_objc_retainAutoreleasedReturnValue", host_fn<&_objc_retain>, HostCallKind::leaf},
    {"_objc_release", host_fn<&_objc_release>, HostCallKind::leaf},
    {"_objc_autorelease", host_fn<&_objc_autorelease>, HostCallKind::leaf},
    {"_objc_autoreleaseReturnValue", host_fn<&_objc_autorelease>, HostCallKind::leaf},
    {"_objc_retainAutorelease", host_fn<&_objc_retainAutorelease>},
    {"_objc_retainAutoreleaseReturnValue", host_fn<&_objc_retainAutorelease>},
    {"_objc_storeStrong", host_fn<&_objc_storeStrong>},
    {"_objc_autoreleasePoolPush", host_fn<&_objc_autoreleasePoolPush>},
    {"_objc_autoreleasePoolPop", host_fn<&_objc_autoreleasePoolPop>},
    {"_class_createInstance", host_fn<&_class_createInstance>},
};

}  // namespace

std::span<const HostFunctionEntry> objc_lifecycle_functions() { return kLifecycleFunctions; }

}  // namespace vh
