/*
 * Gives NSSet, NSMutableSet and NSCountedSet their methods over one host state per object, in
 * which members, counts and a hash index run in parallel by position. A change starts with a probe
 * that yields the hash and the position of an equal member, and the insert that follows uses both,
 * so the set must stay as it was between the two. Readers mostly take a copied member list from
 * ns_set_to_vec, which asks an app subclass's own enumerator when there is one. Since retains,
 * releases and comparisons can reach app code, state is usually fetched again after them and old
 * members are released last. The descriptor table at the end links the three classes by
 * superclass.
 */
#include "runtime/foundation/set.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/descriptions.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The result is null for an object that has no set state, so callers test it before use.
NsSetState* set_state_of(Environment& env, GuestAddr obj) { return objc_host_object_get_nsset(objc_runtime(env), obj); }
// Whether the set is an app subclass that keeps its own members: read through its
// objectEnumerator and member:, not through the host state its superclass gave it.
bool own_members(Environment& env, GuestAddr obj) { return objc_app_class_overrides(env, obj, {"objectEnumerator"}); }
// An object that never received a state gets an empty one here, so callers that write can rely on
// a reference.
NsSetState& ensure_state(Environment& env, GuestAddr obj) {
  if (NsSetState* s = set_state_of(env, obj)) return *s;
  return objc_host_object_insert_nsset(objc_runtime(env), obj, NsSetState{});
}

using Probe = NsHashProbe;
// The lambda lets the probe fetch the state by object instead of holding a pointer to it. In the
// result, pos is empty when no equal member exists, and hash is kept so that an insert can append
// it to the index.
Probe find(Environment& env, GuestAddr set, GuestAddr probe) {
  return ns_hash_probe(env, set, probe, [](Environment& e, GuestAddr o) { return set_state_of(e, o); });
}
// For callers that do not insert and so have no use for the hash. The position holds only until
// the next removal.
std::optional<uint32_t> index_of(Environment& env, GuestAddr set, GuestAddr probe) { return find(env, set, probe).pos; }

// One more occurrence of an equal member, or the object as a new member under the probe's hash.
void add_found(Environment& env, GuestAddr set, GuestAddr obj, const Probe& probe) {
  // An equal member is already stored: only its count rises, and obj is neither retained nor
  // stored. Adding a twice leaves members {a} with counts {2}. The member list has not changed, so
  // mutations stays as it is.
  if (probe.pos) {
    NsSetState& s = ensure_state(env, set);
    if (*probe.pos < s.counts.size()) s.counts[*probe.pos]++;
    return;
  }
  // The sum is taken in 64 bits, and the check comes before the retain, so a refused size leaves
  // the set and the object's reference count as they were.
  ns_check_hashed_size(env, ensure_state(env, set).members.size() + uint64_t(1), "NSMutableSet");
  objc_retain(env, obj);
  // The state is looked up after the retain, not carried across it.
  NsSetState& s = ensure_state(env, set);
  // These three appends belong together: position i must mean the same member in members, counts
  // and index, or a later probe would point at the wrong object.
  s.members.push_back(obj);
  s.counts.push_back(1);
  s.index.append(probe.hash);
  s.mutations++;
}

// Removes the member at pos entirely.
void remove_at(Environment& env, GuestAddr set, uint32_t pos) {
  // The count plays no part here: a member held three times goes in one call. Later members move
  // down, so removing position 1 from {a, b, c} puts c at 1, and positions found earlier are no
  // longer valid.
  NsSetState* s = set_state_of(env, set);
  if (!s || pos >= s->members.size()) return;
  GuestAddr old = s->members[pos];
  s->members.erase(s->members.begin() + pos);
  s->counts.erase(s->counts.begin() + pos);
  s->index.erase(pos);
  s->mutations++;
  // The release comes last because it may run the member's dealloc, which must find the three
  // parallel lists already in step.
  objc_release(env, old);
}

// This tests the kind of class, so subclasses of NSCountedSet count too. Nothing in the state
// itself tells a counted set from a plain one.
bool is_counted(Environment& env, GuestAddr obj) { return objc_is_kind_of_class_named(env, obj, "NSCountedSet"); }

// Shared by the initialisers, which may run on an object that already has members. Repeats in ids
// go through ns_set_add and raise the count, so a counted set initialised from {a, a} reports 2
// for a, while its number of members is 1.
GuestAddr reset_with_members(Environment& env, GuestAddr set, const std::vector<GuestAddr>& ids) {
  // Only members this state retained are released (an object without state holds none of ours).
  std::vector<GuestAddr> held;
  // The old members are moved out before the new state is put in, since they still have to be
  // released afterwards.
  if (NsSetState* s = set_state_of(env, set)) held = std::move(s->members);
  objc_host_object_insert_nsset(objc_runtime(env), set, NsSetState{});
  for (GuestAddr o : ids) ns_set_add(env, set, o);
  // The old members are released only after the new ones are retained, so an object in both lists
  // survives even if this set was its only owner.
  for (GuestAddr o : held) objc_release(env, o);
  return set;
}

// The class comes from the receiver, so a subclass's convenience constructor makes an instance of
// that subclass. As in reset_with_members, repeats in ids raise counts.
GuestAddr new_autoreleased(Environment& env, GuestAddr receiver, const std::vector<GuestAddr>& ids) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, receiver));
  objc_host_object_insert_nsset(objc_runtime(env), obj, NsSetState{});
  for (GuestAddr o : ids) ns_set_add(env, obj, o);
  return objc_autorelease(env, obj);
}
// A new set of the class with each member once, +1.
GuestAddr new_with_members_once(Environment& env, std::string_view class_name, const std::vector<GuestAddr>& ids) {
  // The class is fixed by name, whatever the class of the set being copied. The caller owns the
  // result.
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, class_name));
  objc_host_object_insert_nsset(objc_runtime(env), obj, NsSetState{});
  for (GuestAddr o : ids) {
    // The probe drops repeats, which an app subclass's enumerator may hand out.
    Probe p = find(env, obj, o);
    if (!p.pos) add_found(env, obj, o, p);
  }
  return obj;
}

// ---- class methods ----

GuestAddr NSSet_class_alloc(Environment& env, GuestAddr self, GuestAddr) {
  // The empty state is attached at allocation, so the object can already be read as an empty set
  // before an initialiser replaces that state.
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  objc_host_object_insert_nsset(objc_runtime(env), obj, NsSetState{});
  return obj;
}
// The zone is ignored.
GuestAddr NSSet_class_allocWithZone(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr) {
  return NSSet_class_alloc(env, self, cmd);
}
GuestAddr NSSet_class_set(Environment& env, GuestAddr self, GuestAddr) { return new_autoreleased(env, self, {}); }
// The capacity is only a hint and is ignored, so a huge value reserves nothing.
GuestAddr NSMutableSet_class_setWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return new_autoreleased(env, self, {});
}
GuestAddr NSSet_class_setWithObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return new_autoreleased(env, self, {obj});
}
GuestAddr NSSet_class_setWithObjects(Environment& env, GuestAddr self, GuestAddr, GuestAddr first, GuestVarArgs rest) {
  return new_autoreleased(env, self, ns_read_nil_terminated(first, rest));
}
GuestAddr NSSet_class_setWithArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  return new_autoreleased(env, self, ns_array_to_vec(env, array));
}
GuestAddr NSSet_class_setWithSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return new_autoreleased(env, self, ns_set_to_vec(env, other));
}

// ---- initialisers ----

GuestAddr NSSet_init(Environment& env, GuestAddr self, GuestAddr) { return reset_with_members(env, self, {}); }
// As in setWithCapacity:, the capacity is ignored, but existing members are still dropped.
GuestAddr NSMutableSet_initWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return reset_with_members(env, self, {});
}
GuestAddr NSSet_initWithArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  return reset_with_members(env, self, ns_array_to_vec(env, array));
}
GuestAddr NSSet_initWithSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return reset_with_members(env, self, ns_set_to_vec(env, other));
}
GuestAddr NSSet_initWithObjects(Environment& env, GuestAddr self, GuestAddr, GuestAddr first, GuestVarArgs rest) {
  return reset_with_members(env, self, ns_read_nil_terminated(first, rest));
}

// count ids from the app's C array (its size checked before anything is sized); a nil among
// them raises, as a set holds no nil.
std::vector<GuestAddr> read_members(Environment& env, GuestAddr p, uint32_t count, std::string_view method) {
  std::vector<GuestAddr> ids(count);
  if (!count) return ids;
  // The byte length is worked out in 64 bits: a count of 0x40000000 gives 0x100000000, where 32
  // bits would wrap to 0 and pass the range check. A count of 0 has returned before this, so its
  // pointer is never looked at.
  const uint8_t* bytes = env_memory(env).check(p, uint64_t(count) * 4);
  std::memcpy(ids.data(), bytes, size_t(count) * 4);
  // The whole list is tested before a set is made or reset, so a nil never leaves one half filled.
  // For {a, b, nil} the message names objects[2].
  for (uint32_t i = 0; i < count; i++)
    if (!ids[i])
      objc_raise_exception(env, "NSInvalidArgumentException",
                           "*** " + std::string(method) + ": attempt to insert nil object from objects[" +
                               std::to_string(i) + "]");
  return ids;
}
GuestAddr NSSet_class_setWithObjects_count(Environment& env, GuestAddr self, GuestAddr, GuestAddr p, uint32_t n) {
  return new_autoreleased(env, self, read_members(env, p, n, "+[NSSet setWithObjects:count:]"));
}
GuestAddr NSSet_initWithObjects_count(Environment& env, GuestAddr self, GuestAddr, GuestAddr p, uint32_t n) {
  return reset_with_members(env, self, read_members(env, p, n, "-[NSSet initWithObjects:count:]"));
}

// ---- reading ----

uint32_t NSSet_count(Environment& env, GuestAddr self, GuestAddr) {
  // Counts distinct members, not occurrences: a counted set given a, a and b answers 2.
  NsSetState* s = set_state_of(env, self);
  return s ? uint32_t(s->members.size()) : 0;
}
// Returns the stored member, which may be a different object from the equal one passed in. The
// state is fetched after the lookup and the position checked against it, in case the comparison
// changed the set.
GuestAddr NSSet_member(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  std::optional<uint32_t> pos = index_of(env, self, obj);
  NsSetState* s = set_state_of(env, self);
  return pos && s && *pos < s->members.size() ? s->members[*pos] : 0;
}
// When an app subclass replaces member:, its answer decides membership, and nil is answered NO
// without asking it. Otherwise the host index decides.
bool NSSet_containsObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  if (objc_app_class_overrides(env, self, {"member:"}))
    return obj && objc_send_message(env, self, objc_intern_selector(env, "member:"), {obj}).first != 0;
  return index_of(env, self, obj).has_value();
}
// An object with no equal member gives 0. The count is kept in plain sets as well, but only
// NSCountedSet registers this method.
uint32_t NSCountedSet_countForObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  std::optional<uint32_t> pos = index_of(env, self, obj);
  NsSetState* s = set_state_of(env, self);
  return pos && s && *pos < s->counts.size() ? s->counts[*pos] : 0;
}
GuestAddr NSSet_allObjects(Environment& env, GuestAddr self, GuestAddr) {
  NsSetState* s = set_state_of(env, self);
  // An object without state lists nothing here, without going through ns_set_to_vec. That function
  // can send allObjects, and an app override calling super would then come back to this line
  // without end.
  std::vector<GuestAddr> ids = !s ? std::vector<GuestAddr>{} : own_members(env, self) ? ns_set_to_vec(env, self) : s->members;
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
// For a set read from host state this is the earliest added member still present, because
// additions go to the end and removals keep the order.
GuestAddr NSSet_anyObject(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> ids = ns_set_to_vec(env, self);
  return ids.empty() ? 0 : ids.front();
}
// The enumerator is given a list taken now, so later additions and removals do not show up in it.
GuestAddr NSSet_objectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  return ns_enumerator_new_autoreleased(env, ns_set_to_vec(env, self));
}
uint32_t NSSet_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state, GuestAddr buffer,
                                  uint32_t capacity) {
  NsSetState* s = set_state_of(env, self);
  if (!s) return ns_fast_enumeration_fill(env, 0, {}, 0, state, buffer, capacity);
  // The stored members are passed with the mutation counter, which moves when a member is added or
  // removed, so a change between two calls can be noticed.
  if (!own_members(env, self)) return ns_fast_enumeration_fill(env, self, s->members, s->mutations, state, buffer, capacity);
  // An app subclass's members, read again at each call; their number stands for the mutations.
  std::vector<GuestAddr> ids = ns_set_to_vec(env, self);
  return ns_fast_enumeration_fill(env, self, ids, uint32_t(ids.size()), state, buffer, capacity);
}
void NSSet_makeObjectsPerformSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  // The loop runs over a copied list, so a selector that changes the set does not disturb the
  // iteration.
  for (GuestAddr o : ns_set_to_vec(env, self)) objc_send_message(env, o, sel);
}
void NSSet_makeObjectsPerformSelector_withObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel,
                                                 GuestAddr arg) {
  for (GuestAddr o : ns_set_to_vec(env, self)) objc_send_message(env, o, sel, {arg});
}
GuestAddr NSSet_sortedArrayUsingDescriptors(Environment& env, GuestAddr self, GuestAddr, GuestAddr descriptors) {
  // Both steps are sent as messages, so a subclass's own allObjects is used.
  GuestAddr all = objc_send_named(env, self, "allObjects");
  return objc_send_named(env, all, "sortedArrayUsingDescriptors:", {descriptors});
}
GuestAddr NSSet_description(Environment& env, GuestAddr self, GuestAddr) {
  NsDescribing describing(env);
  std::vector<GuestAddr> ids = ns_set_to_vec(env, self);
  // Each member goes on its own line, indented by four spaces, with a comma after every one but
  // the last. An empty set still gets the indented line, left blank, between the brackets.
  std::string out = "{(\n    ";
  for (size_t i = 0; i < ids.size(); i++) {
    ns_description_append(env, out, {i ? ",\n    " : "", ns_object_member_description_text(env, ids[i])});
  }
  out += "\n)}";
  return objc_autorelease(env, ns_string_from_utf8(env, out));
}
// This always builds a new NSSet, even from an immutable receiver, and returns it owned by the
// caller as the copy convention requires.
GuestAddr NSSet_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return new_with_members_once(env, "NSSet", ns_set_to_vec(env, self));
}
GuestAddr NSSet_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return new_with_members_once(env, "NSMutableSet", ns_set_to_vec(env, self));
}
// The members are moved out of the state first, so code run by their releases no longer finds them
// in the dying set. The object itself is freed after the last release.
void NSSet_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> ids;
  if (NsSetState* s = set_state_of(env, self)) ids = std::move(s->members);
  ns_fast_enumeration_forget(env, self);
  for (GuestAddr o : ids) objc_release(env, o);
  objc_free_object(env, self);
}

// ---- mutation ----

void NSMutableSet_addObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  if (!obj)
    objc_raise_exception(env, "NSInvalidArgumentException", "*** -[__NSSetM addObject:]: object cannot be nil");
  Probe p = find(env, self, obj);
  // A plain set keeps the member it has and ignores the equal newcomer. A counted set goes on, so
  // that add_found raises the count.
  if (p.pos && !is_counted(env, self)) return;
  add_found(env, self, obj, p);
}
// Adds each member not already present (also in a counted set).
void add_missing(Environment& env, GuestAddr self, const std::vector<GuestAddr>& ids) {
  // Each object is probed just before it is added, so repeats within ids are dropped too: adding
  // {a, a} to an empty counted set leaves a with a count of 1, unlike initialising from the same
  // list.
  for (GuestAddr o : ids) {
    Probe p = find(env, self, o);
    if (!p.pos) add_found(env, self, o, p);
  }
}
void NSMutableSet_addObjectsFromArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  add_missing(env, self, ns_array_to_vec(env, array));
}
void NSMutableSet_unionSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // A nil set adds nothing.
  if (other) add_missing(env, self, ns_set_to_vec(env, other));
}
void NSMutableSet_removeObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  std::optional<uint32_t> pos = index_of(env, self, obj);
  if (!pos) return;
  bool counted = is_counted(env, self);
  NsSetState* s = set_state_of(env, self);
  if (!s || *pos >= s->counts.size()) return;
  // A counted set gives up one occurrence at a time: a count of 3 becomes 2, with no release and
  // no change to the mutations. Only the last occurrence removes the member.
  if (counted && s->counts[*pos] > 1) {
    s->counts[*pos]--;
    return;
  }
  remove_at(env, self, *pos);
}
void NSMutableSet_minusSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) return;
  // The list is a copy, so a set may be subtracted from itself. The position is looked up anew for
  // each object because every removal shifts the members after it.
  for (GuestAddr o : ns_set_to_vec(env, other))
    if (std::optional<uint32_t> pos = index_of(env, self, o)) remove_at(env, self, *pos);
}
void NSMutableSet_removeAllObjects(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> old;
  if (NsSetState* s = set_state_of(env, self)) old = std::move(s->members);
  // The empty state is in place before the releases, so a member's dealloc that looks at the set
  // finds it empty.
  objc_host_object_insert_nsset(objc_runtime(env), self, NsSetState{});
  for (GuestAddr o : old) objc_release(env, o);
}

// Equal sets hold equal members (the members' own isEqual:); equal sets must hash alike, so the
// hash is the count.
bool NSSet_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (other == self) return true;
  // The test is on NSSet as a kind of class, so a mutable set can equal an immutable one.
  if (!other || !objc_is_kind_of_class_named(env, other, "NSSet")) return false;
  std::vector<GuestAddr> mine = ns_set_to_vec(env, self), theirs = ns_set_to_vec(env, other);
  // With equal sizes and no repeats within either list, checking one direction is enough. {a, b}
  // against {a, c} passes this line and then fails on b. Occurrence counts are not compared.
  if (mine.size() != theirs.size()) return false;
  for (GuestAddr m : mine) {
    bool found = false;
    for (GuestAddr o : theirs)
      if ((found = ns_object_is_equal(env, o, m))) break;
    if (!found) return false;
  }
  return true;
}
// The hash changes whenever a member is added or removed, so a mutable set should not be changed
// while it is itself a key or member of a hashed collection.
uint32_t NSSet_hash(Environment& env, GuestAddr self, GuestAddr cmd) { return NSSet_count(env, self, cmd); }

// ---- comparisons, additions and blocks ----

bool send_bool(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args) {
  // A guest BOOL is only the low byte of the returned word, so the rest is masked off: 0x100 reads
  // as NO.
  return (objc_send_named(env, obj, selector, args) & 0xff) != 0;
}
// The same low-byte rule for results that arrive as 64 bits, such as a block's.
bool yes(uint64_t result) { return (result & 0xff) != 0; }
std::vector<GuestAddr> members_of(Environment& env, GuestAddr set) {
  return set ? ns_set_to_vec(env, set) : std::vector<GuestAddr>{};
}
GuestAddr autoreleased_array(Environment& env, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
// Whether every member of `members` equals some member of `other`.
bool all_found_in(Environment& env, const std::vector<GuestAddr>& members, const std::vector<GuestAddr>& other) {
  // An empty members list gives true, which makes the empty set a subset of any set. Every pair
  // may be compared, so the cost grows with the product of the two sizes.
  return std::all_of(members.begin(), members.end(), [&](GuestAddr m) {
    return std::any_of(other.begin(), other.end(), [&](GuestAddr o) { return ns_object_is_equal(env, o, m); });
  });
}
bool NSSet_isEqualToSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Nil is unequal even to an empty set; without this line both would list no members and match.
  if (!other) return false;
  std::vector<GuestAddr> mine = members_of(env, self), theirs = members_of(env, other);
  return mine.size() == theirs.size() && all_found_in(env, mine, theirs);
}
bool NSSet_isSubsetOfSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // A nil argument lists no members, so only an empty receiver is a subset of it.
  return all_found_in(env, members_of(env, self), members_of(env, other));
}
void NSMutableSet_intersectSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Both lists are copied before the first removal, so the loop does not depend on the receiver
  // while it shrinks. A nil argument gives an empty list, and removeObject: is then sent for every
  // member.
  const std::vector<GuestAddr> mine = members_of(env, self), theirs = members_of(env, other);
  for (GuestAddr m : mine) {
    if (!all_found_in(env, {m}, theirs)) objc_send_named(env, self, "removeObject:", {m});
  }
}
// An immutable copy of the receiver with the argument added through the mutable copy's selector;
// a nil argument adds nothing.
GuestAddr set_by_adding(Environment& env, GuestAddr self, std::string_view selector, GuestAddr argument) {
  GuestAddr mutable_copy = objc_send_named(env, self, "mutableCopy");
  // The nil test matters for addObject:, which raises on nil; skipping it makes the result a plain
  // copy of the receiver.
  if (argument) objc_send_named(env, mutable_copy, selector, {argument});
  GuestAddr result = objc_send_named(env, mutable_copy, "copy");
  // The mutable copy is owned here and released once the immutable copy has been made. That second
  // copy is owned as well, and the autorelease hands it over to the caller.
  objc_release(env, mutable_copy);
  return objc_autorelease(env, result);
}
GuestAddr NSSet_setByAddingObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr object) {
  return set_by_adding(env, self, "addObject:", object);
}
GuestAddr NSSet_setByAddingObjectsFromSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  return set_by_adding(env, self, "unionSet:", set);
}
GuestAddr NSSet_setByAddingObjectsFromArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  return set_by_adding(env, self, "addObjectsFromArray:", array);
}
// The members are read before the receiver is emptied, so a set given itself keeps them.
void NSMutableSet_setSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  const std::vector<GuestAddr> members = members_of(env, set);
  // The array keeps the members alive while the receiver drops them. When a set is given itself,
  // it may be their only owner. The array is released only after they have been added back.
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), members);
  objc_send_named(env, self, "removeAllObjects");
  objc_send_named(env, self, "addObjectsFromArray:", {array});
  objc_release(env, array);
}
bool NSSet_intersectsSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr set) {
  // The receiver is asked through containsObject:, so a subclass's override counts, and the first
  // hit ends the search. A nil argument gives NO.
  for (GuestAddr member : members_of(env, set)) {
    if (send_bool(env, self, "containsObject:", {member})) return true;
  }
  return false;
}
GuestAddr NSSet_initWithSet_copyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr set, uint32_t copy_items) {
  std::vector<GuestAddr> members = members_of(env, set);
  // Only the low byte of the flag is read, as for any guest BOOL. Both branches finish through
  // initWithArray:, sent as a message so that a subclass's version runs.
  if (!(copy_items & 0xff)) return objc_send_named(env, self, "initWithArray:", {autoreleased_array(env, members)});
  for (GuestAddr& member : members) member = objc_send_named(env, member, "copy");
  GuestAddr array = autoreleased_array(env, members);
  // Each copy came back owned. The array holds them by now, so this gives up the extra reference;
  // releasing before the array was made could free them.
  for (GuestAddr copy : members) objc_release(env, copy);
  return objc_send_named(env, self, "initWithArray:", {array});
}
void ns_set_enumerate_with_block(Environment& env, GuestAddr self, GuestAddr block, std::string_view method) {
  ns_check_block(env, block, method);
  // The list is taken before the first call, so a block that changes the set still sees the
  // members present at the start.
  const std::vector<GuestAddr> members = ns_set_to_vec(env, self);
  ns_call_block_with_stop(env, block, method, members.size(),
                          [&](uint64_t i) { return std::vector<uint32_t>{members[i]}; });
}
GuestAddr ns_set_filter_with_block(Environment& env, GuestAddr self, GuestAddr block, std::string_view method) {
  ns_check_block(env, block, method);
  const std::vector<GuestAddr> members = ns_set_to_vec(env, self);
  std::vector<GuestAddr> passing;
  // The result callback receives only the block's answer, so the argument callback notes here
  // which member that answer belongs to.
  size_t current = 0;
  ns_call_block_with_stop(
      env, block, method, members.size(),
      [&](uint64_t i) {
        current = size_t(i);
        return std::vector<uint32_t>{members[i]};
      },
      [&](uint64_t r) {
        if (yes(r)) passing.push_back(members[current]);
        return false;
      });
  return ns_set_autoreleased_of(env, passing);
}
void NSSet_enumerateObjectsUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_set_enumerate_with_block(env, self, block, "-[NSSet enumerateObjectsUsingBlock:]");
}
// The options are ignored: members are visited one after another in list order.
void NSSet_enumerateObjectsWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t, GuestAddr block) {
  ns_set_enumerate_with_block(env, self, block, "-[NSSet enumerateObjectsWithOptions:usingBlock:]");
}
GuestAddr NSSet_objectsPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  return ns_set_filter_with_block(env, self, block, "-[NSSet objectsPassingTest:]");
}
// The options are ignored here too, and the result is the same as for objectsPassingTest:.
GuestAddr NSSet_objectsWithOptions_passingTest(Environment& env, GuestAddr self, GuestAddr, uint32_t, GuestAddr block) {
  return ns_set_filter_with_block(env, self, block, "-[NSSet objectsWithOptions:passingTest:]");
}

constexpr HostMethod kSetClassMethods[] = {
    {"alloc", host_fn<&NSSet_class_alloc>},
    {"allocWithZone:", host_fn<&NSSet_class_allocWithZone>},
    {"set", host_fn<&NSSet_class_set>},
    {"setWithObject:", host_fn<&NSSet_class_setWithObject>},
    {"setWithObjects:", host_fn<&NSSet_class_setWithObjects>},
    {"setWithArray:", host_fn<&NSSet_class_setWithArray>},
    {"setWithSet:", host_fn<&NSSet_class_setWithSet>},
    {"setWithObjects:count:", host_fn<&NSSet_class_setWithObjects_count>},
};
constexpr HostMethod kSetMethods[] = {
    {"init", host_fn<&NSSet_init>},
    {"initWithArray:", host_fn<&NSSet_initWithArray>},
    {"initWithSet:", host_fn<&NSSet_initWithSet>},
    {"initWithObjects:", host_fn<&NSSet_initWithObjects>},
    {"initWithObjects:count:", host_fn<&NSSet_initWithObjects_count>},
    {"makeObjectsPerformSelector:withObject:", host_fn<&NSSet_makeObjectsPerformSelector_withObject>},
    {"sortedArrayUsingDescriptors:", host_fn<&NSSet_sortedArrayUsingDescriptors>},
    {"count", host_fn<&NSSet_count>, HostCallKind::leaf},
    {"member:", host_fn<&NSSet_member>, HostCallKind::leaf},
    {"containsObject:", host_fn<&NSSet_containsObject>, HostCallKind::leaf},
    {"allObjects", host_fn<&NSSet_allObjects>},
    {"anyObject", host_fn<&NSSet_anyObject>},
    {"objectEnumerator", host_fn<&NSSet_objectEnumerator>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&NSSet_countByEnumerating>, HostCallKind::leaf},
    {"makeObjectsPerformSelector:", host_fn<&NSSet_makeObjectsPerformSelector>},
    {"description", host_fn<&NSSet_description>},
    {"isEqual:", host_fn<&NSSet_isEqual>},
    {"hash", host_fn<&NSSet_hash>},
    {"copyWithZone:", host_fn<&NSSet_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSSet_mutableCopyWithZone>},
    {"dealloc", host_fn<&NSSet_dealloc>},
    {"isEqualToSet:", host_fn<&NSSet_isEqualToSet>},
    {"isSubsetOfSet:", host_fn<&NSSet_isSubsetOfSet>},
    {"descriptionWithLocale:", host_fn<&ns_description_with_locale>},
    {"setByAddingObject:", host_fn<&NSSet_setByAddingObject>},
    {"setByAddingObjectsFromSet:", host_fn<&NSSet_setByAddingObjectsFromSet>},
    {"setByAddingObjectsFromArray:", host_fn<&NSSet_setByAddingObjectsFromArray>},
    {"intersectsSet:", host_fn<&NSSet_intersectsSet>},
    {"initWithSet:copyItems:", host_fn<&NSSet_initWithSet_copyItems>},
    {"enumerateObjectsUsingBlock:", host_fn<&NSSet_enumerateObjectsUsingBlock>},
    {"enumerateObjectsWithOptions:usingBlock:", host_fn<&NSSet_enumerateObjectsWithOptions>},
    {"objectsPassingTest:", host_fn<&NSSet_objectsPassingTest>},
    {"objectsWithOptions:passingTest:", host_fn<&NSSet_objectsWithOptions_passingTest>},
};
constexpr HostMethod kMutableSetClassMethods[] = {
    {"setWithCapacity:", host_fn<&NSMutableSet_class_setWithCapacity>},
};
constexpr HostMethod kMutableSetMethods[] = {
    {"initWithCapacity:", host_fn<&NSMutableSet_initWithCapacity>},
    {"addObject:", host_fn<&NSMutableSet_addObject>, HostCallKind::leaf},
    {"addObjectsFromArray:", host_fn<&NSMutableSet_addObjectsFromArray>},
    {"removeObject:", host_fn<&NSMutableSet_removeObject>},
    {"removeAllObjects", host_fn<&NSMutableSet_removeAllObjects>},
    {"unionSet:", host_fn<&NSMutableSet_unionSet>},
    {"minusSet:", host_fn<&NSMutableSet_minusSet>},
    {"intersectSet:", host_fn<&NSMutableSet_intersectSet>},
    {"setSet:", host_fn<&NSMutableSet_setSet>},
};
// Only the count query is new. The other counted behaviour sits in the inherited addObject: and
// removeObject:, which branch on is_counted.
constexpr HostMethod kCountedSetMethods[] = {
    {"countForObject:", host_fn<&NSCountedSet_countForObject>, HostCallKind::leaf},
};

// Each entry names its superclass last, and methods are registered only where they first apply.
// NSCountedSet has no class methods of its own: the inherited alloc works because it takes the
// class from the receiver.
constexpr HostClassDescriptor kSetClasses[] = {
    {"NSSet", kSetClassMethods, kSetMethods, "NSObject"},
    {"NSMutableSet", kMutableSetClassMethods, kMutableSetMethods, "NSSet"},
    {"NSCountedSet", {}, kCountedSetMethods, "NSMutableSet"},
};

}  // namespace

// The state must exist before the probe, which reads it. There is no test for nil or for a counted
// set: an equal member has its count raised in any set, which a plain set never shows because
// removeObject: drops its member whole.
void ns_set_add(Environment& env, GuestAddr set, GuestAddr obj) {
  ensure_state(env, set);
  add_found(env, set, obj, find(env, set, obj));
}

// Tries three sources in turn: an app subclass's own enumerator, the host state, then the object's
// allObjects. The vector takes no references, so the ids stay valid only while something else
// keeps the objects alive.
std::vector<GuestAddr> ns_set_to_vec(Environment& env, GuestAddr set) {
  if (!set) return {};
  bool enumerated = own_members(env, set);
  if (NsSetState* s = set_state_of(env, set); s && !enumerated) return s->members;
  if (enumerated) {
    // The subclass's count first, as the phone sizes the copy by it: a count no set could have
    // stops the app before the enumeration; each member is counted again as it comes.
    ns_check_hashed_size(env, objc_send_message(env, set, objc_intern_selector(env, "count")).first, "NSSet");
    std::vector<GuestAddr> ids;
    GuestAddr members_in = objc_send_message(env, set, objc_intern_selector(env, "objectEnumerator")).first;
    GuestAddr next = objc_intern_selector(env, "nextObject");
    while (GuestAddr o = objc_send_message(env, members_in, next).first) {
      // The size is tested before each append, so an enumerator that never returns nil is stopped
      // by the limit instead of filling memory.
      ns_check_hashed_size(env, ids.size() + uint64_t(1), "NSSet");
      ids.push_back(o);
    }
    return ids;
  }
  // An object without state whose allObjects is this class's own would be asked again without
  // end: it lists nothing.
  ObjcRuntime& rt = objc_runtime(env);
  GuestAddr sel = objc_intern_selector(env, "allObjects");
  // An object's first word is its class, the starting point for the method lookup.
  GuestAddr cls = env_cpu(env).memory().read_u32(set);
  std::optional<GuestAddr> own = objc_cached_method_lookup(rt, cls, sel);
  std::optional<GuestAddr> base = objc_cached_method_lookup(rt, objc_class_by_name(env, "NSSet"), sel);
  // Equal lookups mean that allObjects is not overridden. Only a different implementation is worth
  // asking.
  if (own && base && *own == *base) return {};
  return ns_array_to_vec(env, objc_send_message(env, set, sel).first);
}

std::span<const HostClassDescriptor> foundation_set_classes() { return kSetClasses; }

// The set is built by setWithArray:, so equal ids collapse into one member. Both the array and the
// set are autoreleased, and the caller owns neither.
GuestAddr ns_set_autoreleased_of(Environment& env, std::span<const GuestAddr> ids) {
  GuestAddr array = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
  return objc_send_class_message(env, "NSSet", "setWithArray:", std::initializer_list<uint32_t>{array}).first;
}

}  // namespace vh
