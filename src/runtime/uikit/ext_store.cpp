/*
 * Keeps two tables in step: one maps an object and slot to an owned record, the other maps an
 * object to a bit mask of its filled slots. Insertion sets the bit and take clears it, so removing
 * an object visits just its own slots. The first insertion also registers the observer that sweeps
 * records when the runtime frees an object.
 */
#include "runtime/uikit/ext_store.h"

#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"
#include "runtime/uikit/state.h"

namespace vh {

namespace {

// The object fills the high half and the slot the low half: object 0x1000 with slot 3 gives
// 0x0000100000000003.
uint64_t entry_key(GuestAddr obj, uint32_t slot) { return uint64_t(obj) << 32 | slot; }
uint64_t object_key(GuestAddr obj) { return uint64_t(1) << 32 | obj; }

UiExtStore& store_of(Environment& env) { return uikit_state(env).ext; }

void sweep_freed_object(Environment& env, GuestAddr obj) {
  if (UiKitState* s = env_state_if<UiKitState>(env); s && !s->ext.entries.empty()) ui_ext_remove_object(env, obj);
}

void forget_slot(UiExtStore& store, GuestAddr obj, uint32_t slot) {
  uint64_t* bits = store.slots_of_object.find(object_key(obj));
  if (!bits) return;
  *bits &= ~(uint64_t(1) << slot);
  // An empty mask is dropped, so an object has a mask only while it has records.
  if (*bits == 0) store.slots_of_object.erase(object_key(obj));
}

}  // namespace

UiExtStore::~UiExtStore() {
  // Records are held as void pointers, so each must go through its own type's destroy.
  entries.for_each([](uint64_t, UiExtEntry& e) { e.type->destroy(e.record); });
}

void* ui_ext_find_or_insert_erased(Environment& env, GuestAddr obj, uint32_t slot, const UiExtTypeInfo* type) {
  UiExtStore& store = store_of(env);
  auto [entry, made] = store.entries.try_emplace(entry_key(obj, slot));
  if (made) {
    *entry = {type, type->make()};
    // One bit per slot in 64 bits, so slot numbers must stay below 64.
    store.slots_of_object[object_key(obj)] |= uint64_t(1) << slot;
    if (!store.free_observer_added) {
      objc_add_free_observer(env, &sweep_freed_object);
      store.free_observer_added = true;
    }
  }
  if (entry->type != type) env_guest_crash(env, "ext type");
  objc_host_objects(objc_runtime(env)).note_screen_change();
  return entry->record;
}

void* ui_ext_peek_erased(Environment& env, GuestAddr obj, uint32_t slot, const UiExtTypeInfo* type) {
  UiKitState* s = env_state_if<UiKitState>(env);
  if (!s || s->ext.entries.empty()) return nullptr;
  UiExtEntry* e = s->ext.entries.find(entry_key(obj, slot));
  return e && e->type == type ? e->record : nullptr;
}

void* ui_ext_peek_mut_erased(Environment& env, GuestAddr obj, uint32_t slot, const UiExtTypeInfo* type) {
  void* record = ui_ext_peek_erased(env, obj, slot, type);
  if (record) objc_host_objects(objc_runtime(env)).note_screen_change();
  return record;
}

void* ui_ext_take_erased(Environment& env, GuestAddr obj, uint32_t slot, const UiExtTypeInfo* type) {
  UiKitState* s = env_state_if<UiKitState>(env);
  if (!s || s->ext.entries.empty()) return nullptr;
  std::optional<UiExtEntry> e = s->ext.entries.take(entry_key(obj, slot));
  if (!e) return nullptr;
  objc_host_objects(objc_runtime(env)).note_screen_change();
  // Cleared before the type check, because the entry is already gone whichever type it held.
  forget_slot(s->ext, obj, slot);
  if (e->type == type) return e->record;
  e->type->destroy(e->record);
  return nullptr;
}

void ui_ext_remove_object(Environment& env, GuestAddr obj) {
  UiKitState* s = env_state_if<UiKitState>(env);
  if (!s) return;
  std::optional<uint64_t> bits = s->ext.slots_of_object.take(object_key(obj));
  if (!bits) return;
  // Each pass clears the lowest set bit: mask 0b1010 visits slot 1, then slot 3.
  for (uint64_t b = *bits; b != 0; b &= b - 1) {
    uint32_t slot = uint32_t(__builtin_ctzll(b));
    if (std::optional<UiExtEntry> e = s->ext.entries.take(entry_key(obj, slot))) e->type->destroy(e->record);
  }
}

size_t ui_ext_size(Environment& env) {
  UiKitState* s = env_state_if<UiKitState>(env);
  return s ? s->ext.entries.size() : 0;
}

}  // namespace vh
