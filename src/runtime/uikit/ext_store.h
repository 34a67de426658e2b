// UiExtStore: extra host records attached to guest objects, at most one record of each record
// type per object, kept apart from the host-object store. Each record type is a plain struct with
// default member initialisers, declared in a small header of the area that owns it
// (runtime/uikit/records/) and given its typed operations there by one macro (inside namespace
// vh; the type also needs its slot in records/record_ids.h):
//
//   struct UiSwitchState { GuestAddr on_tint_color = 0; ... };
//   VH_UI_EXT_RECORD_WITH_TAKE(UiSwitchState, switch)
//     // ui_ext_switch(env, obj) -> UiSwitchState&            (made with its defaults when absent)
//     // ui_ext_take_switch(env, obj) -> std::optional<UiSwitchState>   (removes the entry)
//   const UiSwitchState* s = ui_ext_peek<UiSwitchState>(env, obj);  // never makes a record
//   UiSwitchState* w = ui_ext_peek_mut<UiSwitchState>(env, obj);    // the same, for writing
//
// What the records hold is drawn, so every look that can write (the get-or-insert, the mutable
// peek, the take) counts as a change of the screen (the host-object store's screen version);
// the read-only peek counts nothing.
//
// References handed out stay put while the store grows; they die with the entry, and any call
// into guest code may remove it, so fetch the record again after such a call. The store never
// sends a message and never retains or releases: retained fields are their owners' business.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/uikit/records/record_ids.h"

namespace vh {

struct Environment;

// What the store keeps of a record type: its name (for messages), how to make its default
// record and how to destroy one. One instance per type; its address is the type's identity.
struct UiExtTypeInfo {
  const char* name;
  void* (*make)();
  void (*destroy)(void*);
};

// Specialised for every record type by the macros below.
template <class R>
struct UiExtRecordTraits;

template <class R>
inline constexpr UiExtTypeInfo kUiExtTypeInfo{
    UiExtRecordTraits<R>::kName,
    []() -> void* { return new R(); },
    [](void* p) { delete static_cast<R*>(p); },
};

// The type-erased operations behind the templates (ext_store.cpp). `slot` is the record type's
// slot number (UiExtRecordId), part of the key; `type` is checked against the stored entry.
void* ui_ext_find_or_insert_erased(Environment& env, GuestAddr obj, uint32_t slot, const UiExtTypeInfo* type);
void* ui_ext_peek_erased(Environment& env, GuestAddr obj, uint32_t slot, const UiExtTypeInfo* type);
void* ui_ext_peek_mut_erased(Environment& env, GuestAddr obj, uint32_t slot, const UiExtTypeInfo* type);
// The record, now owned by the caller; nullptr when absent (a record of another type under the
// key is destroyed and nullptr answered).
void* ui_ext_take_erased(Environment& env, GuestAddr obj, uint32_t slot, const UiExtTypeInfo* type);

// Removes and destroys every record of the object (the end of -[UIView dealloc] and
// -[UIViewController dealloc], and every object the runtime frees). Touches only that object's
// records, whatever the store's size.
void ui_ext_remove_object(Environment& env, GuestAddr obj);
// The number of records stored.
size_t ui_ext_size(Environment& env);

// The object's record, made with its defaults when absent; a record of another type under the
// key is the fatal "ext type".
template <class R>
R& ui_ext_get_or_insert(Environment& env, GuestAddr obj) {
  return *static_cast<R*>(ui_ext_find_or_insert_erased(env, obj, UiExtRecordTraits<R>::kSlot, &kUiExtTypeInfo<R>));
}

// The object's record, or nullptr; never makes one, counts no change.
template <class R>
const R* ui_ext_peek(Environment& env, GuestAddr obj) {
  return static_cast<const R*>(ui_ext_peek_erased(env, obj, UiExtRecordTraits<R>::kSlot, &kUiExtTypeInfo<R>));
}
// The same for writing records that nothing draws from (timing records of the frame tick):
// counts no change.
template <class R>
R* ui_ext_peek_quiet(Environment& env, GuestAddr obj) {
  return static_cast<R*>(ui_ext_peek_erased(env, obj, UiExtRecordTraits<R>::kSlot, &kUiExtTypeInfo<R>));
}
// The same for writing: a record found counts as a change of the screen.
template <class R>
R* ui_ext_peek_mut(Environment& env, GuestAddr obj) {
  return static_cast<R*>(ui_ext_peek_mut_erased(env, obj, UiExtRecordTraits<R>::kSlot, &kUiExtTypeInfo<R>));
}

// Removes the object's record and answers it; none when there was none.
template <class R>
std::optional<R> ui_ext_take(Environment& env, GuestAddr obj) {
  R* p = static_cast<R*>(ui_ext_take_erased(env, obj, UiExtRecordTraits<R>::kSlot, &kUiExtTypeInfo<R>));
  if (!p) return std::nullopt;
  std::optional<R> out(std::move(*p));
  delete p;
  return out;
}

}  // namespace vh

// Inside namespace vh, after the record's struct: the traits of record type R and its
// get-or-insert ui_ext_<name>.
#define VH_UI_EXT_RECORD(R, name)                                                           \
  template <>                                                                               \
  struct UiExtRecordTraits<R> {                                                             \
    static constexpr const char* kName = #R;                                                \
    static constexpr uint32_t kSlot = uint32_t(UiExtRecordId::R);                           \
  };                                                                                        \
  inline R& ui_ext_##name(Environment& env, GuestAddr obj) { return ui_ext_get_or_insert<R>(env, obj); }

// The same with the take ui_ext_take_<name>.
#define VH_UI_EXT_RECORD_WITH_TAKE(R, name) \
  VH_UI_EXT_RECORD(R, name)                 \
  inline std::optional<R> ui_ext_take_##name(Environment& env, GuestAddr obj) { return ui_ext_take<R>(env, obj); }
