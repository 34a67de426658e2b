/*
 * Implements guest-visible hash tables, map tables and UUID objects, keeping their state on the
 * host side and looking it up by the object's guest address. In both tables, slot_make turns a
 * member, key or value into a slot that records how it is held; the slots sit in a list in order
 * of addition, and a hash index files their positions. Lookups go through table_find, removals
 * only mark a place, and table_compact closes the gaps later. Retaining, copying, comparing,
 * hashing and releasing can run guest code, so the functions tend to fetch the state pointer again
 * after such steps and to dispose of old slots last. The method lists near the end bind selectors
 * to these functions, and the ns_ functions give host code the same operations.
 */
#include "runtime/foundation/tables.h"

#include <algorithm>
#include <bit>
#include <ctime>
#include <type_traits>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/collections_state.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/weak.h"

namespace vh {

namespace {

// Options outside the accepted set stop the guest at creation, before a state holding them is
// stored. The text in who names the table, and for a map also the side, so the message tells which
// argument was refused.
void validate(Environment& env, uint32_t options, std::string_view who) {
  if (!ns_table_options_accepted(options))
    env_guest_crash(env, std::string(who) + " with NSPointerFunctionsOptions " + hex_text(options) + " is not implemented");
}

// ---- slots

bool object_personality(uint32_t options) { return ((options >> 8) & 0xFF) == 0 || ((options >> 8) & 0xFF) == 2; }

// The host bytes one entry costs: an object member's as in the other hashed collections; any
// other pointer's what the entry list (doubling as it grows) and the hash index take for it at
// their peak, measured as about 45 bytes with integers, so kTableEntryHostBytes.
constexpr uint64_t kTableEntryHostBytes = 64;
// The cost follows the personality, not the memory bits: a weak object member is counted like a
// strong one.
uint64_t entry_host_bytes(uint32_t options) {
  return object_personality(options) ? kHashedMemberHostBytes : kTableEntryHostBytes;
}
// A table that could never fit the guest's memory stops the app as the other collections do.
void check_table_size(Environment& env, uint64_t entries, uint64_t entry_bytes, std::string_view owner) {
  // The product is taken in 64 bits, so a large entry count cannot wrap to a small number and
  // pass. With integer members, 1000 entries count as 64000 bytes.
  if (entries * entry_bytes >= kGuestGrowthLimit) [[unlikely]]
    env_crash_too_large(env, entries * entry_bytes, std::string(owner) + ": a collection");
}

// Decides from the options how a word is held. The low byte is the memory kind, the next byte the
// personality, and bit 16 asks for a copy: 0 is a retained object, 0x10000 a copied one, 5 a weak
// one, and a personality other than 0 or 2 is a plain word. The retain or copy is a message and
// can run guest code, so callers must fetch the table state again afterwards. Every slot made here
// must end up in a table or in slot_dispose.
NsTableSlot slot_make(Environment& env, GuestAddr obj, uint32_t options) {
  uint32_t memory = options & 0xFF;
  if (object_personality(options) && memory == 0) {
    const char* sel = (options & 0x10000) ? "copy" : "retain";
    // The message's result is stored rather than obj, since a copy may be a different object. Nil
    // sends nothing and gives a strong slot holding 0.
    return {0, obj ? objc_send_message(env, obj, objc_intern_selector(env, sel)).first : 0};
  }
  if (object_personality(options) && (memory == 1 || memory == 5)) {
    // A weak slot holds the address of a 4-byte guest cell, not the object. The cell is registered
    // with the weak machinery, which writes 0 to it when the object dies; that 0 is how slot_dead
    // notices. The cell has an address of its own, so the slot can be moved about in the list
    // freely.
    GuestAddr cell = env_heap(env).alloc(4);
    env_memory(env).write_u32(cell, obj);
    objc_weak_register(env, obj, cell);
    return {1, cell};
  }
  // Also reached by object pointers with any other memory kind: they are kept unretained, and
  // slot_dead does not report them as dead.
  return {2, obj};
}

// Marks a place whose entry was taken out. The place stays in the list so that the positions filed
// in the index remain right until the next compaction.
constexpr NsTableSlot kRemoved{3, 0};

// Whether a member can vanish without the table being told (a weak one whose object died).
bool may_die(uint32_t options) {
  uint32_t memory = options & 0xFF;
  return object_personality(options) && (memory == 1 || memory == 5);
}

// Gives the member's word whatever the kind: through the cell for a weak slot, 0 for a removed
// place, the word itself otherwise. A 0 is therefore ambiguous, as a plain slot can hold it as a
// real value; slot_dead or the kind tells them apart.
GuestAddr slot_read(Environment& env, const NsTableSlot& s) {
  return s.kind == 1 ? env_memory(env).read_u32(s.word) : s.kind == 3 ? 0 : s.word;
}
bool slot_dead(Environment& env, const NsTableSlot& s) { return s.kind == 3 || (s.kind == 1 && slot_read(env, s) == 0); }

// Gives back what slot_make took: the retain of a strong slot, or the registration and cell of a
// weak one. Plain and removed slots own nothing. The release can run guest code, so the slot must
// already be out of the table, and a state pointer must not be relied on afterwards.
void slot_dispose(Environment& env, const NsTableSlot& s) {
  if (s.kind == 0) {
    if (s.word) objc_release(env, s.word);
  } else if (s.kind == 1) {
    GuestAddr obj = env_memory(env).read_u32(s.word);
    // The cell is unregistered before it is freed, or the object's later death would write 0 into
    // memory the heap may have given to something else.
    objc_weak_unregister(env, obj, s.word);
    env_heap(env).free(s.word);
  }
}

// Both tables keep the member (or key) slot first: the hash table's entry is its slot.
const NsTableSlot& key_slot(const NsTableSlot& e) { return e; }
// Lookup goes by the key alone, so a pair whose value has died is still found until compaction.
// Readers of the value check entry_dead themselves, while map_set makes use of it to fill the pair
// again.
const NsTableSlot& key_slot(const std::pair<NsTableSlot, NsTableSlot>& e) { return e.first; }
bool entry_dead(Environment& env, const NsTableSlot& e) { return slot_dead(env, e); }
// A pair counts as dead as soon as either side has died, so a living strong key does not keep an
// entry whose weak value is gone.
bool entry_dead(Environment& env, const std::pair<NsTableSlot, NsTableSlot>& e) {
  return slot_dead(env, e.first) || slot_dead(env, e.second);
}
void entry_dispose(Environment& env, const NsTableSlot& e) { slot_dispose(env, e); }
void entry_dispose(Environment& env, const std::pair<NsTableSlot, NsTableSlot>& e) {
  slot_dispose(env, e.first);
  slot_dispose(env, e.second);
}

// Identity for non-object personalities or a nil probe (filed under the word itself), else
// isEqual: and the object's hash.
bool identity_lookup(uint32_t options, GuestAddr probe) { return ((options >> 8) & 0xFF) != 0 || !probe; }
// With identity the word is its own hash: an integer key 7 is filed under 7 and no guest code
// runs. Otherwise the object is asked for its hash, which can run guest code, so the state must be
// fetched after this call. Personality 2 is held as an object yet compared by identity.
uint32_t probe_hash(Environment& env, uint32_t options, GuestAddr probe) {
  return identity_lookup(options, probe) ? probe : ns_object_hash(env, probe);
}

// The first live entry whose member matches the probe, among those filed under its hash, with
// the stored object as the receiver of isEqual:. The table is looked up again after every
// comparison (guest code): one that changed meanwhile answers not found.
template <class State, class Get>
std::optional<size_t> table_find(Environment& env, Get get, uint32_t options, GuestAddr probe, uint32_t hash) {
  State* s = get();
  if (!s) return std::nullopt;
  const bool identity = identity_lookup(options, probe);
  // Both counters are needed: additions, removals and replaced values raise mutations, while
  // compaction raises only compactions, though it moves entries to other positions.
  const uint32_t mutations = s->mutations, compactions = s->compactions;
  for (uint32_t pos = s->index.first(hash); pos != NsHashIndex::kNone;) {
    // The successor is read before the comparison. It stays usable afterwards because the loop
    // gives up if either counter has changed in the meantime.
    const uint32_t after = s->index.next(pos);
    const NsTableSlot& slot = key_slot(s->entries[pos]);
    // The word is copied out because slot refers into the entry list, which guest code run by the
    // comparison may reallocate. Removed places and dead weak entries read as 0 here and are
    // passed over.
    GuestAddr stored = slot_read(env, slot);
    if (stored || slot.kind == 2) {  // a raw word of 0 (an integer key) is a key like any other
      if (identity) {
        if (stored == probe) return pos;
      } else {
        bool same = ns_object_is_equal(env, stored, probe);
        // The pointer is renewed before the counters are read, as the comparison may have
        // destroyed the table itself.
        s = get();
        if (!s || s->mutations != mutations || s->compactions != compactions) return std::nullopt;
        if (same) return pos;
      }
    }
    pos = after;
  }
  return std::nullopt;
}

// Takes out removed and dead entries, keeping the order of the rest and their hashes; the dead
// ones are returned for disposal once the table is settled (a release can run guest code).
template <class State>
auto table_compact(Environment& env, State& s) {
  using Entry = typename decltype(s.entries)::value_type;
  std::vector<Entry> kept, dead;
  std::vector<uint32_t> hashes;
  // The removed count gives an upper bound for the survivors: 10 places with 3 removed reserve
  // room for 7, and weak entries that have died leave some of that unused.
  kept.reserve(s.entries.size() - s.removed);
  hashes.reserve(s.entries.size() - s.removed);
  for (size_t i = 0; i < s.entries.size(); i++) {
    const Entry& e = s.entries[i];
    if (!entry_dead(env, e)) {
      kept.push_back(e);
      // The stored hash is carried over instead of being computed again, which keeps guest code
      // out of the middle of a compaction.
      hashes.push_back(s.index.hash_at(uint32_t(i)));
    } else if (key_slot(e).kind != 3) {
      // Only entries that died by themselves are handed back. A place marked as removed had its
      // slots disposed of by table_remove_at, and disposing of them again would release twice.
      dead.push_back(e);
    }
  }
  s.entries = std::move(kept);
  // Hash number i must belong to entry i, so both lists are built in the same pass and replaced
  // together.
  s.index.refile(std::move(hashes));
  s.removed = 0;
  s.settled_size = uint32_t(s.entries.size());
  // Tells a running table_find that positions have moved. The mutation count is left alone, since
  // the set of live members is the same as before.
  s.compactions++;
  return dead;
}

// Compacts when dead or removed entries are there; then every entry is live.
template <class State>
void table_settle(Environment& env, State* s) {
  if (!s) return;
  bool any = s->removed > 0;
  // The scan stops at the first dead entry, because one is enough to call for a full compaction.
  // It is skipped altogether when removed places are already known.
  for (size_t i = 0; !any && i < s->entries.size(); i++) any = entry_dead(env, s->entries[i]);
  if (!any) return;
  // table_compact has finished before the first entry is disposed of, and the loop runs over its
  // returned list, not over the table, so guest code run by a release meets a consistent table.
  for (const auto& e : table_compact(env, *s)) entry_dispose(env, e);
}

// After a change: removed places are compacted away once they are half the table, and a table
// whose members can die is settled each time it has doubled, so neither grows without bound.
template <class State>
void table_tidy(Environment& env, State* s, bool members_may_die) {
  if (!s) return;
  const size_t n = s->entries.size();
  // With 100 places, compaction waits for 50 removed; below 32 removed it does not happen on that
  // ground. A table with weak entries is also compacted at 64 places at first, and if 40 survive,
  // again at 2 * 40 + 64 = 144. The added 64 keeps small tables from being scanned at every
  // addition.
  if ((s->removed >= 32 && s->removed * 2 >= n) || (members_may_die && n >= 2 * size_t(s->settled_size) + 64))
    for (const auto& e : table_compact(env, *s)) entry_dispose(env, e);
}

// Takes out the entry at a valid, live position. The place is overwritten with kRemoved and the
// index left as it is, since table_find passes over such places. The old slots are disposed of
// last, because a release can run guest code that uses or destroys this same table; callers must
// not use s after the call.
template <class State>
void table_remove_at(Environment& env, State* s, size_t at, bool members_may_die) {
  auto old = s->entries[at];
  if constexpr (std::is_same_v<decltype(old), NsTableSlot>) s->entries[at] = kRemoved;
  else s->entries[at] = {kRemoved, kRemoved};
  s->removed++;
  s->mutations++;
  table_tidy(env, s, members_may_die);
  entry_dispose(env, old);
}

// ---- NSHashTable

NsHashTableState* hash_state(Environment& env, GuestAddr self) {
  return self ? objc_host_object_get_nshashtable(objc_runtime(env), self) : nullptr;
}

// Attaches an empty state to the object. The check is left out where the options are fixed in the
// code, come from an existing table or have already been screened by initWithCoder:.
void hash_init(Environment& env, GuestAddr self, uint32_t options, bool check) {
  if (check) validate(env, options, "NSHashTable");
  NsHashTableState state;
  state.options = options;
  objc_host_object_insert_nshashtable(objc_runtime(env), self, std::move(state));
}

// Gives the position of a matching member, valid only until the table next changes. The options
// are copied before hashing because the guest's hash method may invalidate s. When hash_out is
// given it receives the hash even if nothing is found, so an addition can file the new entry
// without hashing twice; without a state it is left untouched.
std::optional<size_t> hash_find(Environment& env, GuestAddr self, GuestAddr probe, uint32_t* hash_out = nullptr) {
  NsHashTableState* s = hash_state(env, self);
  if (!s) return std::nullopt;
  const uint32_t options = s->options;
  const uint32_t hash = probe_hash(env, options, probe);
  if (hash_out) *hash_out = hash;
  return table_find<NsHashTableState>(env, [&] { return hash_state(env, self); }, options, probe, hash);
}

// The live members in order; dead weak entries are taken out and their cells freed.
std::vector<GuestAddr> hash_live(Environment& env, GuestAddr self) {
  // Settling can dispose only of weak slots here, as a strong or plain member never counts as
  // dead. That frees cells but releases no object, so s is still good afterwards.
  std::vector<GuestAddr> live;
  NsHashTableState* s = hash_state(env, self);
  table_settle(env, s);
  if (!s) return live;
  live.reserve(s->entries.size());
  for (const NsTableSlot& e : s->entries) live.push_back(slot_read(env, e));
  return live;
}

// The class comes from the receiver, so a subclass gets an instance of its own. The result is
// autoreleased, unlike that of ns_hash_table_create.
GuestAddr hash_new(Environment& env, GuestAddr receiver, uint32_t options, bool check) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, receiver));
  hash_init(env, obj, options, check);
  return objc_autorelease(env, obj);
}

// Option 5 is weak memory with personality 0: members are not kept alive, and they are matched by
// isEqual:, not by address.
GuestAddr NSHashTable_class_weak(Environment& env, GuestAddr self, GuestAddr) { return hash_new(env, self, 5, false); }
GuestAddr NSHashTable_class_withOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options) {
  return hash_new(env, self, options, true);
}
GuestAddr NSHashTable_init(Environment& env, GuestAddr self, GuestAddr) {
  hash_init(env, self, 0, false);
  return self;
}
// The last argument, the capacity, is ignored; the entry list grows as members come.
GuestAddr NSHashTable_initWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options, uint32_t) {
  hash_init(env, self, options, true);
  return self;
}
// Adds a member unless an equal one is present, in which case the stored one stays. Nil is
// ignored, so a table of plain words cannot hold 0 either.
void NSHashTable_addObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  if (!obj || !hash_state(env, self)) return;
  uint32_t hash = 0;
  // The lookup can run guest code through hash and isEqual:, so the state is fetched anew on the
  // next line and may be gone.
  if (hash_find(env, self, obj, &hash)) return;
  NsHashTableState* s = hash_state(env, self);
  if (!s) return;
  uint32_t options = s->options;
  check_table_size(env, s->entries.size() + uint64_t(1), entry_host_bytes(options), "NSHashTable");
  NsTableSlot slot = slot_make(env, obj, options);
  s = hash_state(env, self);
  // The table vanished during the retain or copy. The slot has no owner yet and must be given back
  // here, or its hold would leak.
  if (!s) return slot_dispose(env, slot);
  // Entry and hash are appended as a pair, with nothing that runs guest code in between: the index
  // numbers its hashes by position in the list.
  s->entries.push_back(slot);
  s->index.append(hash);
  s->mutations++;
  table_tidy(env, s, may_die(options));
}
void NSHashTable_removeObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  std::optional<size_t> at = hash_find(env, self, obj);
  NsHashTableState* s = hash_state(env, self);
  if (!at || !s || *at >= s->entries.size()) return;
  table_remove_at(env, s, *at, may_die(s->options));
}
// The list is moved out and the table left empty and consistent before the first release, so guest
// code run by a release can add members again without their being lost. Raising mutations makes a
// lookup in progress give up.
void NSHashTable_removeAllObjects(Environment& env, GuestAddr self, GuestAddr) {
  NsHashTableState* s = hash_state(env, self);
  if (!s) return;
  s->mutations++;
  std::vector<NsTableSlot> old = std::move(s->entries);
  s->entries.clear();
  s->index.clear();
  s->removed = s->settled_size = 0;
  for (const NsTableSlot& e : old) slot_dispose(env, e);
}
bool NSHashTable_containsObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return obj && hash_find(env, self, obj).has_value();
}
// Returns the stored object, which may be equal to the one passed in without being the same.
GuestAddr NSHashTable_member(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  std::optional<size_t> at = hash_find(env, self, obj);
  NsHashTableState* s = hash_state(env, self);
  return at && s && *at < s->entries.size() ? slot_read(env, s->entries[*at]) : 0;
}
// When members cannot die by themselves, the count is a subtraction: 10 places with 3 removed give
// 7. With weak members the table has to be settled first, since a death is not reported to it.
uint32_t NSHashTable_count(Environment& env, GuestAddr self, GuestAddr) {
  NsHashTableState* s = hash_state(env, self);
  if (s && !may_die(s->options)) return uint32_t(s->entries.size() - s->removed);
  return uint32_t(hash_live(env, self).size());
}
GuestAddr NSHashTable_allObjects(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> live = hash_live(env, self);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), live));
}
// Answers the earliest added member that is still alive, or nil for an empty table.
GuestAddr NSHashTable_anyObject(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> live = hash_live(env, self);
  return live.empty() ? 0 : live.front();
}
GuestAddr NSHashTable_objectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  return ns_enumerator_new_autoreleased(env, hash_live(env, self));
}
GuestAddr NSHashTable_setRepresentation(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr array = NSHashTable_allObjects(env, self, 0);
  return objc_send_class_message(env, "NSSet", "setWithArray:", std::array<uint32_t, 1>{array}).first;
}
// Exclusive-or makes the order of addition irrelevant: members hashing to 6 and 3 give 2 ^ 6 ^ 3 =
// 7, and so does 2 ^ 3 ^ 6.
uint32_t NSHashTable_hash(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> live = hash_live(env, self);
  uint32_t h = uint32_t(live.size());
  for (GuestAddr o : live) h ^= ns_object_hash(env, o);
  return h;
}
// The live list is rebuilt on every batch. The mutation count passed on is not raised when
// hash_live drops dead weak entries, so that cleanup does not look like a change made by the
// loop's body.
uint32_t NSHashTable_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state, GuestAddr buffer,
                                        uint32_t capacity) {
  if (!hash_state(env, self)) return ns_fast_enumeration_fill(env, 0, {}, 0, state, buffer, capacity);
  std::vector<GuestAddr> live = hash_live(env, self);
  return ns_fast_enumeration_fill(env, self, live, hash_state(env, self)->mutations, state, buffer, capacity);
}

// ---- NSHashTable's set operations: each member is looked up in the other table by that table's
// own rule (equality or identity), and the receiver changes by its own additions and removals.

// The live members, held for the length of an operation, as one that removes or releases
// members may run guest code that frees the others.
struct HeldMembers {
  Environment& env;
  std::vector<GuestAddr> objects;
  bool objects_held;
  HeldMembers(Environment& e, GuestAddr table) : env(e), objects(hash_live(e, table)) {
    NsHashTableState* s = hash_state(e, table);
    // The answer is kept in a field because the destructor must release exactly what was retained
    // here, even if the table has been destroyed by then. Plain words are not retained, as they
    // need not be objects.
    objects_held = s && object_personality(s->options);
    if (objects_held)
      for (GuestAddr o : objects) objc_retain(env, o);
  }
  ~HeldMembers() {
    if (objects_held)
      for (GuestAddr o : objects) objc_release(env, o);
  }
};
// A nil table, or one without a state, contains nothing. Hence intersecting with nil empties the
// receiver, while subtracting nil leaves it as it was.
bool in_table(Environment& env, GuestAddr table, GuestAddr member) {
  return hash_find(env, table, member).has_value();
}
void NSHashTable_unionHashTable(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // A union with itself changes nothing, so the retains and lookups are saved.
  if (other == self) return;
  HeldMembers theirs(env, other);
  for (GuestAddr o : theirs.objects) NSHashTable_addObject(env, self, 0, o);
}
// One body serves both operations. With {1, 2, 3} against {2, 3, 4}, KeepShared true (intersect)
// removes 1, and false (minus) removes 2 and 3. The walk is over the held list, so removals and
// the compactions they cause do not disturb it. Subtracting a table from itself empties it,
// because each member is looked up before its own removal.
template <bool KeepShared>
void NSHashTable_keepByOther(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  HeldMembers mine(env, self);
  for (GuestAddr o : mine.objects)
    if (in_table(env, other, o) != KeepShared) NSHashTable_removeObject(env, self, 0, o);
}
bool NSHashTable_intersectsHashTable(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  HeldMembers mine(env, self);
  for (GuestAddr o : mine.objects)
    if (in_table(env, other, o)) return true;
  return false;
}
// Stops at the first member missing from the other table. An empty receiver is a subset of
// anything, nil included.
bool NSHashTable_isSubsetOfHashTable(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  HeldMembers mine(env, self);
  for (GuestAddr o : mine.objects)
    if (!in_table(env, other, o)) return false;
  return true;
}
bool NSHashTable_isEqualToHashTable(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr other) {
  if (!other) return false;
  // The counts are needed as well as the subset test: {1, 2} is a subset of {1, 2, 3} without
  // being equal to it. Comparing them first also avoids the lookups when they differ.
  return NSHashTable_count(env, self, 0) == NSHashTable_count(env, other, 0) &&
         NSHashTable_isSubsetOfHashTable(env, self, cmd, other);
}
// A new table of the receiver's class and options holding the same members, each held as the
// options say (a strong member retained, or copied again with copy-in).
GuestAddr NSHashTable_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  NsHashTableState* s = hash_state(env, self);
  // The first word of a guest object is its class. The copy goes back to the caller owned, without
  // an autorelease, as the copy convention asks.
  GuestAddr copy = objc_alloc_instance(env, env_memory(env).read_u32(self));
  hash_init(env, copy, s ? s->options : 0, false);
  HeldMembers mine(env, self);
  for (GuestAddr o : mine.objects) NSHashTable_addObject(env, copy, 0, o);
  return copy;
}

// Keyed coding of an object table: the options and the live members as an array. A table of raw
// words has nothing an archive can hold.
void check_codable(Environment& env, uint32_t options, std::string_view who) {
  if (!object_personality(options))
    objc_raise_exception(env, "NSInvalidArgumentException",
                         std::string(who) + ": a table whose members are not objects cannot be encoded");
}
// Wraps the list in an autoreleased array, so callers need not release it.
GuestAddr array_of(Environment& env, std::span<const GuestAddr> objects) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), objects));
}
void NSHashTable_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsHashTableState* s = hash_state(env, self);
  uint32_t options = s ? s->options : 0;
  // Checked before anything is sent to the coder, so a refused table leaves no half-written entry
  // in the archive.
  check_codable(env, options, "-[NSHashTable encodeWithCoder:]");
  GuestAddr members = array_of(env, hash_live(env, self));
  objc_send_named(env, coder, "encodeInteger:forKey:", {options, ns_string_intern(env, "NS.options")});
  objc_send_named(env, coder, "encodeObject:forKey:", {members, ns_string_intern(env, "NS.objects")});
}
GuestAddr NSHashTable_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  uint32_t options = objc_send_named(env, coder, "decodeIntegerForKey:", {ns_string_intern(env, "NS.options")});
  // The options come from an archive, so they are not taken on trust: values that are not
  // accepted, or that mean plain words, fall back to 0, strong objects matched by isEqual:,
  // instead of stopping the app.
  if (!ns_table_options_accepted(options) || !object_personality(options)) options = 0;
  GuestAddr members = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NS.objects")});
  hash_init(env, self, options, false);
  // Members pass through the normal addition, so equal ones in the archive end up as one. A
  // missing array gives an empty table.
  for (GuestAddr o : members ? ns_array_to_vec(env, members) : std::vector<GuestAddr>{})
    NSHashTable_addObject(env, self, 0, o);
  return self;
}

// Strong holds and weak cells are given back first, then the enumeration record kept for this
// address is dropped. Freeing the object comes last, as the steps before it still need self.
void NSHashTable_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<NsTableSlot> old;
  if (NsHashTableState* s = hash_state(env, self)) old = std::move(s->entries);
  for (const NsTableSlot& e : old) slot_dispose(env, e);
  ns_fast_enumeration_forget(env, self);
  objc_free_object(env, self);
}

// ---- NSMapTable

NsMapTableState* map_state(Environment& env, GuestAddr self) {
  return self ? objc_host_object_get_nsmaptable(objc_runtime(env), self) : nullptr;
}

// Both sides are checked before the state is stored. The key options also decide how lookups
// compare; the value options only decide how values are held.
void map_init(Environment& env, GuestAddr self, uint32_t keys, uint32_t values, bool check) {
  if (check) {
    validate(env, keys, "NSMapTable keys");
    validate(env, values, "NSMapTable values");
  }
  NsMapTableState state;
  state.key_options = keys;
  state.value_options = values;
  objc_host_object_insert_nsmaptable(objc_runtime(env), self, std::move(state));
}

// One weak side is enough for entries to vanish unannounced, so counting and tidying must treat
// the whole table as weak.
bool map_may_die(const NsMapTableState& s) { return may_die(s.key_options) || may_die(s.value_options); }

// Finds by key and ignores the value, so the position can belong to a pair whose value has died.
// As with hash_find, it holds only until the next change, and hash_out is filled even when the key
// is absent.
std::optional<size_t> map_find(Environment& env, GuestAddr self, GuestAddr key, uint32_t* hash_out = nullptr) {
  NsMapTableState* s = map_state(env, self);
  if (!s) return std::nullopt;
  const uint32_t options = s->key_options;
  const uint32_t hash = probe_hash(env, options, key);
  if (hash_out) *hash_out = hash;
  return table_find<NsMapTableState>(env, [&] { return map_state(env, self); }, options, key, hash);
}

// Returns the live pairs in order of addition and clears out the dead ones on the way. It does not
// use table_settle: a pair with a dead value can own a strong key, and the result must be read
// before that key is released. The addresses come back without a retain.
std::vector<std::pair<GuestAddr, GuestAddr>> map_live(Environment& env, GuestAddr self) {
  std::vector<std::pair<GuestAddr, GuestAddr>> live;
  NsMapTableState* s = map_state(env, self);
  if (!s) return live;
  // Releasing a surviving strong key can run guest code: the table is settled first.
  std::vector<std::pair<NsTableSlot, NsTableSlot>> dead;
  bool any = s->removed > 0;
  for (size_t i = 0; !any && i < s->entries.size(); i++) any = entry_dead(env, s->entries[i]);
  if (any) dead = table_compact(env, *s);
  live.reserve(s->entries.size());
  for (const auto& e : s->entries) live.emplace_back(slot_read(env, e.first), slot_read(env, e.second));
  for (const auto& d : dead) entry_dispose(env, d);
  return live;
}

// Does nothing when the key is absent. A pair whose value has already died is still found and
// taken out here.
void map_remove_key(Environment& env, GuestAddr self, GuestAddr key) {
  std::optional<size_t> at = map_find(env, self, key);
  NsMapTableState* s = map_state(env, self);
  if (!at || !s || *at >= s->entries.size()) return;
  table_remove_at(env, s, *at, map_may_die(*s));
}
GuestAddr map_new(Environment& env, GuestAddr receiver, uint32_t keys, uint32_t values, bool check) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, receiver));
  map_init(env, obj, keys, values, check);
  return objc_autorelease(env, obj);
}

template <uint32_t Keys, uint32_t Values>
GuestAddr NSMapTable_class_fixed(Environment& env, GuestAddr self, GuestAddr) {
  return map_new(env, self, Keys, Values, false);
}
GuestAddr NSMapTable_class_withOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t keys, uint32_t values) {
  return map_new(env, self, keys, values, true);
}
GuestAddr NSMapTable_init(Environment& env, GuestAddr self, GuestAddr) {
  map_init(env, self, 0, 0, false);
  return self;
}
GuestAddr NSMapTable_initWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t keys, uint32_t values,
                                     uint32_t) {
  map_init(env, self, keys, values, true);
  return self;
}
// An entry whose value died answers nil, as one already taken out would.
GuestAddr NSMapTable_objectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  std::optional<size_t> at = map_find(env, self, key);
  NsMapTableState* s = map_state(env, self);
  if (!at || !s || *at >= s->entries.size() || entry_dead(env, s->entries[*at])) return 0;
  return slot_read(env, s->entries[*at].second);
}
// Stores obj under key, replacing the value of an existing pair or appending a new one. Note the
// argument order, object before key. It does not refuse a zero key itself;
// NSMapTable_setObjectForKey does that for guest calls.
void map_set(Environment& env, GuestAddr self, GuestAddr obj, GuestAddr key) {
  if (!map_state(env, self)) return;
  // The value is held before the lookup, as a retain or copy can run guest code that would make a
  // found position stale. It also means that storing the same object again retains it before the
  // old hold is dropped.
  NsTableSlot value = slot_make(env, obj, map_state(env, self)->value_options);
  uint32_t hash = 0;
  std::optional<size_t> at = map_find(env, self, key, &hash);
  NsMapTableState* s = map_state(env, self);
  if (!s) return slot_dispose(env, value);
  // The stored key and its filed hash stay as they are; only the value changes, so the index needs
  // no update. A pair whose weak value had died comes back to life this way. The old value is
  // released only once the new one is in place.
  if (at && *at < s->entries.size()) {
    s->mutations++;
    NsTableSlot old = s->entries[*at].second;
    s->entries[*at].second = value;
    slot_dispose(env, old);
    return;
  }
  // A pair is charged once, at the dearer of its two sides, not at their sum.
  check_table_size(env, s->entries.size() + uint64_t(1),
                   std::max(entry_host_bytes(s->key_options), entry_host_bytes(s->value_options)), "NSMapTable");
  NsTableSlot k = slot_make(env, key, s->key_options);
  s = map_state(env, self);
  // Neither slot has reached the table, so both must be given back here.
  if (!s) {
    slot_dispose(env, k);
    return slot_dispose(env, value);
  }
  s->entries.emplace_back(k, value);
  s->index.append(hash);
  s->mutations++;
  table_tidy(env, s, map_may_die(*s));
}
// A nil key raises, while a nil object removes the key. The check comes before the options are
// looked at, so for the guest it also rules out 0 as an integer key; host code can still use one
// through ns_map_table_set.
void NSMapTable_setObjectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, GuestAddr key) {
  if (!key) objc_raise_exception(env, "NSInvalidArgumentException", "-[NSMapTable setObject:forKey:]: key is nil");
  if (!obj) return map_remove_key(env, self, key);
  map_set(env, self, obj, key);
}
void NSMapTable_removeObjectForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  map_remove_key(env, self, key);
}
// The pairs leave the table before any is disposed of, so guest code run by a release finds it
// empty and usable.
void NSMapTable_removeAllObjects(Environment& env, GuestAddr self, GuestAddr) {
  NsMapTableState* s = map_state(env, self);
  if (!s) return;
  s->mutations++;
  auto old = std::move(s->entries);
  s->entries.clear();
  s->index.clear();
  s->removed = s->settled_size = 0;
  for (const auto& e : old) {
    slot_dispose(env, e.first);
    slot_dispose(env, e.second);
  }
}
// The cheap subtraction is valid only if neither side can die; otherwise dead pairs are cleared
// out first and the survivors counted.
uint32_t NSMapTable_count(Environment& env, GuestAddr self, GuestAddr) {
  NsMapTableState* s = map_state(env, self);
  if (s && !map_may_die(*s)) return uint32_t(s->entries.size() - s->removed);
  return uint32_t(map_live(env, self).size());
}
// Picks one side of the live pairs, so keys and values taken from an unchanged table line up by
// index.
std::vector<GuestAddr> map_column(Environment& env, GuestAddr self, bool keys) {
  std::vector<GuestAddr> out;
  for (const auto& p : map_live(env, self)) out.push_back(keys ? p.first : p.second);
  return out;
}
// The enumerator is given a list taken now, so pairs added later do not appear in it.
GuestAddr NSMapTable_keyEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  return ns_enumerator_new_autoreleased(env, map_column(env, self, true));
}
GuestAddr NSMapTable_objectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  return ns_enumerator_new_autoreleased(env, map_column(env, self, false));
}
GuestAddr NSMapTable_dictionaryRepresentation(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<NsPair> pairs;
  for (const auto& p : map_live(env, self)) pairs.emplace_back(p.first, p.second);
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}
// Enumeration yields keys, not values. As in the hash table, clearing out dead pairs does not
// raise the mutation count that is handed over.
uint32_t NSMapTable_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state, GuestAddr buffer,
                                       uint32_t capacity) {
  if (!map_state(env, self)) return ns_fast_enumeration_fill(env, 0, {}, 0, state, buffer, capacity);
  std::vector<GuestAddr> keys = map_column(env, self, true);
  return ns_fast_enumeration_fill(env, self, keys, map_state(env, self)->mutations, state, buffer, capacity);
}
// A new table of the receiver's class and options holding the same pairs, each key and value
// held as the options say.
GuestAddr NSMapTable_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  NsMapTableState* s = map_state(env, self);
  GuestAddr copy = objc_alloc_instance(env, env_memory(env).read_u32(self));
  map_init(env, copy, s ? s->key_options : 0, s ? s->value_options : 0, false);
  // Each pair goes through map_set, so the copy makes holds of its own: strong sides are retained
  // or copied again, and weak sides get new cells.
  for (const auto& [key, value] : map_live(env, self)) map_set(env, copy, value, key);
  return copy;
}
void NSMapTable_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsMapTableState* s = map_state(env, self);
  uint32_t keys = s ? s->key_options : 0, values = s ? s->value_options : 0;
  check_codable(env, keys, "-[NSMapTable encodeWithCoder:]");
  check_codable(env, values, "-[NSMapTable encodeWithCoder:]");
  // Both lists are filled from one snapshot, so key i and value i belong together. The decoder
  // relies on that, as the archive stores two separate arrays.
  std::vector<GuestAddr> key_list, value_list;
  for (const auto& [key, value] : map_live(env, self)) {
    key_list.push_back(key);
    value_list.push_back(value);
  }
  objc_send_named(env, coder, "encodeInteger:forKey:", {keys, ns_string_intern(env, "NS.keyoptions")});
  objc_send_named(env, coder, "encodeInteger:forKey:", {values, ns_string_intern(env, "NS.valueoptions")});
  objc_send_named(env, coder, "encodeObject:forKey:", {array_of(env, key_list), ns_string_intern(env, "NS.keys")});
  objc_send_named(env, coder, "encodeObject:forKey:", {array_of(env, value_list), ns_string_intern(env, "NS.objects")});
}
GuestAddr NSMapTable_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Each side is screened on its own: options that are not accepted or mean plain words become 0
  // without affecting the other side.
  auto options = [&](const char* key) {
    uint32_t o = objc_send_named(env, coder, "decodeIntegerForKey:", {ns_string_intern(env, key)});
    return ns_table_options_accepted(o) && object_personality(o) ? o : 0;
  };
  uint32_t keys = options("NS.keyoptions"), values = options("NS.valueoptions");
  GuestAddr key_array = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NS.keys")});
  GuestAddr value_array = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NS.objects")});
  map_init(env, self, keys, values, false);
  std::vector<GuestAddr> k = key_array ? ns_array_to_vec(env, key_array) : std::vector<GuestAddr>{};
  std::vector<GuestAddr> v = value_array ? ns_array_to_vec(env, value_array) : std::vector<GuestAddr>{};
  // Pairs are matched by position up to the shorter array, so three keys and two values give two
  // pairs. Zero entries are skipped, and a repeated key keeps its last value.
  for (size_t i = 0; i < k.size() && i < v.size(); i++)
    if (k[i] && v[i]) map_set(env, self, v[i], k[i]);
  return self;
}
void NSMapTable_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<std::pair<NsTableSlot, NsTableSlot>> old;
  if (NsMapTableState* s = map_state(env, self)) old = std::move(s->entries);
  for (const auto& e : old) {
    slot_dispose(env, e.first);
    slot_dispose(env, e.second);
  }
  ns_fast_enumeration_forget(env, self);
  objc_free_object(env, self);
}

// ---- NSUUID

NsUuidBytes uuid_of(Environment& env, GuestAddr obj) {
  NsUuidState* s = obj ? objc_host_object_get_nsuuid(objc_runtime(env), obj) : nullptr;
  return s ? s->bytes : NsUuidBytes{};
}
void uuid_set(Environment& env, GuestAddr obj, const NsUuidBytes& bytes) {
  objc_host_object_insert_nsuuid(objc_runtime(env), obj, NsUuidState{bytes});
}

GuestAddr NSUUID_class_UUID(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  uuid_set(env, obj, ns_uuid_random_bytes(env));
  return objc_autorelease(env, obj);
}
GuestAddr NSUUID_init(Environment& env, GuestAddr self, GuestAddr) {
  uuid_set(env, self, ns_uuid_random_bytes(env));
  return self;
}
// Text that does not parse makes the initializer fail in the usual way: self, which the
// initializer owns, is released and nil is returned, so the caller has nothing to release.
GuestAddr NSUUID_initWithUUIDString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  std::optional<NsUuidBytes> bytes = ns_uuid_parse(string ? ns_string_to_utf8(env, string) : std::string());
  if (!bytes) {
    objc_release(env, self);
    return 0;
  }
  uuid_set(env, self, *bytes);
  return self;
}
// The argument is a guest address that must have 16 readable bytes behind it. They are copied, so
// the guest may reuse its buffer afterwards.
GuestAddr NSUUID_initWithUUIDBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr at) {
  NsUuidBytes bytes;
  auto span = env_memory(env).bytes(at, 16);
  std::copy(span.begin(), span.end(), bytes.begin());
  uuid_set(env, self, bytes);
  return self;
}
// Writes the whole UUID to the guest address, where the caller must have made room for it.
void NSUUID_getUUIDBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr at) {
  NsUuidBytes bytes = uuid_of(env, self);
  env_memory(env).write_bytes(at, std::span<const uint8_t>(bytes));
}
GuestAddr NSUUID_UUIDString(Environment& env, GuestAddr self, GuestAddr) {
  return objc_autorelease(env, ns_string_from_utf8(env, ns_uuid_text(uuid_of(env, self))));
}
GuestAddr NSUUID_description(Environment& env, GuestAddr self, GuestAddr) {
  return objc_autorelease(
      env, ns_string_from_utf8(env, "<__NSConcreteUUID " + hex_text(self) + "> " + ns_uuid_text(uuid_of(env, self))));
}
// The class is tested first, because uuid_of gives the same default bytes for every object without
// UUID state.
bool NSUUID_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return other && objc_is_kind_of_class_named(env, other, "NSUUID") && uuid_of(env, other) == uuid_of(env, self);
}
// Computed from the bytes alone, so two objects that are equal by NSUUID_isEqual have the same
// hash.
uint32_t NSUUID_hash(Environment& env, GuestAddr self, GuestAddr) { return ns_uuid_hash(uuid_of(env, self)); }

// The weak constructor is reachable under two selectors that share one function.
constexpr HostMethod kHashTableClass[] = {
    {"weakObjectsHashTable", host_fn<&NSHashTable_class_weak>},
    {"hashTableWithWeakObjects", host_fn<&NSHashTable_class_weak>},
    {"hashTableWithOptions:", host_fn<&NSHashTable_class_withOptions>},
};
// intersectHashTable: and minusHashTable: are the two instances of one template. Handlers called
// directly by host code get 0 in place of the selector argument.
constexpr HostMethod kHashTableInstance[] = {
    {"init", host_fn<&NSHashTable_init>},
    {"initWithOptions:capacity:", host_fn<&NSHashTable_initWithOptions>},
    {"addObject:", host_fn<&NSHashTable_addObject>},
    {"removeObject:", host_fn<&NSHashTable_removeObject>},
    {"removeAllObjects", host_fn<&NSHashTable_removeAllObjects>},
    {"containsObject:", host_fn<&NSHashTable_containsObject>},
    {"member:", host_fn<&NSHashTable_member>},
    {"count", host_fn<&NSHashTable_count>},
    {"allObjects", host_fn<&NSHashTable_allObjects>},
    {"anyObject", host_fn<&NSHashTable_anyObject>},
    {"objectEnumerator", host_fn<&NSHashTable_objectEnumerator>},
    {"setRepresentation", host_fn<&NSHashTable_setRepresentation>},
    {"hash", host_fn<&NSHashTable_hash>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&NSHashTable_countByEnumerating>},
    {"unionHashTable:", host_fn<&NSHashTable_unionHashTable>},
    {"intersectHashTable:", host_fn<&NSHashTable_keepByOther<true>>},
    {"minusHashTable:", host_fn<&NSHashTable_keepByOther<false>>},
    {"intersectsHashTable:", host_fn<&NSHashTable_intersectsHashTable>},
    {"isSubsetOfHashTable:", host_fn<&NSHashTable_isSubsetOfHashTable>},
    {"isEqualToHashTable:", host_fn<&NSHashTable_isEqualToHashTable>},
    {"copyWithZone:", host_fn<&NSHashTable_copyWithZone>},
    {"encodeWithCoder:", host_fn<&NSHashTable_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSHashTable_initWithCoder>},
    {"dealloc", host_fn<&NSHashTable_dealloc>},
};
// The template arguments are the key options, then the value options, with 0 for strong and 5 for
// weak: <5, 0> has weak keys and strong values.
constexpr HostMethod kMapTableClass[] = {
    {"strongToStrongObjectsMapTable", host_fn<&NSMapTable_class_fixed<0, 0>>},
    {"mapTableWithStrongToStrongObjects", host_fn<&NSMapTable_class_fixed<0, 0>>},
    {"weakToStrongObjectsMapTable", host_fn<&NSMapTable_class_fixed<5, 0>>},
    {"mapTableWithWeakToStrongObjects", host_fn<&NSMapTable_class_fixed<5, 0>>},
    {"strongToWeakObjectsMapTable", host_fn<&NSMapTable_class_fixed<0, 5>>},
    {"mapTableWithStrongToWeakObjects", host_fn<&NSMapTable_class_fixed<0, 5>>},
    {"weakToWeakObjectsMapTable", host_fn<&NSMapTable_class_fixed<5, 5>>},
    {"mapTableWithWeakToWeakObjects", host_fn<&NSMapTable_class_fixed<5, 5>>},
    {"mapTableWithKeyOptions:valueOptions:", host_fn<&NSMapTable_class_withOptions>},
};
constexpr HostMethod kMapTableInstance[] = {
    {"init", host_fn<&NSMapTable_init>},
    {"initWithKeyOptions:valueOptions:capacity:", host_fn<&NSMapTable_initWithOptions>},
    {"objectForKey:", host_fn<&NSMapTable_objectForKey>},
    {"setObject:forKey:", host_fn<&NSMapTable_setObjectForKey>},
    {"removeObjectForKey:", host_fn<&NSMapTable_removeObjectForKey>},
    {"removeAllObjects", host_fn<&NSMapTable_removeAllObjects>},
    {"count", host_fn<&NSMapTable_count>},
    {"keyEnumerator", host_fn<&NSMapTable_keyEnumerator>},
    {"objectEnumerator", host_fn<&NSMapTable_objectEnumerator>},
    {"dictionaryRepresentation", host_fn<&NSMapTable_dictionaryRepresentation>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&NSMapTable_countByEnumerating>},
    {"copyWithZone:", host_fn<&NSMapTable_copyWithZone>},
    {"encodeWithCoder:", host_fn<&NSMapTable_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSMapTable_initWithCoder>},
    {"dealloc", host_fn<&NSMapTable_dealloc>},
};
constexpr HostMethod kUuidClass[] = {
    {"UUID", host_fn<&NSUUID_class_UUID>},
};
// Copying only retains self: the bytes are set by the initializers and have no setter here, so
// sharing one object cannot be noticed through its value.
constexpr HostMethod kUuidInstance[] = {
    {"init", host_fn<&NSUUID_init>},
    {"initWithUUIDString:", host_fn<&NSUUID_initWithUUIDString>},
    {"initWithUUIDBytes:", host_fn<&NSUUID_initWithUUIDBytes>},
    {"getUUIDBytes:", host_fn<&NSUUID_getUUIDBytes>},
    {"UUIDString", host_fn<&NSUUID_UUIDString>},
    {"description", host_fn<&NSUUID_description>},
    {"isEqual:", host_fn<&NSUUID_isEqual>},
    {"hash", host_fn<&NSUUID_hash>, HostCallKind::leaf},
    {"copyWithZone:", &host_stub_retain_self},
};
constexpr HostClassDescriptor kTablesClasses[] = {
    {"NSHashTable", kHashTableClass, kHashTableInstance, "NSObject"},
    {"NSMapTable", kMapTableClass, kMapTableInstance, "NSObject"},
    {"NSUUID", kUuidClass, kUuidInstance, "NSObject"},
};

}  // namespace

// The bytes are derived from the clock through a time in nanoseconds that is forced to rise. With
// a last value of 1000, a clock still at 1000 gives 1001, and one set back to 900 then gives 1002.
// So two calls in one environment never pass on the same time, even within one clock tick or after
// the clock was moved. A time before the epoch counts as 0.
NsUuidBytes ns_uuid_random_bytes(Environment& env) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t now = ts.tv_sec < 0 ? 0 : uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
  uint64_t& last = env_collections(env).uuid_last_time;
  uint64_t t = std::max(now, last + 1);
  last = t;
  return ns_uuid_bytes_for_time(t);
}

// Host-side creation with the same option check as the guest's own. The caller owns the result, as
// it is not autoreleased.
GuestAddr ns_hash_table_create(Environment& env, uint32_t options) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSHashTable"));
  hash_init(env, obj, options, true);
  return obj;
}
std::optional<uint32_t> ns_hash_table_options(Environment& env, GuestAddr table) {
  NsHashTableState* s = hash_state(env, table);
  return s ? std::optional<uint32_t>(s->options) : std::nullopt;
}
// Returns the stored member rather than the probe. An empty result means not found, or that the
// table changed while the guest compared.
std::optional<GuestAddr> ns_hash_table_find(Environment& env, GuestAddr table, GuestAddr probe) {
  std::optional<size_t> at = hash_find(env, table, probe);
  NsHashTableState* s = hash_state(env, table);
  if (!at || !s || *at >= s->entries.size()) return std::nullopt;
  return slot_read(env, s->entries[*at]);
}
// A zero member is silently ignored, as for the guest.
void ns_hash_table_add(Environment& env, GuestAddr table, GuestAddr member) { NSHashTable_addObject(env, table, 0, member); }
void ns_hash_table_remove(Environment& env, GuestAddr table, GuestAddr member) {
  NSHashTable_removeObject(env, table, 0, member);
}
// Empties the table but keeps its options, so it can be filled again at once.
void ns_hash_table_reset(Environment& env, GuestAddr table) { NSHashTable_removeAllObjects(env, table, 0); }
std::vector<GuestAddr> ns_hash_table_members(Environment& env, GuestAddr table) { return hash_live(env, table); }

// The caller owns the new table. Either side's options being refused stops the guest.
GuestAddr ns_map_table_create(Environment& env, uint32_t key_options, uint32_t value_options) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSMapTable"));
  map_init(env, obj, key_options, value_options, true);
  return obj;
}
std::optional<std::pair<uint32_t, uint32_t>> ns_map_table_options(Environment& env, GuestAddr table) {
  NsMapTableState* s = map_state(env, table);
  if (!s) return std::nullopt;
  return std::pair{s->key_options, s->value_options};
}
// Gives back the stored key along with the value, as the key may be equal to the probe without
// being the same object. A pair with a dead side counts as not found.
std::optional<std::pair<GuestAddr, GuestAddr>> ns_map_table_find(Environment& env, GuestAddr table, GuestAddr key) {
  std::optional<size_t> at = map_find(env, table, key);
  NsMapTableState* s = map_state(env, table);
  if (!at || !s || *at >= s->entries.size() || entry_dead(env, s->entries[*at])) return std::nullopt;
  return std::pair{slot_read(env, s->entries[*at].first), slot_read(env, s->entries[*at].second)};
}
// Takes the key before the value, the reverse of map_set. It skips the nil checks of
// setObject:forKey:, so 0 works as a key in a table of plain words.
void ns_map_table_set(Environment& env, GuestAddr table, GuestAddr key, GuestAddr value) {
  map_set(env, table, value, key);
}
void ns_map_table_remove(Environment& env, GuestAddr table, GuestAddr key) { map_remove_key(env, table, key); }
void ns_map_table_reset(Environment& env, GuestAddr table) { NSMapTable_removeAllObjects(env, table, 0); }
std::vector<std::pair<GuestAddr, GuestAddr>> ns_map_table_entries(Environment& env, GuestAddr table) {
  return map_live(env, table);
}

// The span refers to a constant with static storage, so it stays valid for the whole run.
std::span<const HostClassDescriptor> foundation_tables_classes() { return kTablesClasses; }

}  // namespace vh
