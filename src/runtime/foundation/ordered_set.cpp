/*
 * Gives guest code its ordered sets: each object's host state pairs a vector of members with a
 * hash index kept in step by position, and no two members are equal. Initialisers, class
 * constructors and wholesale edits build a complete list and hand it to replace_contents, while
 * single edits go through insert, remove_at and replace_at. Hashing, comparing and releasing can
 * run guest code, so methods work on copies of the member list, fetch the state again after such
 * calls, and release old members last. Searches with blocks, sorting and locale descriptions are
 * answered by a temporary NSArray in the same order. The tables at the end bind the functions to
 * their selectors.
 */
#include "runtime/foundation/ordered_set.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <optional>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/index_set.h"
#include "runtime/foundation/set.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The largest signed 32-bit value, which is what NSNotFound is where NSInteger has 32 bits; guest
// code compares the answer of indexOfObject: with it.
constexpr uint32_t kNotFound = 0x7FFFFFFF;

// Null for nil and for an object that has no ordered set state, so every caller has to handle
// null. The pointer must not be kept across calls that can run guest code, since replace_contents
// installs a new state.
NsOrderedSetState* ordered_set_state_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsorderedset(objc_runtime(env), obj) : nullptr;
}
// A copy, so a loop over it stays valid when guest code changes the set meanwhile. The copy takes
// no retains of its own.
std::vector<GuestAddr> members_of(Environment& env, GuestAddr obj) {
  NsOrderedSetState* s = ordered_set_state_of(env, obj);
  return s ? s->members : std::vector<GuestAddr>{};
}
// Read again before each append rather than cached, because an insert may add nothing and guest
// code may change the size.
uint32_t count_of(Environment& env, GuestAddr obj) {
  NsOrderedSetState* s = ordered_set_state_of(env, obj);
  return s ? uint32_t(s->members.size()) : 0;
}

// The count is widened before 1 is taken off, so an empty set reports "[0 .. -1]" instead of the
// wrapped 4294967295.
[[noreturn]] void raise_range(Environment& env, std::string_view selector, uint32_t index, uint32_t count) {
  objc_raise_exception(env, "NSRangeException",
                       "-[NSOrderedSet " + std::string(selector) + "]: index " + std::to_string(index) +
                           " beyond bounds [0 .. " + std::to_string(int64_t(count) - 1) + "]");
}

// A set that changed during a comparison (guest code) answers not found.
using Probe = NsHashProbe;
// The probe gets a way to look the state up, not a pointer to it, because the comparisons it makes
// can replace or change that state. Its result carries the position, if found, and the hash, which
// insert and replace_at reuse instead of hashing the object twice.
Probe find(Environment& env, GuestAddr self, GuestAddr obj) {
  return ns_hash_probe(env, self, obj, [](Environment& e, GuestAddr o) { return ordered_set_state_of(e, o); });
}
std::optional<uint32_t> index_of(Environment& env, GuestAddr self, GuestAddr obj) { return find(env, self, obj).pos; }

// The ids without nil and repeats become the receiver's members (retained), the old ones released.
GuestAddr replace_contents(Environment& env, GuestAddr self, std::span<const GuestAddr> ids) {
  // The new state is built to one side, so guest code run by the hashing and comparing below still
  // sees the old contents. The first of several equal ids wins its place: [a, b, a] becomes [a,
  // b].
  NsOrderedSetState fresh;
  for (GuestAddr id : ids) {
    // Nil is dropped silently here; callers that must raise for nil, such as read_objects, do so
    // before this point.
    if (!id) continue;
    const uint32_t hash = ns_object_hash(env, id);
    bool repeat = false;
    // Only positions filed under the same hash are compared, so the whole list is not searched for
    // each id. Equality still decides, since unequal objects may share a hash.
    for (uint32_t pos = fresh.index.first(hash); pos != NsHashIndex::kNone && !repeat; pos = fresh.index.next(pos))
      repeat = ns_object_is_equal(env, fresh.members[pos], id);
    if (repeat) continue;
    // Member and hash are appended together: entry i of the index must describe members[i].
    fresh.members.push_back(id);
    fresh.index.append(hash);
  }
  // The new members are retained before the old ones are released, because ids often come from the
  // receiver itself (sorting, filtering, moving) and could otherwise be freed in between.
  for (GuestAddr o : fresh.members) objc_retain(env, o);
  // A wholesale change is still a mutation to an enumeration running over the set.
  if (NsOrderedSetState* before = ordered_set_state_of(env, self)) fresh.mutations = before->mutations + 1;
  // Copied before the insertion below replaces the state that holds it.
  std::vector<GuestAddr> old = members_of(env, self);
  objc_host_object_insert_nsorderedset(objc_runtime(env), self, std::move(fresh));
  // Released last: a member's dealloc can run guest code, which then finds the new contents
  // already in place.
  for (GuestAddr o : old) objc_release(env, o);
  return self;
}

// Adds an object at a position unless an equal one is already a member. Nil and a bad index raise
// before the lookup, so a bad index raises even for an object that is already present.
void insert(Environment& env, GuestAddr self, GuestAddr obj, uint32_t index) {
  if (!obj)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSMutableOrderedSet insertObject:atIndex:]: object cannot be nil");
  uint32_t n = count_of(env, self);
  // An index equal to the count is allowed and appends.
  if (index > n) raise_range(env, "insertObject:atIndex:", index, n);
  Probe probe = find(env, self, obj);
  // The present member keeps its place, and the mutation count stays as it is because nothing
  // changed.
  if (probe.pos) return;
  objc_retain(env, obj);
  // Fetched only now, since the probe can run guest code that would leave an earlier pointer
  // stale.
  NsOrderedSetState* s = ordered_set_state_of(env, self);
  if (!s) {  // an object without state changes nothing
    objc_release(env, obj);
    return;
  }
  // The index was checked before the probe, and guest code may have shrunk the set since. With
  // index 5 checked against 5 members and two of them removed during a comparison, the object goes
  // to position 3, the new end.
  const size_t at = std::min<size_t>(index, s->members.size());
  // The sum is made in 64 bits so it cannot wrap, and the check comes before either container
  // grows.
  ns_check_hashed_size(env, s->members.size() + uint64_t(1), "NSMutableOrderedSet");
  s->members.insert(s->members.begin() + ptrdiff_t(at), obj);
  // The hash goes in at the same position as the object, which keeps the index and the members
  // aligned.
  s->index.insert(uint32_t(at), probe.hash);
  // Fast enumeration is given this count along with the members, so each real change has to raise
  // it.
  s->mutations++;
}

// Takes out the member at a position and releases it; later members move down by one, so positions
// found earlier are stale afterwards.
void remove_at(Environment& env, GuestAddr self, uint32_t index) {
  NsOrderedSetState* s = ordered_set_state_of(env, self);
  // A missing state counts as zero members, so the range check below also keeps the null pointer
  // from being used.
  uint32_t n = s ? uint32_t(s->members.size()) : 0;
  if (index >= n) raise_range(env, "removeObjectAtIndex:", index, n);
  GuestAddr old = s->members[index];
  s->members.erase(s->members.begin() + index);
  s->index.erase(index);
  s->mutations++;
  // The release waits until members, index and count agree again, because a dealloc it triggers
  // may look at this set.
  objc_release(env, old);
}

// Puts an object in the place of the member at index. The selector is a parameter so that the
// range message names the method the guest called.
void replace_at(Environment& env, GuestAddr self, std::string_view selector, uint32_t index, GuestAddr obj) {
  uint32_t n = count_of(env, self);
  if (index >= n) raise_range(env, selector, index, n);
  Probe probe = find(env, self, obj);
  // An equal member at another position would become a repeat, so the set is left alone: replacing
  // position 0 of [a, b, c] with c changes nothing. An equal member at index itself is still
  // replaced, since it may be a different object.
  if (probe.pos && *probe.pos != index) return;
  // Retained before the old member is released, as both may be the same object.
  objc_retain(env, obj);
  NsOrderedSetState* s = ordered_set_state_of(env, self);
  // Checked again because the probe may have run guest code that shortened the set after the first
  // range check.
  if (!s || index >= s->members.size()) {
    objc_release(env, obj);
    return;
  }
  GuestAddr old = s->members[index];
  s->members[index] = obj;
  // The position stays the same but its hash changes; without this, lookups would search for the
  // new member under the old hash.
  s->index.rehash(index, probe.hash);
  s->mutations++;
  objc_release(env, old);
}

// The result is +1 and not autoreleased, which is what the copy methods return as it stands.
GuestAddr new_of_class(Environment& env, GuestAddr cls, std::span<const GuestAddr> ids) {
  return replace_contents(env, objc_alloc_instance(env, cls), ids);
}
// The class comes from the receiver, so the inherited class methods sent to NSMutableOrderedSet
// make mutable sets.
GuestAddr new_autoreleased(Environment& env, GuestAddr receiver, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, new_of_class(env, ns_receiver_class(env, receiver), ids));
}
// Nil becomes an empty list, so orderedSetWithObject: and initWithObject: give an empty set for
// nil instead of raising.
std::vector<GuestAddr> one(GuestAddr obj) { return obj ? std::vector<GuestAddr>{obj} : std::vector<GuestAddr>{}; }

// ---- class methods and initialisers ----

GuestAddr NSOrderedSet_class_orderedSet(Environment& env, GuestAddr self, GuestAddr) { return new_autoreleased(env, self, {}); }
// The capacity is only a hint and is ignored; the set starts empty.
GuestAddr NSMutableOrderedSet_class_orderedSetWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return new_autoreleased(env, self, {});
}
GuestAddr NSOrderedSet_class_withObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return new_autoreleased(env, self, one(obj));
}
// Repeats in the array collapse to their first occurrence in replace_contents, so the set can be
// smaller than the array.
GuestAddr NSOrderedSet_class_withArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  return new_autoreleased(env, self, ns_array_to_vec(env, array));
}
// Nil is caught here and gives an empty set. The order is the one in which ns_set_to_vec lists the
// members.
GuestAddr NSOrderedSet_class_withSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  return new_autoreleased(env, self, set ? ns_set_to_vec(env, set) : std::vector<GuestAddr>{});
}
// Nil, or an object that is not an ordered set, has no members to copy and gives an empty set.
GuestAddr NSOrderedSet_class_withOrderedSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return new_autoreleased(env, self, members_of(env, other));
}
// The first object is a named argument, and the others are read from the variable arguments up to
// the terminating nil.
GuestAddr NSOrderedSet_class_withObjects(Environment& env, GuestAddr self, GuestAddr, GuestAddr first, GuestVarArgs rest) {
  return new_autoreleased(env, self, ns_read_nil_terminated(first, rest));
}
GuestAddr NSOrderedSet_init(Environment& env, GuestAddr self, GuestAddr) { return replace_contents(env, self, {}); }
// The capacity is ignored here as well, and any contents the receiver already had are released.
GuestAddr NSMutableOrderedSet_initWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return replace_contents(env, self, {});
}
GuestAddr NSOrderedSet_initWithObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return replace_contents(env, self, one(obj));
}
GuestAddr NSOrderedSet_initWithArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  return replace_contents(env, self, ns_array_to_vec(env, array));
}
GuestAddr NSOrderedSet_initWithSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  return replace_contents(env, self, set ? ns_set_to_vec(env, set) : std::vector<GuestAddr>{});
}
GuestAddr NSOrderedSet_initWithOrderedSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return replace_contents(env, self, members_of(env, other));
}
GuestAddr NSOrderedSet_initWithObjects(Environment& env, GuestAddr self, GuestAddr, GuestAddr first, GuestVarArgs rest) {
  return replace_contents(env, self, ns_read_nil_terminated(first, rest));
}

// ---- reading ----

uint32_t NSOrderedSet_count(Environment& env, GuestAddr self, GuestAddr) {
  NsOrderedSetState* s = ordered_set_state_of(env, self);
  return s ? uint32_t(s->members.size()) : 0;
}
// Raises for an index at or past the count; a receiver without state counts as empty, so every
// index raises. The member is returned without an extra retain.
GuestAddr NSOrderedSet_objectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  NsOrderedSetState* s = ordered_set_state_of(env, self);
  uint32_t n = s ? uint32_t(s->members.size()) : 0;
  if (index >= n) raise_range(env, "objectAtIndex:", index, n);
  return s->members[index];
}
// Finds an equal object, not just the identical one, through the hash index.
uint32_t NSOrderedSet_indexOfObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return index_of(env, self, obj).value_or(kNotFound);
}
bool NSOrderedSet_containsObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return index_of(env, self, obj).has_value();
}
// Nil for an empty set, where objectAtIndex: with 0 would raise.
GuestAddr NSOrderedSet_firstObject(Environment& env, GuestAddr self, GuestAddr) {
  NsOrderedSetState* s = ordered_set_state_of(env, self);
  return !s || s->members.empty() ? 0 : s->members.front();
}
GuestAddr NSOrderedSet_lastObject(Environment& env, GuestAddr self, GuestAddr) {
  NsOrderedSetState* s = ordered_set_state_of(env, self);
  return !s || s->members.empty() ? 0 : s->members.back();
}
// The array is a snapshot: later changes to the set do not show in it.
GuestAddr NSOrderedSet_array(Environment& env, GuestAddr self, GuestAddr) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), members_of(env, self)));
}
// Builds an NSSet, which loses the order.
GuestAddr NSOrderedSet_set(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> m = members_of(env, self);
  GuestAddr set = objc_alloc_instance(env, objc_class_by_name(env, "NSSet"));
  // The fresh instance gets its set state first, so that ns_set_add has something to add to.
  objc_host_object_insert_nsset(objc_runtime(env), set, NsSetState{});
  for (GuestAddr o : m) ns_set_add(env, set, o);
  return objc_autorelease(env, set);
}
// Sent as messages, so a guest subclass that overrides array is respected; the array then decides
// what a bad index does.
GuestAddr NSOrderedSet_objectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes) {
  GuestAddr array = objc_send_message(env, self, objc_intern_selector(env, "array")).first;
  return objc_send_message(env, array, objc_intern_selector(env, "objectsAtIndexes:"), {indexes}).first;
}
// The enumerator gets a copy of the list, so changes made to the set while it runs do not alter
// what it yields.
GuestAddr NSOrderedSet_objectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  return ns_enumerator_new_autoreleased(env, members_of(env, self));
}
GuestAddr NSOrderedSet_reverseObjectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> m = members_of(env, self);
  std::reverse(m.begin(), m.end());
  return ns_enumerator_new_autoreleased(env, std::move(m));
}
// The result is an immutable NSOrderedSet even when the receiver is mutable.
GuestAddr NSOrderedSet_reversedOrderedSet(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> m = members_of(env, self);
  std::reverse(m.begin(), m.end());
  return objc_autorelease(env, new_of_class(env, objc_class_by_name(env, "NSOrderedSet"), m));
}
// Serves the guest's for-in loops. The guest calls it repeatedly with the same state structure,
// and ns_fast_enumeration_fill hands out the members in portions of at most the given capacity.
uint32_t NSOrderedSet_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state, GuestAddr buffer,
                                         uint32_t capacity) {
  NsOrderedSetState* s = ordered_set_state_of(env, self);
  // Without state there is nothing to enumerate, so the helper gets no owner, no members and a
  // zero mutation count.
  if (!s) return ns_fast_enumeration_fill(env, 0, {}, 0, state, buffer, capacity);
  std::vector<GuestAddr> m = s->members;
  return ns_fast_enumeration_fill(env, self, m, s->mutations, state, buffer, capacity);
}
// The block is checked before anything else. It then runs over a copy, so it may change the set
// without disturbing the loop, and it gets each member with its position in that copy.
void NSOrderedSet_enumerateObjectsUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_check_block(env, block, "-[NSOrderedSet enumerateObjectsUsingBlock:]");
  std::vector<GuestAddr> m = members_of(env, self);
  ns_enumerate_with_block(env, block, "-[NSOrderedSet enumerateObjectsUsingBlock:]", m.size(),
                          [&](size_t i) { return std::pair<uint32_t, uint32_t>(m[i], uint32_t(i)); });
}
// Order counts, so [a, b] and [b, a] differ, and anything that is not an ordered set, nil
// included, is unequal. Both lists are copied first because comparing members can run guest code.
bool NSOrderedSet_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!ordered_set_state_of(env, other)) return false;
  std::vector<GuestAddr> a = members_of(env, self), b = members_of(env, other);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (!ns_object_is_equal(env, a[i], b[i])) return false;
  return true;
}
// Starts from the count and folds in the member hashes in order, wrapping at 32 bits. Two members
// with hashes 5 and 7 give 2 * 31 + 5 = 67, then 67 * 31 + 7 = 2084. Sets equal under isEqual:
// hash alike as long as their equal members do.
uint32_t NSOrderedSet_hash(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> m = members_of(env, self);
  uint32_t h = uint32_t(m.size());
  for (GuestAddr o : m) h = h * 31 + ns_object_hash(env, o);
  return h;
}
// A new NSOrderedSet at +1 with the same members retained, not copied; an immutable receiver is
// not simply returned again.
GuestAddr NSOrderedSet_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return new_of_class(env, objc_class_by_name(env, "NSOrderedSet"), members_of(env, self));
}
GuestAddr NSOrderedSet_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return new_of_class(env, objc_class_by_name(env, "NSMutableOrderedSet"), members_of(env, self));
}
// Takes the NSArray description and exchanges its outer parentheses for the "{(" and ")}" of an
// ordered set.
GuestAddr NSOrderedSet_description(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr array =
      objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), members_of(env, self)));
  std::string text = ns_string_to_utf8(env, objc_send_message(env, array, objc_intern_selector(env, "description")).first);
  // The view only narrows text, which must stay alive until the result is built. The loops below
  // strip whole runs of parentheses at the ends, so "(a)" becomes "a" and then "{(a)}".
  std::string_view t = text;
  while (!t.empty() && t.front() == '(') t.remove_prefix(1);
  while (!t.empty() && t.back() == ')') t.remove_suffix(1);
  return objc_autorelease(env, ns_string_from_utf8(env, "{(" + std::string(t) + ")}"));
}
// The members are moved out before any release, so guest code run by a member's dealloc no longer
// finds them here. The object itself is freed last, as the earlier steps still use its address.
void NSOrderedSet_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> m;
  if (NsOrderedSetState* s = ordered_set_state_of(env, self)) m = std::move(s->members);
  ns_fast_enumeration_forget(env, self);
  for (GuestAddr o : m) objc_release(env, o);
  objc_free_object(env, self);
}

// ---- mutation ----

void NSMutableOrderedSet_addObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  // Appends by inserting at the current count; an object equal to a member is not moved to the
  // end.
  insert(env, self, obj, count_of(env, self));
}
// Repeats in the array, and objects already present, are skipped one by one, which is why the
// count is read anew for each insert.
void NSMutableOrderedSet_addObjectsFromArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  for (GuestAddr o : ns_array_to_vec(env, array)) insert(env, self, o, count_of(env, self));
}
void NSMutableOrderedSet_insertObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t i) {
  insert(env, self, obj, i);
}
// Removes the member equal to obj, which may be a different object; nothing happens when there is
// none.
void NSMutableOrderedSet_removeObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  if (std::optional<uint32_t> i = index_of(env, self, obj)) remove_at(env, self, *i);
}
void NSMutableOrderedSet_removeObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  remove_at(env, self, i);
}
// The position is looked up again for every object, since each removal shifts the members behind
// it.
void NSMutableOrderedSet_removeObjectsInArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  for (GuestAddr o : ns_array_to_vec(env, array))
    if (std::optional<uint32_t> i = index_of(env, self, o)) remove_at(env, self, *i);
}
// Empties members and index together, then releases. The mutation count goes up even if the set
// was already empty.
void NSMutableOrderedSet_removeAllObjects(Environment& env, GuestAddr self, GuestAddr) {
  NsOrderedSetState* s = ordered_set_state_of(env, self);
  if (!s) return;
  // The old members are held aside so their releases can wait until the set is consistently empty.
  std::vector<GuestAddr> old = std::move(s->members);
  s->members.clear();
  s->index.clear();
  s->mutations++;
  for (GuestAddr o : old) objc_release(env, o);
}
void NSMutableOrderedSet_replaceObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i, GuestAddr obj) {
  replace_at(env, self, "replaceObjectAtIndex:withObject:", i, obj);
}
// Replaces below the count and appends at it. With three members, indexes 0 to 2 replace, 3
// appends and 4 raises.
void NSMutableOrderedSet_setObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t i) {
  uint32_t n = count_of(env, self);
  if (i == n) return insert(env, self, obj, i);
  if (i > n) raise_range(env, "setObject:atIndex:", i, n);
  replace_at(env, self, "setObject:atIndex:", i, obj);
}
// Swaps two members without touching retain counts, since both remain in the set. Equal indexes
// are allowed and still count as a mutation.
void NSMutableOrderedSet_exchange(Environment& env, GuestAddr self, GuestAddr, uint32_t i, uint32_t j) {
  NsOrderedSetState* s = ordered_set_state_of(env, self);
  uint32_t n = s ? uint32_t(s->members.size()) : 0;
  // If either index is out of range the larger one certainly is, so that is the one reported.
  if (i >= n || j >= n) raise_range(env, "exchangeObjectAtIndex:withObjectAtIndex:", std::max(i, j), n);
  std::swap(s->members[i], s->members[j]);
  // Both hashes are read before either is written, because the first rehash overwrites the hash at
  // i.
  const uint32_t hi = s->index.hash_at(i), hj = s->index.hash_at(j);
  s->index.rehash(i, hj);
  s->index.rehash(j, hi);
  s->mutations++;
}

// Goes through the objectAtIndex: message, so a guest override of it also governs subscripting.
GuestAddr NSOrderedSet_objectAtIndexedSubscript(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  return objc_send_named(env, self, "objectAtIndex:", {index});
}


// ---- the rest of the members ----

GuestAddr plain_array_of(Environment& env, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
// The members as an NSArray, for the members whose answers are the array's for the same order.
GuestAddr members_array(Environment& env, GuestAddr self) { return plain_array_of(env, members_of(env, self)); }
// Sends the selector to a temporary array of the members and returns the raw result word, which
// callers take as an object, an index or nothing. Positions in the array are the set's own, so
// indexes need no translation. A block may change the set meanwhile, as the array is separate.
GuestAddr via_array(Environment& env, GuestAddr self, std::string_view selector, std::initializer_list<uint32_t> args) {
  return objc_send_named(env, members_array(env, self), selector, args);
}

// count words of a guest C array of objects; a nil among them raises as the platform does.
std::vector<GuestAddr> read_objects(Environment& env, GuestAddr p, uint32_t count, std::string_view method) {
  // Objects are 4-byte guest pointers copied out in one go, so callers work on a host list and any
  // nil raises before they change the set.
  std::vector<GuestAddr> ids(count);
  // A zero count never touches the pointer, so it may then be nil. The byte length is 64-bit: a
  // count of 0x40000000 would wrap to 0 in 32 bits and pass the memory check.
  if (count) std::memcpy(ids.data(), env_memory(env).check(p, uint64_t(count) * 4), size_t(count) * 4);
  for (size_t i = 0; i < ids.size(); i++)
    if (!ids[i])
      objc_raise_exception(env, "NSInvalidArgumentException",
                           std::string(method) + ": attempt to insert nil object from objects[" + std::to_string(i) + "]");
  return ids;
}

// The members in [location, location + length), after the NSRangeException of a range past the end.
std::vector<GuestAddr> in_range(Environment& env, std::vector<GuestAddr> items, uint32_t location, uint32_t length,
                                std::string_view method) {
  // Added in 64 bits, since location 0xFFFFFFFF with length 2 would wrap to 1 and look valid. A
  // range may end exactly at the size, and an empty range may start there.
  if (uint64_t(location) + length > items.size())
    objc_raise_exception(env, "NSRangeException",
                         std::string(method) + ": range {" + std::to_string(location) + ", " + std::to_string(length) +
                             "} extends beyond bounds [0 .. " + std::to_string(int64_t(items.size()) - 1) + "]");
  return {items.begin() + location, items.begin() + location + length};
}

// The receiver with the items (copies of them with copy_items, each sent copy) as its members.
GuestAddr init_with(Environment& env, GuestAddr self, const std::vector<GuestAddr>& items, bool copy_items) {
  // Without copying, the items go straight to replace_contents, which drops nil and repeats.
  if (!copy_items) return replace_contents(env, self, items);
  std::vector<GuestAddr> copies;
  // Each copy arrives at +1; a nil item keeps a zero, which replace_contents skips.
  for (GuestAddr o : items) copies.push_back(o ? objc_send_named(env, o, "copy") : 0);
  replace_contents(env, self, copies);
  // replace_contents took its own retains, so the +1 of each copy is given back here. A copy left
  // out as a repeat loses its last reference from this function in this step.
  for (GuestAddr c : copies)
    if (c) objc_release(env, c);
  return self;
}
// The allocation happens inside this function, so callers that check a range or read objects in
// the argument list raise before an instance exists.
GuestAddr made_with(Environment& env, GuestAddr receiver, const std::vector<GuestAddr>& items, bool copy_items) {
  return objc_autorelease(env, init_with(env, objc_alloc_instance(env, ns_receiver_class(env, receiver)), items, copy_items));
}
// Covers nil before ns_set_to_vec is called, for all the set arguments below.
std::vector<GuestAddr> set_members(Environment& env, GuestAddr set) {
  return set ? ns_set_to_vec(env, set) : std::vector<GuestAddr>{};
}

// The range applies to the source array before repeats are dropped, so the result may have fewer
// than len members.
GuestAddr NSOrderedSet_class_withArrayRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, uint32_t loc,
                                           uint32_t len, bool copy) {
  return made_with(env, self, in_range(env, ns_array_to_vec(env, array), loc, len, "+[NSOrderedSet orderedSetWithArray:range:copyItems:]"), copy);
}
// Takes its range from a copy of the other set's members; nil counts as an empty list, for which
// only the range {0, 0} is accepted.
GuestAddr NSOrderedSet_class_withOrderedSetRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr other,
                                                uint32_t loc, uint32_t len, bool copy) {
  return made_with(env, self, in_range(env, members_of(env, other), loc, len, "+[NSOrderedSet orderedSetWithOrderedSet:range:copyItems:]"), copy);
}
GuestAddr NSOrderedSet_class_withSetCopyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr set, bool copy) {
  return made_with(env, self, set_members(env, set), copy);
}
GuestAddr NSOrderedSet_class_withObjectsCount(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects,
                                             uint32_t count) {
  return made_with(env, self, read_objects(env, objects, count, "+[NSOrderedSet orderedSetWithObjects:count:]"), false);
}
// With copy set, each item is sent copy before repeats are looked for, so equality is judged on
// the copies.
GuestAddr NSOrderedSet_initWithArrayCopyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, bool copy) {
  return init_with(env, self, ns_array_to_vec(env, array), copy);
}
GuestAddr NSOrderedSet_initWithArrayRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, uint32_t loc,
                                         uint32_t len, bool copy) {
  return init_with(env, self, in_range(env, ns_array_to_vec(env, array), loc, len, "-[NSOrderedSet initWithArray:range:copyItems:]"), copy);
}
GuestAddr NSOrderedSet_initWithOrderedSetCopyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr other,
                                                  bool copy) {
  return init_with(env, self, members_of(env, other), copy);
}
GuestAddr NSOrderedSet_initWithOrderedSetRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr other,
                                              uint32_t loc, uint32_t len, bool copy) {
  return init_with(env, self, in_range(env, members_of(env, other), loc, len, "-[NSOrderedSet initWithOrderedSet:range:copyItems:]"), copy);
}
GuestAddr NSOrderedSet_initWithSetCopyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr set, bool copy) {
  return init_with(env, self, set_members(env, set), copy);
}
// The objects are read and checked for nil before the receiver's contents are touched.
GuestAddr NSOrderedSet_initWithObjectsCount(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects,
                                           uint32_t count) {
  return replace_contents(env, self, read_objects(env, objects, count, "-[NSOrderedSet initWithObjects:count:]"));
}

// Keyed coding writes each member under "NS.object.<i>"; reading also takes a members array.
std::string member_key(size_t i) { return "NS.object." + std::to_string(i); }
// No count is written: initWithCoder: reads keys from 0 until one is missing, so the numbering
// must have no gaps. An empty set writes nothing.
void NSOrderedSet_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  std::vector<GuestAddr> m = members_of(env, self);
  for (size_t i = 0; i < m.size(); i++)
    objc_send_named(env, coder, "encodeObject:forKey:", {m[i], ns_string_new_autoreleased(env, member_key(i))});
}
GuestAddr NSOrderedSet_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  std::vector<GuestAddr> m;
  // Reads "NS.object.0", "NS.object.1" and so on, and ends at the first key the coder does not
  // contain.
  for (size_t i = 0;; i++) {
    GuestAddr key = ns_string_new_autoreleased(env, member_key(i));
    // A BOOL fills only the low byte of the returned word, so the other bits are masked off.
    if (!(objc_send_named(env, coder, "containsValueForKey:", {key}) & 0xff)) break;
    // The length is decided by the archive, so the size is checked before each member is added.
    ns_check_array_count(env, uint64_t(i) + 1, "-[NSOrderedSet initWithCoder:]");
    m.push_back(objc_send_named(env, coder, "decodeObjectForKey:", {key}));
  }
  // Reached when no numbered key was found, which covers archives holding a members array as well
  // as those of an empty set.
  if (m.empty()) m = ns_coder_decode_members(env, coder);
  return replace_contents(env, self, m);
}

// The locale is ignored, and the message send lets an overridden description answer.
GuestAddr NSOrderedSet_descriptionWithLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return objc_send_named(env, self, "description");
}
// Keeps the array's text, indentation included, and changes only the first opening and the last
// closing parenthesis.
GuestAddr NSOrderedSet_descriptionWithLocaleIndent(Environment& env, GuestAddr self, GuestAddr, GuestAddr locale,
                                                  uint32_t level) {
  std::string text = ns_string_to_utf8(env, via_array(env, self, "descriptionWithLocale:indent:", {locale, level}));
  size_t open = text.find('('), close = text.rfind(')');
  if (open != std::string::npos && close != std::string::npos && close > open) {
    // The closing one goes first: replacing the opening one adds a character and would make the
    // stored close position wrong. "(a)" becomes "(a)}" and then "{(a)}". Text without such a pair
    // is returned unchanged.
    text.replace(close, 1, ")}");
    text.replace(open, 1, "{(");
  }
  return ns_string_new_autoreleased(env, text);
}

// The array's answers over the members in order: enumeration, searches, sorted copies, getObjects.
void NSOrderedSet_enumerateWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options, GuestAddr block) {
  via_array(env, self, "enumerateObjectsWithOptions:usingBlock:", {options, block});
}
void NSOrderedSet_enumerateAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes, uint32_t options,
                                     GuestAddr block) {
  via_array(env, self, "enumerateObjectsAtIndexes:options:usingBlock:", {indexes, options, block});
}
void NSOrderedSet_getObjectsRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t loc,
                                  uint32_t len) {
  via_array(env, self, "getObjects:range:", {buffer, loc, len});
}
// The range and the answer are positions in the temporary array and so in the set too. The search
// relies on that part already being sorted by the comparator.
uint32_t NSOrderedSet_indexInSortedRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t loc,
                                         uint32_t len, uint32_t options, GuestAddr block) {
  return via_array(env, self, "indexOfObject:inSortedRange:options:usingComparator:", {obj, loc, len, options, block});
}
uint32_t NSOrderedSet_indexPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  return via_array(env, self, "indexOfObjectPassingTest:", {block});
}
uint32_t NSOrderedSet_indexWithOptionsPassingTest(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                                  GuestAddr block) {
  return via_array(env, self, "indexOfObjectWithOptions:passingTest:", {options, block});
}
uint32_t NSOrderedSet_indexAtIndexesPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes,
                                                uint32_t options, GuestAddr block) {
  return via_array(env, self, "indexOfObjectAtIndexes:options:passingTest:", {indexes, options, block});
}
GuestAddr NSOrderedSet_indexesPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  return via_array(env, self, "indexesOfObjectsPassingTest:", {block});
}
GuestAddr NSOrderedSet_indexesWithOptionsPassingTest(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                                     GuestAddr block) {
  return via_array(env, self, "indexesOfObjectsWithOptions:passingTest:", {options, block});
}
GuestAddr NSOrderedSet_indexesAtIndexesPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes,
                                                   uint32_t options, GuestAddr block) {
  return via_array(env, self, "indexesOfObjectsAtIndexes:options:passingTest:", {indexes, options, block});
}
// Returns a sorted array and leaves the receiver's order alone; sortUsingComparator: is the one
// that reorders the set.
GuestAddr NSOrderedSet_sortedArrayUsingComparator(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  return via_array(env, self, "sortedArrayUsingComparator:", {block});
}
GuestAddr NSOrderedSet_sortedArrayWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                              GuestAddr block) {
  return via_array(env, self, "sortedArrayWithOptions:usingComparator:", {options, block});
}

// Membership in another collection is its own containsObject: answer (an NSSet or an ordered set).
bool holds(Environment& env, GuestAddr collection, GuestAddr obj) {
  // A nil collection holds nothing. Using the message lets one function serve both the NSSet and
  // the ordered set selectors, and the mask keeps only the BOOL byte.
  return collection && (objc_send_named(env, collection, "containsObject:", {obj}) & 0xff) != 0;
}
// Stops at the first shared member; false for nil and for an empty receiver.
bool NSOrderedSet_intersects(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  for (GuestAddr o : members_of(env, self))
    if (holds(env, other, o)) return true;
  return false;
}
// An empty receiver is a subset of anything, nil included, while a receiver with members is never
// a subset of nil.
bool NSOrderedSet_isSubset(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  for (GuestAddr o : members_of(env, self))
    if (!holds(env, other, o)) return false;
  return true;
}

// ---- the rest of the mutation ----

// Keeps the members for which keep(member) is true, in order.
template <typename Keep>
void keep_members(Environment& env, GuestAddr self, Keep keep) {
  // The decisions are made over a copy and applied in one replacement, so keep sees an unaltered
  // set unless guest code changes it, and any such change is overwritten at the end. The mutation
  // count goes up once, even if all members stay.
  std::vector<GuestAddr> kept;
  for (GuestAddr o : members_of(env, self))
    if (keep(o)) kept.push_back(o);
  replace_contents(env, self, kept);
}
// All the objects are read first, so a nil among them raises before the first insert.
void NSMutableOrderedSet_addObjectsCount(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects, uint32_t count) {
  for (GuestAddr o : read_objects(env, objects, count, "-[NSMutableOrderedSet addObjects:count:]"))
    insert(env, self, o, count_of(env, self));
}
// Each member is passed to the predicate's evaluateWithObject:, and those it answers NO for are
// released.
void NSMutableOrderedSet_filterUsingPredicate(Environment& env, GuestAddr self, GuestAddr, GuestAddr predicate) {
  keep_members(env, self, [&](GuestAddr o) {
    return (objc_send_named(env, predicate, "evaluateWithObject:", {o}) & 0xff) != 0;
  });
}
// Members keep the receiver's order, not the other collection's; nil empties the receiver.
void NSMutableOrderedSet_intersect(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  keep_members(env, self, [&](GuestAddr o) { return holds(env, other, o); });
}
// Nil removes nothing. Passing the receiver itself empties it, because it is changed only after
// every member has been asked about.
void NSMutableOrderedSet_minus(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  keep_members(env, self, [&](GuestAddr o) { return !holds(env, other, o); });
}
// New members go to the end in the other set's order. The list is a copy, so passing the receiver
// itself is harmless and adds nothing.
void NSMutableOrderedSet_unionOrderedSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  for (GuestAddr o : members_of(env, other)) insert(env, self, o, count_of(env, self));
}
void NSMutableOrderedSet_unionSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  for (GuestAddr o : set_members(env, set)) insert(env, self, o, count_of(env, self));
}

// The indexes of an index set, each below limit (else the NSRangeException of the first past it).
std::vector<uint32_t> indexes_below(Environment& env, GuestAddr indexes, uint32_t limit, std::string_view method) {
  // Runs are inclusive and ascending, so checking the end of the last run covers all indexes. Runs
  // 1 to 2 and 5 to 5 give {1, 2, 5} under a limit of 6, and raise for 5 under a limit of 5.
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  if (!runs.empty() && runs.runs().back().last >= limit) raise_range(env, method, runs.runs().back().last, limit);
  std::vector<uint32_t> out;
  for (const IndexRun& r : runs.runs())
    for (uint64_t i = r.first; i <= r.last; i++) out.push_back(uint32_t(i));
  return out;
}
// The indexes refer to the set as it is before the call, and all are checked before anything is
// removed.
void NSMutableOrderedSet_removeObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes) {
  std::vector<uint32_t> at = indexes_below(env, indexes, count_of(env, self), "removeObjectsAtIndexes:");
  // Goes from the highest index down, so a removal never shifts one still to come: {1, 3} on [a,
  // b, c, d] removes d, then b, leaving [a, c]. The count is tested each time because a release
  // may run guest code that shrinks the set.
  for (auto it = at.rbegin(); it != at.rend(); ++it)
    if (*it < count_of(env, self)) remove_at(env, self, *it);
}
void NSMutableOrderedSet_removeObjectsInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  // Called only for the exception it raises on a bad range; the returned members are not needed.
  // Once it passes, loc + len cannot wrap.
  in_range(env, members_of(env, self), loc, len, "-[NSMutableOrderedSet removeObjectsInRange:]");
  // Removes from the back so earlier positions stay valid. The counter is one above the position,
  // which lets it stop at loc 0 without going below zero: loc 1 and len 2 remove position 2, then
  // 1.
  for (uint32_t i = loc + len; i > loc; i--)
    if (i - 1 < count_of(env, self)) remove_at(env, self, i - 1);
}
void NSMutableOrderedSet_insertObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects,
                                                GuestAddr indexes) {
  std::vector<GuestAddr> ids = ns_array_to_vec(env, objects);
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  // The counts must match before the first insert, as each index takes one object.
  if (runs.count() != ids.size())
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSMutableOrderedSet insertObjects:atIndexes:]: count of array (" + std::to_string(ids.size()) +
                             ") differs from count of index set (" + std::to_string(runs.count()) + ")");
  // Inserting in ascending order makes each index a position in the growing set: x and y at {0, 2}
  // in [a, b] give [x, a, b], then [x, a, y, b]. That is why indexes are checked one by one in
  // insert: {2, 3} is valid for two members, but 3 only after the first insert.
  size_t k = 0;
  for (const IndexRun& r : runs.runs())
    for (uint64_t i = r.first; i <= r.last; i++) insert(env, self, ids[k++], uint32_t(i));
}
void NSMutableOrderedSet_replaceObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes,
                                                 GuestAddr objects) {
  std::vector<GuestAddr> ids = ns_array_to_vec(env, objects);
  // Indexes and counts are both checked before the first replacement.
  std::vector<uint32_t> at = indexes_below(env, indexes, count_of(env, self), "replaceObjectsAtIndexes:withObjects:");
  if (at.size() != ids.size())
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSMutableOrderedSet replaceObjectsAtIndexes:withObjects:]: count of array (" +
                             std::to_string(ids.size()) + ") differs from count of index set (" +
                             std::to_string(at.size()) + ")");
  // Replacing never changes the number of members, so the indexes can be worked through in
  // ascending order.
  for (size_t k = 0; k < at.size(); k++) replace_at(env, self, "replaceObjectsAtIndexes:withObjects:", at[k], ids[k]);
}
// The range's members give way to the objects, in their order, those already elsewhere left out.
void NSMutableOrderedSet_replaceObjectsInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len,
                                               GuestAddr objects, uint32_t count) {
  std::vector<GuestAddr> ids = read_objects(env, objects, count, "-[NSMutableOrderedSet replaceObjectsInRange:withObjects:count:]");
  std::vector<GuestAddr> m = members_of(env, self);
  // Only the range check is wanted here; it must pass before the iterator arithmetic below.
  in_range(env, m, loc, len, "-[NSMutableOrderedSet replaceObjectsInRange:withObjects:count:]");
  // The list is joined as head, new objects, tail, and replace_contents keeps the first of equal
  // entries. Replacing {1, 1} in [a, b, c, d] with d and x joins to [a, d, x, c, d] and ends as
  // [a, d, x, c]: an object from the tail moves forward, while one from the head stays put.
  std::vector<GuestAddr> out(m.begin(), m.begin() + loc);
  out.insert(out.end(), ids.begin(), ids.end());
  out.insert(out.end(), m.begin() + loc + len, m.end());
  replace_contents(env, self, out);
}
// The target index counts positions among the members that are not moved. Moving {0, 1} to 2 in
// [a, b, c, d, e] leaves [c, d, e] and gives [c, d, a, b, e].
void NSMutableOrderedSet_moveObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes,
                                              uint32_t to) {
  std::vector<GuestAddr> m = members_of(env, self);
  std::vector<uint32_t> at = indexes_below(env, indexes, uint32_t(m.size()), "moveObjectsAtIndexes:toIndex:");
  std::vector<GuestAddr> moved, rest;
  size_t k = 0;
  for (size_t i = 0; i < m.size(); i++) {
    // The indexes are ascending, so a single cursor k splits the members in one pass and both
    // lists keep their order.
    if (k < at.size() && at[k] == i) {
      moved.push_back(m[i]);
      k++;
    } else {
      rest.push_back(m[i]);
    }
  }
  // A target equal to the number of remaining members is allowed and appends.
  if (to > rest.size()) raise_range(env, "moveObjectsAtIndexes:toIndex:", to, uint32_t(rest.size()));
  rest.insert(rest.begin() + to, moved.begin(), moved.end());
  replace_contents(env, self, rest);
}

// Sorting runs the array's sort over the members, then takes its order.
void sort_members(Environment& env, GuestAddr self, uint32_t loc, uint32_t len, std::string_view selector,
                  std::initializer_list<uint32_t> args, std::string_view method) {
  // The whole list and the part to sort are both copied, so a comparator that changes the set
  // cannot disturb the sort; the result is then written over whatever it did.
  std::vector<GuestAddr> m = members_of(env, self);
  std::vector<GuestAddr> part = in_range(env, m, loc, len, method);
  GuestAddr sorted = objc_send_named(env, plain_array_of(env, part), selector, args);
  std::vector<GuestAddr> order = ns_array_to_vec(env, sorted);
  // A result of another length would overrun the range or leave repeats in it, so the set is left
  // unchanged.
  if (order.size() != part.size()) return;
  // Only the range is overwritten: sorting {1, 2} of [d, c, b, a] turns the part [c, b] into [b,
  // c] and gives [d, b, c, a]. The replacement below then rebuilds the index for the new order.
  std::copy(order.begin(), order.end(), m.begin() + loc);
  replace_contents(env, self, m);
}
// Sorts everything by passing 0 and the current count, a range that cannot fail the check.
void NSMutableOrderedSet_sortUsingComparator(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  sort_members(env, self, 0, count_of(env, self), "sortedArrayUsingComparator:", {block},
               "-[NSMutableOrderedSet sortUsingComparator:]");
}
void NSMutableOrderedSet_sortWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options, GuestAddr block) {
  sort_members(env, self, 0, count_of(env, self), "sortedArrayWithOptions:usingComparator:", {options, block},
               "-[NSMutableOrderedSet sortWithOptions:usingComparator:]");
}
// The one sort whose range comes from the guest, so it can raise NSRangeException; members outside
// the range keep their places.
void NSMutableOrderedSet_sortRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len,
                                   uint32_t options, GuestAddr block) {
  sort_members(env, self, loc, len, "sortedArrayWithOptions:usingComparator:", {options, block},
               "-[NSMutableOrderedSet sortRange:options:usingComparator:]");
}
void NSMutableOrderedSet_sortUsingDescriptors(Environment& env, GuestAddr self, GuestAddr, GuestAddr descriptors) {
  sort_members(env, self, 0, count_of(env, self), "sortedArrayUsingDescriptors:", {descriptors},
               "-[NSMutableOrderedSet sortUsingDescriptors:]");
}

// These are inherited by NSMutableOrderedSet, and each takes the class to make from its receiver.
constexpr HostMethod kOrderedSetClassMethods[] = {
    {"orderedSet", host_fn<&NSOrderedSet_class_orderedSet>},
    {"orderedSetWithObject:", host_fn<&NSOrderedSet_class_withObject>},
    {"orderedSetWithArray:", host_fn<&NSOrderedSet_class_withArray>},
    {"orderedSetWithSet:", host_fn<&NSOrderedSet_class_withSet>},
    {"orderedSetWithOrderedSet:", host_fn<&NSOrderedSet_class_withOrderedSet>},
    {"orderedSetWithObjects:", host_fn<&NSOrderedSet_class_withObjects>},
    {"orderedSetWithArray:range:copyItems:", host_fn<&NSOrderedSet_class_withArrayRange>},
    {"orderedSetWithOrderedSet:range:copyItems:", host_fn<&NSOrderedSet_class_withOrderedSetRange>},
    {"orderedSetWithSet:copyItems:", host_fn<&NSOrderedSet_class_withSetCopyItems>},
    {"orderedSetWithObjects:count:", host_fn<&NSOrderedSet_class_withObjectsCount>},
};
// The three entries marked leaf only read the host state: their functions send no messages and
// raise nothing. objectAtIndex: can raise and indexOfObject: can run guest comparisons, so neither
// has the mark. A function that starts to do either must lose it.
constexpr HostMethod kOrderedSetMethods[] = {
    {"init", host_fn<&NSOrderedSet_init>},
    {"initWithObject:", host_fn<&NSOrderedSet_initWithObject>},
    {"initWithArray:", host_fn<&NSOrderedSet_initWithArray>},
    {"initWithSet:", host_fn<&NSOrderedSet_initWithSet>},
    {"initWithOrderedSet:", host_fn<&NSOrderedSet_initWithOrderedSet>},
    {"initWithObjects:", host_fn<&NSOrderedSet_initWithObjects>},
    {"count", host_fn<&NSOrderedSet_count>, HostCallKind::leaf},
    {"objectAtIndex:", host_fn<&NSOrderedSet_objectAtIndex>},
    {"indexOfObject:", host_fn<&NSOrderedSet_indexOfObject>},
    {"containsObject:", host_fn<&NSOrderedSet_containsObject>},
    {"firstObject", host_fn<&NSOrderedSet_firstObject>, HostCallKind::leaf},
    {"lastObject", host_fn<&NSOrderedSet_lastObject>, HostCallKind::leaf},
    {"array", host_fn<&NSOrderedSet_array>},
    {"set", host_fn<&NSOrderedSet_set>},
    {"objectsAtIndexes:", host_fn<&NSOrderedSet_objectsAtIndexes>},
    {"objectEnumerator", host_fn<&NSOrderedSet_objectEnumerator>},
    {"reverseObjectEnumerator", host_fn<&NSOrderedSet_reverseObjectEnumerator>},
    {"reversedOrderedSet", host_fn<&NSOrderedSet_reversedOrderedSet>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&NSOrderedSet_countByEnumerating>},
    {"enumerateObjectsUsingBlock:", host_fn<&NSOrderedSet_enumerateObjectsUsingBlock>},
    {"isEqual:", host_fn<&NSOrderedSet_isEqual>},
    {"isEqualToOrderedSet:", host_fn<&NSOrderedSet_isEqual>},
    {"hash", host_fn<&NSOrderedSet_hash>},
    {"copyWithZone:", host_fn<&NSOrderedSet_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSOrderedSet_mutableCopyWithZone>},
    {"description", host_fn<&NSOrderedSet_description>},
    {"dealloc", host_fn<&NSOrderedSet_dealloc>},
    {"objectAtIndexedSubscript:", host_fn<&NSOrderedSet_objectAtIndexedSubscript>},
    {"initWithArray:copyItems:", host_fn<&NSOrderedSet_initWithArrayCopyItems>},
    {"initWithArray:range:copyItems:", host_fn<&NSOrderedSet_initWithArrayRange>},
    {"initWithOrderedSet:copyItems:", host_fn<&NSOrderedSet_initWithOrderedSetCopyItems>},
    {"initWithOrderedSet:range:copyItems:", host_fn<&NSOrderedSet_initWithOrderedSetRange>},
    {"initWithSet:copyItems:", host_fn<&NSOrderedSet_initWithSetCopyItems>},
    {"initWithObjects:count:", host_fn<&NSOrderedSet_initWithObjectsCount>},
    {"encodeWithCoder:", host_fn<&NSOrderedSet_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSOrderedSet_initWithCoder>},
    {"descriptionWithLocale:", host_fn<&NSOrderedSet_descriptionWithLocale>},
    {"descriptionWithLocale:indent:", host_fn<&NSOrderedSet_descriptionWithLocaleIndent>},
    {"enumerateObjectsWithOptions:usingBlock:", host_fn<&NSOrderedSet_enumerateWithOptions>},
    {"enumerateObjectsAtIndexes:options:usingBlock:", host_fn<&NSOrderedSet_enumerateAtIndexes>},
    {"getObjects:range:", host_fn<&NSOrderedSet_getObjectsRange>},
    {"indexOfObject:inSortedRange:options:usingComparator:", host_fn<&NSOrderedSet_indexInSortedRange>},
    {"indexOfObjectPassingTest:", host_fn<&NSOrderedSet_indexPassingTest>},
    {"indexOfObjectWithOptions:passingTest:", host_fn<&NSOrderedSet_indexWithOptionsPassingTest>},
    {"indexOfObjectAtIndexes:options:passingTest:", host_fn<&NSOrderedSet_indexAtIndexesPassingTest>},
    {"indexesOfObjectsPassingTest:", host_fn<&NSOrderedSet_indexesPassingTest>},
    {"indexesOfObjectsWithOptions:passingTest:", host_fn<&NSOrderedSet_indexesWithOptionsPassingTest>},
    {"indexesOfObjectsAtIndexes:options:passingTest:", host_fn<&NSOrderedSet_indexesAtIndexesPassingTest>},
    {"sortedArrayUsingComparator:", host_fn<&NSOrderedSet_sortedArrayUsingComparator>},
    {"sortedArrayWithOptions:usingComparator:", host_fn<&NSOrderedSet_sortedArrayWithOptions>},
    {"intersectsOrderedSet:", host_fn<&NSOrderedSet_intersects>},
    {"intersectsSet:", host_fn<&NSOrderedSet_intersects>},
    {"isSubsetOfOrderedSet:", host_fn<&NSOrderedSet_isSubset>},
    {"isSubsetOfSet:", host_fn<&NSOrderedSet_isSubset>},
};
// Only the constructor that is new to the mutable class; the others come from its superclass.
constexpr HostMethod kMutableClassMethods[] = {
    {"orderedSetWithCapacity:", host_fn<&NSMutableOrderedSet_class_orderedSetWithCapacity>},
};
// Mutators are listed here alone, so an immutable set does not respond to them. The set and
// ordered set forms of intersect and minus share a function, while the unions differ because they
// list the other collection's members.
constexpr HostMethod kOrderedSetMutableMethods[] = {
    {"initWithCapacity:", host_fn<&NSMutableOrderedSet_initWithCapacity>},
    {"addObject:", host_fn<&NSMutableOrderedSet_addObject>},
    {"addObjectsFromArray:", host_fn<&NSMutableOrderedSet_addObjectsFromArray>},
    {"insertObject:atIndex:", host_fn<&NSMutableOrderedSet_insertObjectAtIndex>},
    {"removeObject:", host_fn<&NSMutableOrderedSet_removeObject>},
    {"removeObjectAtIndex:", host_fn<&NSMutableOrderedSet_removeObjectAtIndex>},
    {"removeObjectsInArray:", host_fn<&NSMutableOrderedSet_removeObjectsInArray>},
    {"removeAllObjects", host_fn<&NSMutableOrderedSet_removeAllObjects>},
    {"replaceObjectAtIndex:withObject:", host_fn<&NSMutableOrderedSet_replaceObjectAtIndex>},
    {"setObject:atIndex:", host_fn<&NSMutableOrderedSet_setObjectAtIndex>},
    {"exchangeObjectAtIndex:withObjectAtIndex:", host_fn<&NSMutableOrderedSet_exchange>},
    {"addObjects:count:", host_fn<&NSMutableOrderedSet_addObjectsCount>},
    {"filterUsingPredicate:", host_fn<&NSMutableOrderedSet_filterUsingPredicate>},
    {"insertObjects:atIndexes:", host_fn<&NSMutableOrderedSet_insertObjectsAtIndexes>},
    {"intersectOrderedSet:", host_fn<&NSMutableOrderedSet_intersect>},
    {"intersectSet:", host_fn<&NSMutableOrderedSet_intersect>},
    {"minusOrderedSet:", host_fn<&NSMutableOrderedSet_minus>},
    {"minusSet:", host_fn<&NSMutableOrderedSet_minus>},
    {"unionOrderedSet:", host_fn<&NSMutableOrderedSet_unionOrderedSet>},
    {"unionSet:", host_fn<&NSMutableOrderedSet_unionSet>},
    {"moveObjectsAtIndexes:toIndex:", host_fn<&NSMutableOrderedSet_moveObjectsAtIndexes>},
    {"removeObjectsAtIndexes:", host_fn<&NSMutableOrderedSet_removeObjectsAtIndexes>},
    {"removeObjectsInRange:", host_fn<&NSMutableOrderedSet_removeObjectsInRange>},
    {"replaceObjectsAtIndexes:withObjects:", host_fn<&NSMutableOrderedSet_replaceObjectsAtIndexes>},
    {"replaceObjectsInRange:withObjects:count:", host_fn<&NSMutableOrderedSet_replaceObjectsInRange>},
    {"sortUsingComparator:", host_fn<&NSMutableOrderedSet_sortUsingComparator>},
    {"sortWithOptions:usingComparator:", host_fn<&NSMutableOrderedSet_sortWithOptions>},
    {"sortRange:options:usingComparator:", host_fn<&NSMutableOrderedSet_sortRange>},
    {"sortUsingDescriptors:", host_fn<&NSMutableOrderedSet_sortUsingDescriptors>},
};
// The last field names the superclass, through which the mutable class gets all the reading
// methods, the other initialisers and dealloc.
constexpr HostClassDescriptor kOrderedSetClasses[] = {
    {"NSOrderedSet", kOrderedSetClassMethods, kOrderedSetMethods, "NSObject"},
    {"NSMutableOrderedSet", kMutableClassMethods, kOrderedSetMutableMethods, "NSOrderedSet"},
};

}  // namespace

// Lets other host code set the contents under the same rules as the initialisers: nil and repeats
// dropped, members retained, the old ones released.
GuestAddr ns_ordered_set_reset(Environment& env, GuestAddr obj, std::span<const GuestAddr> ids) {
  return replace_contents(env, obj, ids);
}
// Hands other host code a copy without retains, empty for nil or an object that is not an ordered
// set.
std::vector<GuestAddr> ns_ordered_set_members(Environment& env, GuestAddr obj) { return members_of(env, obj); }

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const HostClassDescriptor> foundation_ordered_set_classes() { return kOrderedSetClasses; }

}  // namespace vh
