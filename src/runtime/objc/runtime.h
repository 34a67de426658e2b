// The Objective-C runtime's state in the Environment: the one class registry (host classes, the
// app's classes and placeholders, each with a real class structure in guest memory), selector
// interning, the method cache, retain counts, the running thread's autorelease pools and the
// host-object store.
//
// Methods do not live in guest method lists for dispatch: each class's methods live here in its
// ClassRecord, keyed by SEL, and message dispatch reads only those.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/flat_map.h"
#include "runtime/objc/msgsend_fast.h"
#include "runtime/objc/pools.h"
#include "runtime/objc/runtime_hooks.h"
#include "runtime/objc/store.h"
#include "runtime/core/state_box.h"

namespace vh {

struct Environment;
struct WeakTables;   // runtime/objc/weak.h
struct UnwindState;  // runtime/objc/unwind.h
struct ApiState;     // runtime/objc/runtime_api.h

// One method of a class: what dispatch runs, and the guest method_t that describes it.
struct MethodEntry {
  GuestAddr imp = 0;     // guest code (bit 0: Thumb) or a host trampoline
  GuestAddr method = 0;  // the 12-byte method_t {name, types, imp}
};

struct IvarRecord {
  std::string name;
  GuestAddr offset_word = 0;  // the variable's 32-bit offset word, 0 when the entry has none
  GuestAddr entry = 0;        // the ivar_t
};

// One class or metaclass.
struct ClassRecord {
  std::string name;  // a metaclass carries its class's name
  std::vector<IvarRecord> ivars;
  std::vector<GuestAddr> protocols;
  FlatMap<uint32_t, MethodEntry> methods;  // SEL -> method, each selector once
  GuestAddr superclass = 0;  // for a root metaclass: the root class
  GuestAddr metaclass = 0;   // for a metaclass: its isa word (the root metaclass)
  uint32_t instance_size = 0;
  GuestAddr ro = 0;  // the class_ro_t
  bool is_metaclass = false;
  bool initialized = false;  // +initialize has been sent
  bool is_host = false;      // host classes and placeholders
};

// A message that the miss path handed to the forwarding trampoline.
struct PendingForward {
  GuestAddr receiver = 0;
  GuestAddr sel = 0;
  bool stret = false;
};

// The ".cxx_construct" IMPs of a class chain, root-most first, and its ".cxx_destruct" IMPs,
// most-derived first.
struct CxxMethods {
  std::vector<GuestAddr> construct;
  std::vector<GuestAddr> destruct;
};

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

struct ObjcRuntime {
  FlatMap<uint32_t, std::unique_ptr<ClassRecord>> classes;  // Class -> record
  StringMap<GuestAddr> classes_by_name;                      // metaclasses are not in it
  FlatMap<uint32_t, GuestAddr> metaclass_to_class;
  std::unordered_set<GuestAddr> placeholders;  // class and metaclass of every placeholder

  StringMap<GuestAddr> selectors_by_name;
  FlatMap<uint32_t, const std::string*> selector_names;  // keys of selectors_by_name

  FlatMap<uint64_t, GuestAddr> method_cache;  // (Class << 32 | SEL) -> IMP, hits only
  // Per receiver class: whether its -retain and -release are NSObject's own, learned by the
  // host's first retain or release of one of its objects and forgotten with the method cache
  // (lifecycle.cpp). Bits: 1 retain is, 2 release is, 4 retain known, 8 release known.
  FlatMap<uint32_t, uint8_t> root_lifecycle;
  SendCache send_cache;                       // its guest-memory part for the send fast paths
  FlatMap<uint32_t, uint32_t> retain_counts;  // the RetainCountTable
  // Deallocations under way on the host stack, and the objects whose final release came while
  // too many were: they are deallocated one after another once the outermost one is done, so a
  // long chain of owned objects never nests deeper than the limit (lifecycle.cpp).
  uint32_t dealloc_depth = 0;
  std::vector<GuestAddr> pending_deallocs;
  AutoreleaseStack pools;                     // the running guest thread's levels
  HostObjectStore objects;
  StringMap<GuestAddr> protocols_by_name;
  StringMap<GuestAddr> host_method_types;  // each host method type encoding's one guest copy
  std::optional<PendingForward> pending_forward;
  FlatMap<uint32_t, CxxMethods> cxx_methods;
  // Each app class's own +load from its metaclass's base method list, read before categories
  // are merged, so a category's +load never stands in for the class's.
  FlatMap<uint32_t, GuestAddr> own_load_methods;

  GuestAddr empty_cache = 0;   // 16 zero bytes shared by every class's cache word
  GuestAddr empty_vtable = 0;  // 64 zero bytes directly after it
  uint32_t forward_trampoline = 0;  // "<forwardInvocation>", registered on first use
  uint32_t msg_forward_trampoline = 0;

  // Interned once at start-up for the hot paths.
  GuestAddr sel_initialize = 0, sel_retain = 0, sel_release = 0, sel_autorelease = 0, sel_dealloc = 0;
  GuestAddr sel_forwarding_target = 0, sel_method_signature = 0, sel_forward_invocation = 0;
  GuestAddr sel_cxx_construct = 0, sel_cxx_destruct = 0, sel_load = 0, sel_alloc_with_zone = 0;
  GuestAddr sel_alloc = 0, sel_init = 0;
  GuestAddr nsobject_metaclass = 0;  // NSObject's metaclass, 0 when no NSObject is registered
  // NSObject's own host -dealloc, fixed at start-up (0 without NSObject): a final release whose
  // dealloc is this one runs it without keeping the whole CPU state (lifecycle.cpp).
  GuestAddr root_dealloc_imp = 0;
  // NSObject's own host -init, which answers self: the send fast paths enter a guest return in
  // its place (msgsend_fast.cpp).
  GuestAddr root_init_imp = 0;
  // NSObject's own host -autorelease: the send fast paths enter a guest routine in its place
  // that appends to autorelease_buffer (lifecycle.h).
  GuestAddr root_autorelease_imp = 0;
  GuestAddr autorelease_buffer = 0;  // 0 until the fast paths are placed
  // NSObject's own -forwardingTargetForSelector: (nil) and -forwardInvocation: (raises): a class
  // whose lookup finds these has nothing to forward to, so the miss path raises at once.
  GuestAddr root_forwarding_target_imp = 0, root_forward_invocation_imp = 0;

  // The state of the modules that keep their own: weak slots and associations, the exception
  // machinery, the C interface's caches.
  StateBox<WeakTables> weak;
  StateBox<UnwindState> unwind;
  StateBox<ApiState> api;

  // The libraries' answers to the runtime's calls up (runtime_hooks.h).
  ObjcHooks hooks;

  // Called by objc_free_object for every freed object, in the order added (objc_add_free_observer).
  std::vector<void (*)(Environment&, GuestAddr)> free_observers;

  ClassRecord* record(GuestAddr cls) {
    auto* r = classes.find(cls);
    return r ? r->get() : nullptr;
  }
};

// The runtime of the Environment.
ObjcRuntime& objc_runtime(Environment& env);

// The runtime's data symbols: __objc_empty_cache and __objc_empty_vtable.
std::span<const DataSymbolEntry> objc_data_symbols();

}  // namespace vh
