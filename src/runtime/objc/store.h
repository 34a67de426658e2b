// The host-object store: the host-side fields of guest objects. A system class keeps each of
// its objects' fields as one host value (its state) attached to the object's guest address; the
// guest object itself is only its isa. An object has at most one state.
//
// Any C++ type can be a state type. Its owner names its two accessors once:
//
//   struct NsStringState { std::string text; };
//   VH_HOST_STATE_ACCESSORS(NsStringState, nsstring)
//   // objc_host_object_get_nsstring(rt, obj) -> NsStringState* (nullptr: none, or another type)
//   // objc_host_object_insert_nsstring(rt, obj, NsStringState{...}) -> NsStringState&
//
// A state type that the screen shows (a view's or a layer's record) is named once more with
// VH_HOST_STATE_SHOWN: every mutable get that finds such a state, every insert of one and every
// take of one then counts as a change of the screen (the store's screen version), and
// objc_host_object_read_<suffix> gives the compositor its read-only look, which counts nothing.
//
// A pointer from a typed get is valid only until guest code can run or the store changes: look
// the state up again after every message send or callback. Destroying a state frees host
// resources only; the guest objects it names are released by the class's dealloc.
#pragma once
#include <memory>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/objc/flat_map.h"

namespace vh {

struct ObjcRuntime;

namespace objc_detail {
// One object per state type; its address is the type's identity.
template <class T>
inline constexpr char kStateTag = 0;
}  // namespace objc_detail

// True for the state types the screen shows (VH_HOST_STATE_SHOWN).
template <class T>
inline constexpr bool kHostStateShown = false;

// The boxed state of one object: its type identity and, in the derived box, the value.
struct HostState {
  const void* type;
  bool shown = false;  // of a type the screen shows
  explicit HostState(const void* t, bool s = false) : type(t), shown(s) {}
  virtual ~HostState() = default;
  HostState(const HostState&) = delete;
  HostState& operator=(const HostState&) = delete;
};

template <class T>
struct HostStateBox final : HostState {
  T value;
  explicit HostStateBox(T v) : HostState(&objc_detail::kStateTag<T>, kHostStateShown<T>), value(std::move(v)) {}
};

// The state's value when it is of type T, else nullptr.
template <class T>
T* host_state_cast(HostState* s) {
  if (!s || s->type != &objc_detail::kStateTag<T>) return nullptr;
  return &static_cast<HostStateBox<T>*>(s)->value;
}

class HostObjectStore {
 public:
  // The object's state when it has one of type T; nullptr for none or another type (which
  // stays). One probe, one comparison, no allocation.
  template <class T>
  T* get(GuestAddr obj) {
    T* state = get_quiet<T>(obj);
    if constexpr (kHostStateShown<T>) screen_version_ += state != nullptr;
    return state;
  }
  // The same without counting a change of the screen: for reading, and for the marks that the
  // compositor and the frame tick make themselves.
  template <class T>
  T* get_quiet(GuestAddr obj) const {
    const std::unique_ptr<HostState>* slot = map_.find(obj);
    return slot ? host_state_cast<T>(slot->get()) : nullptr;
  }
  // Makes value the object's state; any earlier state, of whatever type, is destroyed.
  template <class T>
  T& insert(GuestAddr obj, T value) {
    auto box = std::make_unique<HostStateBox<T>>(std::move(value));
    T& ref = box->value;
    insert_state(obj, std::move(box));
    return ref;
  }
  // Stores an owned state as it is (the put-back of a take).
  void insert_state(GuestAddr obj, std::unique_ptr<HostState> state);
  // Removes the object's entry and hands it over; nullptr when it has none.
  std::unique_ptr<HostState> take(GuestAddr obj);
  bool contains(GuestAddr obj) const { return map_.contains(obj); }
  size_t size() const { return map_.size(); }
  // The count of changes to what the screen shows: writes to the shown state types, and every
  // change that the other holders of drawn state report with note_screen_change.
  uint64_t screen_version() const { return screen_version_; }
  void note_screen_change() { ++screen_version_; }

 private:
  FlatMap<uint32_t, std::unique_ptr<HostState>> map_;
  uint64_t screen_version_ = 0;
};

// The runtime's store (runtime/objc/runtime.h holds it).
HostObjectStore& objc_host_objects(ObjcRuntime& rt);

template <class T>
T* objc_host_object_get(ObjcRuntime& rt, GuestAddr obj) {
  return objc_host_objects(rt).get<T>(obj);
}
template <class T>
T& objc_host_object_insert(ObjcRuntime& rt, GuestAddr obj, T value) {
  return objc_host_objects(rt).insert<T>(obj, std::move(value));
}
std::unique_ptr<HostState> objc_host_object_take(ObjcRuntime& rt, GuestAddr obj);

// The two named accessors of a state type, objc_host_object_get_<suffix> and
// objc_host_object_insert_<suffix>.
#define VH_HOST_STATE_ACCESSORS(Type, suffix)                                              \
  inline Type* objc_host_object_get_##suffix(::vh::ObjcRuntime& rt, ::vh::GuestAddr obj) { \
    return ::vh::objc_host_object_get<Type>(rt, obj);                                      \
  }                                                                                        \
  inline Type& objc_host_object_insert_##suffix(::vh::ObjcRuntime& rt, ::vh::GuestAddr obj, \
                                                Type value) {                              \
    return ::vh::objc_host_object_insert<Type>(rt, obj, std::move(value));                 \
  }

// Inside namespace vh, before VH_HOST_STATE_ACCESSORS of the type: writes to it change the
// screen, and objc_host_object_read_<suffix> (rt, obj) -> const Type* reads without counting.
#define VH_HOST_STATE_SHOWN(Type, suffix)                                                          \
  template <>                                                                                      \
  inline constexpr bool kHostStateShown<Type> = true;                                              \
  inline const Type* objc_host_object_read_##suffix(::vh::ObjcRuntime& rt, ::vh::GuestAddr obj) { \
    return ::vh::objc_host_objects(rt).get_quiet<Type>(obj);                                       \
  }

}  // namespace vh
