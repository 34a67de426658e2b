// Per-object records: extra host records attached to guest objects, at most one record of each
// record type per object, kept apart from the host-object store. Each record type is a plain
// struct with default member initialisers, declared in a small header of the library that owns it
// (its `records/` folder) and given its typed operations there by one macro, inside namespace vh:
//
//   struct UiSwitchState { GuestAddr on_tint_color = 0; ... };
//   VH_OBJC_RECORD_WITH_TAKE(UiSwitchState, ui_ext_switch, ui_ext_take_switch)
//     // ui_ext_switch(env, obj) -> UiSwitchState&            (made with its defaults when absent)
//     // ui_ext_take_switch(env, obj) -> std::optional<UiSwitchState>   (removes the entry)
//   const UiSwitchState* s = objc_record_peek<UiSwitchState>(env, obj);  // never makes a record
//   UiSwitchState* w = objc_record_peek_mut<UiSwitchState>(env, obj);    // the same, for writing
//
// A record type is keyed by the type itself: it is given a small slot number once per process,
// the first time any Environment uses it, so no list of the record types exists and a library
// adds its records without touching another. The per-object index keeps one bit per slot in a
// 64-bit mask, so at most 63 record types exist in a process (slots 1..63); one more is fatal.
//
// What the records hold is drawn, so every look that can write (the get-or-insert, the mutable
// peek, the take) counts as a change of the screen (the host-object store's screen version);
// the read-only peek counts nothing.
//
// References handed out stay put while the store grows; they die with the entry, and any call
// into guest code may remove it, so fetch the record again after such a call. The store never
// sends a message and never retains or releases: retained fields are their owners' business.
// The records of an object go when the runtime frees it.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// What the store keeps of a record type: its name (for messages), how to make its default
// record and how to destroy one. One instance per type; its address is the type's identity.
struct ObjcRecordTypeInfo {
  const char* name;
  void* (*make)();
  void (*destroy)(void*);
};

// The highest slot a record type can have: the per-object index is a 64-bit mask.
inline constexpr uint32_t kObjcRecordMaxSlot = 63;

namespace record_detail {
// Gives the cell the next free slot unless another thread gave it one first; returns the slot.
// More than kObjcRecordMaxSlot record types is fatal.
uint32_t assign_record_slot(std::atomic<uint32_t>& cell, const char* name);
}  // namespace record_detail

// Specialised for every record type by the macros below: its name and its slot.
template <class R>
struct ObjcRecordTraits;

template <class R>
inline constexpr ObjcRecordTypeInfo kObjcRecordTypeInfo{
    ObjcRecordTraits<R>::kName,
    []() -> void* { return new R(); },
    [](void* p) { delete static_cast<R*>(p); },
};

// The type-erased operations behind the templates (records.cpp). `slot` is the record type's
// slot, part of the key; `type` is checked against the stored entry.
void* objc_record_find_or_insert_erased(Environment& env, GuestAddr obj, uint32_t slot, const ObjcRecordTypeInfo* type);
void* objc_record_peek_erased(Environment& env, GuestAddr obj, uint32_t slot, const ObjcRecordTypeInfo* type);
void* objc_record_peek_mut_erased(Environment& env, GuestAddr obj, uint32_t slot, const ObjcRecordTypeInfo* type);
// The record, now owned by the caller; nullptr when absent (a record of another type under the
// key is destroyed and nullptr answered).
void* objc_record_take_erased(Environment& env, GuestAddr obj, uint32_t slot, const ObjcRecordTypeInfo* type);

// Removes and destroys every record of the object (the end of -[UIView dealloc] and
// -[UIViewController dealloc], and every object the runtime frees). Touches only that object's
// records, whatever the store's size.
void objc_records_remove_object(Environment& env, GuestAddr obj);
// The number of records stored.
size_t objc_records_size(Environment& env);

// The object's record, made with its defaults when absent; a record of another type under the
// key is the fatal "ext type".
template <class R>
R& objc_record(Environment& env, GuestAddr obj) {
  return *static_cast<R*>(objc_record_find_or_insert_erased(env, obj, ObjcRecordTraits<R>::slot(), &kObjcRecordTypeInfo<R>));
}

// The object's record, or nullptr; never makes one, counts no change.
template <class R>
const R* objc_record_peek(Environment& env, GuestAddr obj) {
  return static_cast<const R*>(objc_record_peek_erased(env, obj, ObjcRecordTraits<R>::slot(), &kObjcRecordTypeInfo<R>));
}
// The same for writing records that nothing draws from (timing records of the frame tick):
// counts no change.
template <class R>
R* objc_record_peek_quiet(Environment& env, GuestAddr obj) {
  return static_cast<R*>(objc_record_peek_erased(env, obj, ObjcRecordTraits<R>::slot(), &kObjcRecordTypeInfo<R>));
}
// The same for writing: a record found counts as a change of the screen.
template <class R>
R* objc_record_peek_mut(Environment& env, GuestAddr obj) {
  return static_cast<R*>(objc_record_peek_mut_erased(env, obj, ObjcRecordTraits<R>::slot(), &kObjcRecordTypeInfo<R>));
}

// Removes the object's record and answers it; none when there was none.
template <class R>
std::optional<R> objc_record_take(Environment& env, GuestAddr obj) {
  R* p = static_cast<R*>(objc_record_take_erased(env, obj, ObjcRecordTraits<R>::slot(), &kObjcRecordTypeInfo<R>));
  if (!p) return std::nullopt;
  std::optional<R> out(std::move(*p));
  delete p;
  return out;
}

}  // namespace vh

// Inside namespace vh, after the record's struct: the traits of record type R (its slot given on
// first use) and its get-or-insert `get`.
#define VH_OBJC_RECORD(R, get)                                                                    \
  template <>                                                                                     \
  struct ObjcRecordTraits<R> {                                                                    \
    static constexpr const char* kName = #R;                                                      \
    static uint32_t slot() {                                                                      \
      static std::atomic<uint32_t> cell{0};                                                       \
      uint32_t s = cell.load(std::memory_order_relaxed);                                          \
      return s != 0 ? s : record_detail::assign_record_slot(cell, kName);                         \
    }                                                                                             \
  };                                                                                              \
  inline R& get(Environment& env, GuestAddr obj) { return objc_record<R>(env, obj); }

// The same with the take `take`.
#define VH_OBJC_RECORD_WITH_TAKE(R, get, take) \
  VH_OBJC_RECORD(R, get)                       \
  inline std::optional<R> take(Environment& env, GuestAddr obj) { return objc_record_take<R>(env, obj); }
