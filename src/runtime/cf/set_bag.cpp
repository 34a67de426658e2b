// CFSet and CFBag. A set made with the CF-type callbacks is a Foundation NSSet or NSMutableSet; a
// set with any other callback structure (NULL included) and every bag is a host object keeping
// the app's callbacks, which decide what is retained, released, equal and hashed. The functions
// read and edit both kinds, and Foundation's sets (an NSCountedSet counts as a bag) besides.
#include <cstring>
#include <optional>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/set.h"
#include "runtime/cf/callbacks.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// The values of a __CFSet or __CFBag with their counts (1 in a set) and hashes, in the order
// they were added; each value holds one retain of the callbacks however often it was added.
struct CfHashedState {
  struct Entry {
    // What the retain callback returned, which need not be the pointer the app passed in. Zero is
    // a possible value here, so it does not mark an empty slot.
    GuestAddr value = 0;
    // Stays 1 in a set. In a bag it goes up with each equal add and down with each removal, and
    // the entry goes when it reaches 0.
    uint32_t count = 1;
    // Kept from when the value was stored, so a search can pass over most entries without calling
    // the equal callback.
    uint32_t hash = 0;
  };
  // A copy of the app's structure taken at creation; changing the original afterwards has no
  // effect on this collection.
  CfValueCallbacks callbacks;
  std::vector<Entry> entries;
  // Checked by the entry points, not by hashed_put or hashed_remove, which edit whatever they are
  // given.
  bool is_mutable = false;
  bool is_bag = false;
  uint32_t mutations = 0;  // what fast enumeration checks: each value added or removed
};
// Supplies the insert and get accessors for this state. The presence of the state on an object is
// what tells a host set or bag from a Foundation set in the functions below.
VH_HOST_STATE_ACCESSORS(CfHashedState, cfhashed)

using namespace cf_detail;

namespace {

// Null here means either a null object or one without this state, and callers use that to choose
// the Foundation route. The pointer should not be kept across a callback; the code below fetches
// it again.
CfHashedState* hashed_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_cfhashed(objc_runtime(env), obj) : nullptr;
}

// Starts with no entries and a mutation count of 0. The caller fills the entries and owns the new
// object.
GuestAddr new_hashed(Environment& env, bool bag, bool is_mutable, const CfValueCallbacks& cb) {
  GuestAddr obj = alloc_of(env, bag ? "__CFBag" : "__CFSet");
  objc_host_object_insert_cfhashed(objc_runtime(env), obj, {cb, {}, is_mutable, bag, 0});
  return obj;
}

// The index of the entry equal to the value, through the hash and equal callbacks; the state is
// looked up again after every callback, which may run guest code.
std::optional<size_t> find_index(Environment& env, GuestAddr obj, GuestAddr value, uint32_t* hash_out = nullptr) {
  // A copy, not a reference, so it remains usable if guest code run by the callbacks changes the
  // collection.
  const CfValueCallbacks cb = hashed_of(env, obj)->callbacks;
  const uint32_t h = cf_callback_hash(env, cb, value);
  // Handed out before the search, so hashed_put has the hash even when nothing equal is found and
  // need not call the hash callback twice.
  if (hash_out) *hash_out = h;
  for (size_t i = 0;; i++) {
    CfHashedState* s = hashed_of(env, obj);
    // Both the state and the bound are tested on each round, because the previous equal callback
    // may have removed entries. This is also the exit when no entry matches.
    if (!s || i >= s->entries.size()) return std::nullopt;
    // Equal values must have equal hashes, so a different hash rules the entry out without a call
    // into the guest. A hash callback that breaks this rule makes equal values look distinct.
    if (s->entries[i].hash != h) continue;
    GuestAddr candidate = s->entries[i].value;
    // The stored value goes first and the sought one second; an app callback that treats its
    // arguments differently depends on this order.
    if (cf_callback_equal(env, cb, candidate, value)) return i;
  }
}

// What happens to a value when an equal one is held or missing: add inserts if missing, replace
// acts only if held, and set covers both.
enum class AddMode { add, replace, set };

// Adds a value: a new one is retained through the callbacks and appended; an equal one counts one
// more in a bag and is left alone in a set. Replace swaps the stored value for the new one (the
// new retained first, the old released), only where an equal one is held; set does either.
void hashed_put(Environment& env, GuestAddr obj, GuestAddr value, AddMode mode) {
  uint32_t h = 0;
  std::optional<size_t> at = find_index(env, obj, value, &h);
  const CfValueCallbacks cb = hashed_of(env, obj)->callbacks;
  if (!at) {
    if (mode == AddMode::replace) return;
    // The retain callback may run guest code, so the state is looked up again for the append. What
    // the callback returns is stored, with the hash computed from the value as it was passed.
    GuestAddr kept = cf_callback_retain(env, cb, value);
    hashed_of(env, obj)->entries.push_back({kept, 1, h});
    hashed_of(env, obj)->mutations++;
    return;
  }
  if (mode == AddMode::add) {
    CfHashedState* s = hashed_of(env, obj);
    // No retain goes with the extra count, because the entry already holds the single one that
    // hashed_remove gives back at the end.
    if (s->is_bag) s->entries[*at].count++;
    return;
  }
  GuestAddr kept = cf_callback_retain(env, cb, value);
  CfHashedState* s = hashed_of(env, obj);
  // The index was found before the retain callback ran, and that callback may have shortened the
  // list.
  if (*at >= s->entries.size()) return;
  GuestAddr old = s->entries[*at].value;
  // Only the pointer and its hash change: a bag entry with a count of 3 still has a count of 3 for
  // the new value.
  s->entries[*at].value = kept;
  s->entries[*at].hash = h;
  // Runs last, with the new value already in place, so guest code in the release callback sees a
  // finished entry. Retaining the new value first also keeps it alive when it is the same object
  // as the old one.
  cf_callback_release(env, cb, old);
}

// Removes one occurrence; the value is released when its last one goes.
void hashed_remove(Environment& env, GuestAddr obj, GuestAddr value) {
  std::optional<size_t> at = find_index(env, obj, value);
  if (!at) return;
  CfHashedState* s = hashed_of(env, obj);
  if (*at >= s->entries.size()) return;
  // A bag value added three times goes 3, 2, 1 and is erased on the third removal. In a set the
  // first removal already reaches 0.
  if (--s->entries[*at].count > 0) return;
  GuestAddr old = s->entries[*at].value;
  // Copied before the erase and the release, since the release callback may run guest code that
  // affects the state.
  const CfValueCallbacks cb = s->callbacks;
  // The entry leaves the list before its release callback runs, so a callback that reads the
  // collection no longer finds the value. Erasing keeps the others in the order they were added.
  s->entries.erase(s->entries.begin() + std::ptrdiff_t(*at));
  s->mutations++;
  cf_callback_release(env, cb, old);
}

// Requires an object that has the state; callers test for it or refuse the edit beforehand.
void hashed_release_all(Environment& env, GuestAddr obj) {
  CfHashedState* s = hashed_of(env, obj);
  const CfValueCallbacks cb = s->callbacks;
  // The entries are moved out first, so the release callbacks act on a local list while the
  // collection is already empty. A callback that adds or reads values cannot disturb the loop.
  std::vector<CfHashedState::Entry> old = std::move(s->entries);
  s->entries.clear();
  s->mutations++;
  // One release for each entry whatever its count, matching the one retain made when it was added.
  for (const CfHashedState::Entry& e : old) cf_callback_release(env, cb, e.value);
}

// Counts distinct entries, for a bag too. CFBagGetCount is the one that adds up the occurrences.
uint32_t Hashed_count(Environment& env, GuestAddr self, GuestAddr) {
  CfHashedState* s = hashed_of(env, self);
  return s ? uint32_t(s->entries.size()) : 0;
}

void Hashed_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The values are released while the object still has its state, which holds both the entries and
  // the callbacks needed to release them.
  if (hashed_of(env, self)) hashed_release_all(env, self);
  objc_free_object(env, self);
}


// ---- the functions over either kind ----

// The distinct values with their counts: a host set's or bag's entries, a Foundation set's
// members (an NSCountedSet's with its counts).
std::vector<std::pair<GuestAddr, uint32_t>> values_with_counts(Environment& env, GuestAddr obj) {
  std::vector<std::pair<GuestAddr, uint32_t>> out;
  if (CfHashedState* s = hashed_of(env, obj)) {
    // The result is a snapshot, so callers may run guest code or edit the collection while walking
    // it.
    for (const CfHashedState::Entry& e : s->entries) out.push_back({e.value, e.count});
    return out;
  }
  if (NsSetState* s = objc_host_object_get_nsset(objc_runtime(env), obj)) {
    // Counts sit in a vector parallel to the members. The index test covers a counts vector
    // shorter than the members, and a set that is no NSCountedSet reports 1 for each.
    for (size_t i = 0; i < s->members.size(); i++)
      out.push_back({s->members[i], i < s->counts.size() && ns_is_kind_of(env, obj, "NSCountedSet") ? s->counts[i] : 1});
    return out;
  }
  // An object with neither kind of host state is read through the general set helper, each member
  // once.
  for (GuestAddr v : ns_set_to_vec(env, obj)) out.push_back({v, 1});
  return out;
}

// The stored value equal to the candidate, if any.
std::optional<GuestAddr> stored_value(Environment& env, GuestAddr obj, GuestAddr candidate) {
  // The optional is needed because a host set may hold the value 0: a held zero and a missing
  // value would look alike in a plain address.
  if (hashed_of(env, obj)) {
    std::optional<size_t> at = find_index(env, obj, candidate);
    if (!at) return std::nullopt;
    return hashed_of(env, obj)->entries[*at].value;
  }
  // A Foundation set cannot hold nil, so the answer is known without sending a message.
  if (!candidate) return std::nullopt;
  GuestAddr member = send(env, obj, "member:", {candidate});
  if (!member) return std::nullopt;
  return member;
}

// For a host set the answer is 0 or 1 and for a bag the entry's count. Among Foundation sets only
// an NSCountedSet can report more than 1; others are asked for membership.
uint32_t count_of_value(Environment& env, GuestAddr obj, GuestAddr value) {
  if (hashed_of(env, obj)) {
    std::optional<size_t> at = find_index(env, obj, value);
    return at ? hashed_of(env, obj)->entries[*at].count : 0;
  }
  if (!value) return 0;
  if (ns_is_kind_of(env, obj, "NSCountedSet")) return send(env, obj, "countForObject:", {value});
  return send(env, obj, "member:", {value}) ? 1 : 0;
}

// Judges host sets and bags only. A Foundation set passes through, and how it takes the edit
// depends on its own class. The message variants below raise an exception for the same misuse,
// while this one stops the guest.
void check_mutable(Environment& env, GuestAddr obj, std::string_view function) {
  if (CfHashedState* s = hashed_of(env, obj); s && !s->is_mutable)
    env_guest_crash(env, std::string(function) + " called on an immutable " + (s->is_bag ? "CFBag" : "CFSet"));
}

void put(Environment& env, GuestAddr obj, GuestAddr value, AddMode mode, std::string_view function) {
  check_mutable(env, obj, function);
  // Host objects take the value as it is, zero included, and leave its meaning to the callbacks.
  if (hashed_of(env, obj)) return hashed_put(env, obj, value, mode);
  // Adding nil to a Foundation set would raise, so a null value is dropped here.
  if (!value) return;
  // A Foundation set: replacing keeps the count the value had.
  uint32_t count = count_of_value(env, obj, value);
  // Covers a plain add and a set of a value not yet held. An add of a held value goes on to
  // addObject: only for a counted set, where it raises the count.
  if (mode == AddMode::add || (mode == AddMode::set && count == 0)) {
    if (count == 0 || ns_is_kind_of(env, obj, "NSCountedSet")) send(env, obj, "addObject:", {value});
    return;
  }
  // Only replace can arrive here with nothing held, and then there is nothing to swap.
  if (count == 0) return;
  // The value may be the very object the set holds, with the set as its only owner; without this
  // retain the removals could free it before it is added back.
  objc_retain(env, value);
  // The old object leaves only after its last occurrence is removed, so the removals all come
  // first. With a count of 3, three removals and then three adds leave the new object stored with
  // a count of 3.
  for (uint32_t i = 0; i < count; i++) send(env, obj, "removeObject:", {value});
  for (uint32_t i = 0; i < count; i++) send(env, obj, "addObject:", {value});
  objc_release(env, value);
}

// ---- creation ----

GuestAddr create(Environment& env, bool bag, bool is_mutable, GuestAddr values, int32_t count, GuestAddr callbacks) {
  // Copied out of guest memory before anything is built. The mutable constructors pass a null
  // address with a count of 0.
  std::vector<GuestAddr> items = read_words(env, values, count);
  // Only a set can become a Foundation object. A bag goes to the host form even with the CF-type
  // callbacks.
  if (!bag && cf_is_type_set_callbacks(env, callbacks)) {
    GuestAddr set = alloc_of(env, is_mutable ? "NSMutableSet" : "NSSet");
    set = send(env, set, "init");
    // Fills through the host helper because an immutable NSSet has no addObject: to send to. Null
    // values are skipped, as a Foundation set cannot hold them.
    for (GuestAddr v : items)
      if (v) ns_set_add(env, set, v);
    return set;
  }
  // Created mutable for the filling and given its real setting once that is done. Values a, a, b
  // become two entries; in a bag they have counts 2 and 1, in a set 1 and 1.
  GuestAddr obj = new_hashed(env, bag, true, cf_read_set_callbacks(env, callbacks));
  for (GuestAddr v : items) hashed_put(env, obj, v, AddMode::add);
  hashed_of(env, obj)->is_mutable = is_mutable;
  return obj;
}

// A copy with the source's callbacks (each distinct value retained once, its count kept), or the
// Foundation set's own copy.
GuestAddr copy_of(Environment& env, GuestAddr source, bool is_mutable) {
  CfHashedState* s = hashed_of(env, source);
  // Foundation sets choose their own result class. The message already returns an owned object, so
  // no retain is added.
  if (!s) return send(env, source, is_mutable ? "mutableCopy" : "copy");
  const CfValueCallbacks cb = s->callbacks;
  const bool bag = s->is_bag;
  // The entries are copied before the first retain callback, since guest code run there could
  // change the source and invalidate references into its list.
  std::vector<CfHashedState::Entry> entries = s->entries;
  GuestAddr obj = new_hashed(env, bag, is_mutable, cb);
  // Replaces each pointer with what the retain callback returns. Hashes are carried over, so
  // neither the hash nor the equal callback runs during a copy.
  for (CfHashedState::Entry& e : entries) e.value = cf_callback_retain(env, cb, e.value);
  hashed_of(env, obj)->entries = std::move(entries);
  return obj;
}

// ---- a set made with the app's callbacks, as the NSMutableSet it is bridged to ----
// Its NSSet messages read and edit the entries through its callbacks; the Foundation methods it
// does not answer itself read it through allObjects.

std::vector<GuestAddr> hashed_values(Environment& env, GuestAddr self) {
  // Drops the counts, giving each distinct value once in the order of addition.
  std::vector<GuestAddr> out;
  for (auto [v, c] : values_with_counts(env, self)) out.push_back(v);
  return out;
}
// Returns 0 both when nothing matches and when the stored value is itself 0; containsObject: tells
// these apart.
GuestAddr CfSet_member(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return stored_value(env, self, obj).value_or(0);
}
bool CfSet_containsObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return stored_value(env, self, obj).has_value();
}
GuestAddr CfSet_anyObject(Environment& env, GuestAddr self, GuestAddr) {
  CfHashedState* s = hashed_of(env, self);
  // The earliest value still held, so repeated calls agree as long as that entry stays.
  return s && !s->entries.empty() ? s->entries.front().value : 0;
}
GuestAddr CfSet_allObjects(Environment& env, GuestAddr self, GuestAddr) {
  // The new array is owned by this function, and the autorelease gives it the lifetime expected of
  // a message result.
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), hashed_values(env, self)));
}
GuestAddr CfSet_objectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  // Enumerates a snapshot, so edits made during the loop do not change which values it visits.
  return ns_enumerator_new_autoreleased(env, hashed_values(env, self));
}
uint32_t CfSet_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state, GuestAddr buffer,
                                  uint32_t capacity) {
  CfHashedState* s = hashed_of(env, self);
  if (!s) return ns_fast_enumeration_fill(env, 0, {}, 0, state, buffer, capacity);
  std::vector<GuestAddr> values = hashed_values(env, self);
  // The mutation count goes along with the values so that a loop can notice entries being added or
  // removed between its calls. It must therefore change whenever the list of entries grows or
  // shrinks.
  return ns_fast_enumeration_fill(env, self, values, s->mutations, state, buffer, capacity);
}
// Builds the "-[class selector]" prefix for exception messages. The class comes from the first
// word of the guest object, so the text names the receiver's actual class.
std::string method_text(Environment& env, GuestAddr self, GuestAddr cmd) {
  return "-[" + std::string(objc_class_name(objc_runtime(env), mem(env).read_u32(self))) + " " +
         objc_selector_name(env, cmd) + "]";
}
// An immutable set refuses edits the way the bridged class does.
void mutating_message(Environment& env, GuestAddr self, GuestAddr cmd) {
  // An object without the state is refused like an immutable one. The editing methods call this
  // first and then use the state without testing it again.
  CfHashedState* s = hashed_of(env, self);
  if (s && s->is_mutable) return;
  objc_raise_exception(env, "NSInternalInconsistencyException",
                       method_text(env, self, cmd) + ": mutating method sent to immutable object");
}
void CfSet_addObject(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr obj) {
  mutating_message(env, self, cmd);
  // Stricter than CFSetAddValue, which lets a zero value through to the callbacks of the same kind
  // of set.
  if (!obj) objc_raise_exception(env, "NSInvalidArgumentException", method_text(env, self, cmd) + ": attempt to insert nil");
  hashed_put(env, self, obj, AddMode::add);
}
void CfSet_removeObject(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr obj) {
  mutating_message(env, self, cmd);
  if (obj) hashed_remove(env, self, obj);
}
void CfSet_removeAllObjects(Environment& env, GuestAddr self, GuestAddr cmd) {
  mutating_message(env, self, cmd);
  // The object stays usable afterwards: its callbacks and mutability are kept and only the entries
  // go.
  hashed_release_all(env, self);
}
void CfSet_addObjectsFromArray(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr array) {
  mutating_message(env, self, cmd);
  for (GuestAddr o : ns_array_to_vec(env, array)) hashed_put(env, self, o, AddMode::add);
}
void CfSet_unionSet(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr other) {
  mutating_message(env, self, cmd);
  // The other set is read into a vector before the first add, so the loop does not depend on that
  // set staying unchanged, even when it is this one.
  for (GuestAddr o : ns_set_to_vec(env, other)) hashed_put(env, self, o, AddMode::add);
}
void CfSet_minusSet(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr other) {
  mutating_message(env, self, cmd);
  // Subtracting a set from itself works too: the values are listed in full before the first
  // removal.
  for (GuestAddr o : ns_set_to_vec(env, other)) hashed_remove(env, self, o);
}
// Keeps the values the other set has a member equal to (by the other set's own rule).
void CfSet_intersectSet(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr other) {
  mutating_message(env, self, cmd);
  GuestAddr member = objc_intern_selector(env, "member:");
  // Walks a snapshot because removals shorten the live list. A null other set has no members, so
  // this one ends up empty.
  for (GuestAddr v : hashed_values(env, self))
    if (!other || !objc_send_message(env, other, member, {v}).first) hashed_remove(env, self, v);
}
GuestAddr CfSet_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) { return copy_of(env, self, false); }
GuestAddr CfSet_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return copy_of(env, self, true);
}
void CfSet_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (hashed_of(env, self)) hashed_release_all(env, self);
  // Done before the free, while the address still belongs to this object; afterwards another
  // object may be given the same address.
  ns_fast_enumeration_forget(env, self);
  objc_free_object(env, self);
}

// A bag answers just these two itself and inherits the rest from NSObject, so its contents are
// reached through the C functions.
constexpr HostMethod kHashedMethods[] = {
    {"count", host_fn<&Hashed_count>, HostCallKind::leaf},
    {"dealloc", host_fn<&Hashed_dealloc>},
};
// Covers the basic reads and edits, so that these go through the app's callbacks. Messages not
// listed are inherited from NSMutableSet, whose code has to come back through these to see the
// entries.
constexpr HostMethod kCfSetMethods[] = {
    {"count", host_fn<&Hashed_count>, HostCallKind::leaf},
    {"member:", host_fn<&CfSet_member>},
    {"containsObject:", host_fn<&CfSet_containsObject>},
    {"anyObject", host_fn<&CfSet_anyObject>},
    {"allObjects", host_fn<&CfSet_allObjects>},
    {"objectEnumerator", host_fn<&CfSet_objectEnumerator>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&CfSet_countByEnumerating>},
    {"addObject:", host_fn<&CfSet_addObject>},
    {"removeObject:", host_fn<&CfSet_removeObject>},
    {"removeAllObjects", host_fn<&CfSet_removeAllObjects>},
    {"addObjectsFromArray:", host_fn<&CfSet_addObjectsFromArray>},
    {"unionSet:", host_fn<&CfSet_unionSet>},
    {"minusSet:", host_fn<&CfSet_minusSet>},
    {"intersectSet:", host_fn<&CfSet_intersectSet>},
    {"copyWithZone:", host_fn<&CfSet_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&CfSet_mutableCopyWithZone>},
    {"dealloc", host_fn<&CfSet_dealloc>},
};

// A set is the Foundation set it is bridged to; a bag has no Foundation counterpart.
constexpr HostClassDescriptor kSetBagClasses[] = {
    {"__CFSet", {}, kCfSetMethods, "NSMutableSet"},
    {"__CFBag", {}, kHashedMethods, "NSObject"},
};

// The unnamed argument is the allocator, which is ignored here and in the other constructors.
GuestAddr CFSetCreate(Environment& env, GuestAddr, GuestAddr values, int32_t count, GuestAddr callbacks) {
  return create(env, false, false, values, count, callbacks);
}
// The capacity argument is ignored as well: the collection starts empty and grows as needed.
GuestAddr CFSetCreateMutable(Environment& env, GuestAddr, int32_t, GuestAddr callbacks) {
  return create(env, false, true, 0, 0, callbacks);
}
GuestAddr CFBagCreate(Environment& env, GuestAddr, GuestAddr values, int32_t count, GuestAddr callbacks) {
  return create(env, true, false, values, count, callbacks);
}
GuestAddr CFBagCreateMutable(Environment& env, GuestAddr, int32_t, GuestAddr callbacks) {
  return create(env, true, true, 0, 0, callbacks);
}
// Registered for both sets and bags, since copy_of reads the kind from the source. Copying a
// mutable host set this way gives an immutable one with the same callbacks.
GuestAddr CFCreateCopy(Environment& env, GuestAddr, GuestAddr source) { return copy_of(env, source, false); }
GuestAddr CFCreateMutableCopy(Environment& env, GuestAddr, int32_t, GuestAddr source) {
  return copy_of(env, source, true);
}

// ---- reading ----

int32_t CFSetGetCount(Environment& env, GuestAddr obj) {
  if (hashed_of(env, obj)) return int32_t(hashed_of(env, obj)->entries.size());
  return int32_t(send(env, obj, "count"));
}

// Every occurrence counts in a bag.
int32_t CFBagGetCount(Environment& env, GuestAddr obj) {
  // With a held twice and b once this gives 3, where the number of entries is 2. The sum is kept
  // in 64 bits and narrowed only on return.
  uint64_t n = 0;
  for (auto [v, c] : values_with_counts(env, obj)) n += c;
  return int32_t(n);
}

int32_t CFGetCountOfValue(Environment& env, GuestAddr obj, GuestAddr value) {
  return int32_t(count_of_value(env, obj, value));
}
bool CFContainsValue(Environment& env, GuestAddr obj, GuestAddr value) {
  return stored_value(env, obj, value).has_value();
}
GuestAddr CFGetValue(Environment& env, GuestAddr obj, GuestAddr candidate) {
  return stored_value(env, obj, candidate).value_or(0);
}
bool CFGetValueIfPresent(Environment& env, GuestAddr obj, GuestAddr candidate, GuestAddr value_out) {
  std::optional<GuestAddr> v = stored_value(env, obj, candidate);
  // The out address is optional, and it is left untouched when the value is missing, so the caller
  // must go by the returned flag.
  if (v && value_out) mem(env).write_u32(value_out, *v);
  return v.has_value();
}

// The values, a bag's each as often as it was added, into the app's buffer (checked whole
// before the first write).
void write_values(Environment& env, GuestAddr obj, GuestAddr out, bool repeat) {
  std::vector<GuestAddr> all;
  // For a bag holding a twice and b once the list is a, a, b; equal values end up side by side,
  // whatever order they were added in.
  for (auto [v, c] : values_with_counts(env, obj))
    for (uint32_t i = 0; i < (repeat ? c : 1); i++) all.push_back(v);
  // Returns before the buffer is looked at, so an empty collection accepts a null address.
  if (all.empty()) return;
  // Four bytes for each value, the size of a guest pointer; the app must have sized the buffer
  // from the matching count function.
  uint8_t* p = mem(env).check_write(out, uint64_t(all.size()) * 4);
  std::memcpy(p, all.data(), all.size() * 4);
}
void CFSetGetValues(Environment& env, GuestAddr obj, GuestAddr out) { write_values(env, obj, out, false); }
void CFBagGetValues(Environment& env, GuestAddr obj, GuestAddr out) { write_values(env, obj, out, true); }

void apply(Environment& env, GuestAddr obj, GuestAddr applier, GuestAddr context, bool repeat) {
  // Works on the snapshot, so the applier may edit the collection without upsetting the walk.
  // Values it adds are not visited, and ones it removes still are.
  for (auto [v, c] : values_with_counts(env, obj))
    for (uint32_t i = 0; i < (repeat ? c : 1); i++) env_call_guest(env, applier, {v, context});
}
void CFSetApplyFunction(Environment& env, GuestAddr obj, GuestAddr applier, GuestAddr context) {
  apply(env, obj, applier, context, false);
}
void CFBagApplyFunction(Environment& env, GuestAddr obj, GuestAddr applier, GuestAddr context) {
  apply(env, obj, applier, context, true);
}

// ---- editing ----

void CFSetAddValue(Environment& env, GuestAddr obj, GuestAddr value) { put(env, obj, value, AddMode::add, "CFSetAddValue"); }
void CFSetReplaceValue(Environment& env, GuestAddr obj, GuestAddr value) {
  put(env, obj, value, AddMode::replace, "CFSetReplaceValue");
}
void CFSetSetValue(Environment& env, GuestAddr obj, GuestAddr value) { put(env, obj, value, AddMode::set, "CFSetSetValue"); }
void CFBagAddValue(Environment& env, GuestAddr obj, GuestAddr value) { put(env, obj, value, AddMode::add, "CFBagAddValue"); }
void CFBagReplaceValue(Environment& env, GuestAddr obj, GuestAddr value) {
  put(env, obj, value, AddMode::replace, "CFBagReplaceValue");
}
void CFBagSetValue(Environment& env, GuestAddr obj, GuestAddr value) { put(env, obj, value, AddMode::set, "CFBagSetValue"); }

// Takes away one occurrence, so a bag value held several times remains. The function name is
// passed along only for the message that check_mutable gives.
void remove_value(Environment& env, GuestAddr obj, GuestAddr value, std::string_view function) {
  check_mutable(env, obj, function);
  if (hashed_of(env, obj)) return hashed_remove(env, obj, value);
  // A missing value is no error on either route; null is filtered here only for Foundation sets,
  // because a host set may really hold it.
  if (value) send(env, obj, "removeObject:", {value});
}
void CFSetRemoveValue(Environment& env, GuestAddr obj, GuestAddr value) { remove_value(env, obj, value, "CFSetRemoveValue"); }
void CFBagRemoveValue(Environment& env, GuestAddr obj, GuestAddr value) { remove_value(env, obj, value, "CFBagRemoveValue"); }

void remove_all(Environment& env, GuestAddr obj, std::string_view function) {
  check_mutable(env, obj, function);
  // Has to be chosen before sending the message, since a bag does not answer removeAllObjects.
  if (hashed_of(env, obj)) return hashed_release_all(env, obj);
  send(env, obj, "removeAllObjects");
}
void CFSetRemoveAllValues(Environment& env, GuestAddr obj) { remove_all(env, obj, "CFSetRemoveAllValues"); }
void CFBagRemoveAllValues(Environment& env, GuestAddr obj) { remove_all(env, obj, "CFBagRemoveAllValues"); }

// Several set and bag symbols share one function, because the object itself tells its kind.
// Separate functions remain where the two differ, as in counting occurrences, or where the misuse
// message names the function.
constexpr HostFunctionEntry kSetBagFunctions[] = {
    {"_CFSetCreate", host_fn<&CFSetCreate>},
    {"_CFSetCreateCopy", host_fn<&CFCreateCopy>},
    {"_CFSetCreateMutable", host_fn<&CFSetCreateMutable>},
    {"_CFSetCreateMutableCopy", host_fn<&CFCreateMutableCopy>},
    {"_CFSetGetCount", host_fn<&CFSetGetCount>},
    {"_CFSetGetCountOfValue", host_fn<&CFGetCountOfValue>},
    {"_CFSetContainsValue", host_fn<&CFContainsValue>},
    {"_CFSetGetValue", host_fn<&CFGetValue>},
    {"_CFSetGetValueIfPresent", host_fn<&CFGetValueIfPresent>},
    {"_CFSetGetValues", host_fn<&CFSetGetValues>},
    {"_CFSetApplyFunction", host_fn<&CFSetApplyFunction>},
    {"_CFSetAddValue", host_fn<&CFSetAddValue>},
    {"_CFSetReplaceValue", host_fn<&CFSetReplaceValue>},
    {"_CFSetSetValue", host_fn<&CFSetSetValue>},
    {"_CFSetRemoveValue", host_fn<&CFSetRemoveValue>},
    {"_CFSetRemoveAllValues", host_fn<&CFSetRemoveAllValues>},
    {"_CFSetGetTypeID", host_fn<&cf_type_id<kCfSetTypeId>>, HostCallKind::leaf},
    {"_CFBagCreate", host_fn<&CFBagCreate>},
    {"_CFBagCreateCopy", host_fn<&CFCreateCopy>},
    {"_CFBagCreateMutable", host_fn<&CFBagCreateMutable>},
    {"_CFBagCreateMutableCopy", host_fn<&CFCreateMutableCopy>},
    {"_CFBagGetCount", host_fn<&CFBagGetCount>},
    {"_CFBagGetCountOfValue", host_fn<&CFGetCountOfValue>},
    {"_CFBagContainsValue", host_fn<&CFContainsValue>},
    {"_CFBagGetValue", host_fn<&CFGetValue>},
    {"_CFBagGetValueIfPresent", host_fn<&CFGetValueIfPresent>},
    {"_CFBagGetValues", host_fn<&CFBagGetValues>},
    {"_CFBagApplyFunction", host_fn<&CFBagApplyFunction>},
    {"_CFBagAddValue", host_fn<&CFBagAddValue>},
    {"_CFBagReplaceValue", host_fn<&CFBagReplaceValue>},
    {"_CFBagSetValue", host_fn<&CFBagSetValue>},
    {"_CFBagRemoveValue", host_fn<&CFBagRemoveValue>},
    {"_CFBagRemoveAllValues", host_fn<&CFBagRemoveAllValues>},
    {"_CFBagGetTypeID", host_fn<&cf_type_id<kCfBagTypeId>>, HostCallKind::leaf},
};

}  // namespace

// The span refers to a table that lives as long as the program, so callers may keep it.
std::span<const HostFunctionEntry> cf_set_bag_functions() { return kSetBagFunctions; }
std::span<const HostClassDescriptor> cf_set_bag_classes() { return kSetBagClasses; }

}  // namespace vh
