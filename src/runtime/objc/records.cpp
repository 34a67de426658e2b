#include "runtime/objc/records.h"

#include <string>

#include "common/panic.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/core/state_slots.h"
#include "runtime/objc/flat_map.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

namespace {

// One stored record: its type and its own host allocation, so references stay put as the map
// grows.
struct RecordEntry {
  const ObjcRecordTypeInfo* type = nullptr;
  void* record = nullptr;
};

// The Environment's records.
struct ObjcRecordStore {
  ObjcRecordStore() = default;
  ObjcRecordStore(const ObjcRecordStore&) = delete;
  ObjcRecordStore& operator=(const ObjcRecordStore&) = delete;
  ~ObjcRecordStore() {
    entries.for_each([](uint64_t, RecordEntry& e) { e.type->destroy(e.record); });
  }

  // (object << 32 | slot) -> entry; the slot is never 0, so neither is a key.
  FlatMap<uint64_t, RecordEntry> entries;
  // (1 << 32 | object) -> the bits (1 << slot) of the object's record types.
  FlatMap<uint64_t, uint64_t> slots_of_object;
  // Whether the runtime's free observer that sweeps freed objects' records is registered.
  bool free_observer_added = false;
};

uint64_t entry_key(GuestAddr obj, uint32_t slot) { return uint64_t(obj) << 32 | slot; }
uint64_t object_key(GuestAddr obj) { return uint64_t(1) << 32 | obj; }

void sweep_freed_object(Environment& env, GuestAddr obj) {
  if (ObjcRecordStore* s = env_state_if<ObjcRecordStore>(env); s && !s->entries.empty())
    objc_records_remove_object(env, obj);
}

void forget_slot(ObjcRecordStore& store, GuestAddr obj, uint32_t slot) {
  uint64_t* bits = store.slots_of_object.find(object_key(obj));
  if (!bits) return;
  *bits &= ~(uint64_t(1) << slot);
  if (*bits == 0) store.slots_of_object.erase(object_key(obj));
}

}  // namespace

uint32_t record_detail::assign_record_slot(std::atomic<uint32_t>& cell, const char* name) {
  static std::atomic<uint32_t> last{0};
  uint32_t slot = state_detail::claim_index(last, cell);
  if (slot > kObjcRecordMaxSlot)
    panic(std::string("too many per-object record types: ") + name + " would be number " + std::to_string(slot) +
          ", the store's index holds " + std::to_string(kObjcRecordMaxSlot));
  return slot;
}

void* objc_record_find_or_insert_erased(Environment& env, GuestAddr obj, uint32_t slot, const ObjcRecordTypeInfo* type) {
  ObjcRecordStore& store = env_state<ObjcRecordStore>(env);
  auto [entry, made] = store.entries.try_emplace(entry_key(obj, slot));
  if (made) {
    *entry = {type, type->make()};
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

void* objc_record_peek_erased(Environment& env, GuestAddr obj, uint32_t slot, const ObjcRecordTypeInfo* type) {
  ObjcRecordStore* s = env_state_if<ObjcRecordStore>(env);
  if (!s || s->entries.empty()) return nullptr;
  RecordEntry* e = s->entries.find(entry_key(obj, slot));
  return e && e->type == type ? e->record : nullptr;
}

void* objc_record_peek_mut_erased(Environment& env, GuestAddr obj, uint32_t slot, const ObjcRecordTypeInfo* type) {
  void* record = objc_record_peek_erased(env, obj, slot, type);
  if (record) objc_host_objects(objc_runtime(env)).note_screen_change();
  return record;
}

void* objc_record_take_erased(Environment& env, GuestAddr obj, uint32_t slot, const ObjcRecordTypeInfo* type) {
  ObjcRecordStore* s = env_state_if<ObjcRecordStore>(env);
  if (!s || s->entries.empty()) return nullptr;
  std::optional<RecordEntry> e = s->entries.take(entry_key(obj, slot));
  if (!e) return nullptr;
  objc_host_objects(objc_runtime(env)).note_screen_change();
  forget_slot(*s, obj, slot);
  if (e->type == type) return e->record;
  e->type->destroy(e->record);
  return nullptr;
}

void objc_records_remove_object(Environment& env, GuestAddr obj) {
  ObjcRecordStore* s = env_state_if<ObjcRecordStore>(env);
  if (!s) return;
  std::optional<uint64_t> bits = s->slots_of_object.take(object_key(obj));
  if (!bits) return;
  for (uint64_t b = *bits; b != 0; b &= b - 1) {
    uint32_t slot = uint32_t(__builtin_ctzll(b));
    if (std::optional<RecordEntry> e = s->entries.take(entry_key(obj, slot))) e->type->destroy(e->record);
  }
}

size_t objc_records_size(Environment& env) {
  ObjcRecordStore* s = env_state_if<ObjcRecordStore>(env);
  return s ? s->entries.size() : 0;
}

}  // namespace vh
