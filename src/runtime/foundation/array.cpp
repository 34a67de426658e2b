/*
 * Gives guest NSArray and NSMutableArray objects their behaviour, with the members kept on the
 * host in an NsArrayState and the methods reached through the selector tables near the end. Most
 * reading methods first take a snapshot through ns_array_to_vec, which copies the host's members
 * or, for an app subclass answering count and objectAtIndex: itself, asks it by message. Mutating
 * methods check indexes and size first, retain incoming objects, then change the items through
 * mutable_state, which also counts the mutation that fast enumeration is given. Removed members
 * are released last, because a release can run guest code that comes back to the same array.
 * Members are held as plain 32-bit guest addresses, so each retain and release here is written out
 * by hand.
 */
#include "runtime/foundation/array.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/descriptions.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/index_set.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The 32-bit NSNotFound, the largest signed 32-bit value. Searches return it for no match, and the
// walk over an index set stops when it is answered.
constexpr uint32_t kNotFound = 0x7FFFFFFF;
// The NSEnumerationReverse bit. It is tested with a mask, so other option bits may be set beside
// it.
constexpr uint32_t kReverse = 2;
// An index set that never answers NSNotFound gives at most this many indexes.
constexpr size_t kIndexCap = 16'777'216;

// Null means the host holds no record for the object; count, objectAtIndex: and the size checks of
// the mutators read that as an empty array.
NsArrayState* state_of(Environment& env, GuestAddr obj) { return objc_host_object_get_nsarray(objc_runtime(env), obj); }
// The members the host holds for the array, when they are its members: not for an app subclass
// that keeps its own and answers count and objectAtIndex: itself.
const NsArrayState* members_state(Environment& env, GuestAddr obj) {
  // Overriding either of the two selectors is enough to distrust the host's items, since count and
  // elements must come from the same source.
  NsArrayState* s = state_of(env, obj);
  return s && !objc_app_class_overrides(env, obj, {"count", "objectAtIndex:"}) ? s : nullptr;
}
// The class for results that are plain arrays whatever the receiver's class is.
GuestAddr array_class(Environment& env) { return objc_class_by_name(env, "NSArray"); }
// The count without copying the members of an array the host holds (a guest subclass is asked).
uint32_t current_count(Environment& env, GuestAddr self) {
  // Mutators compare indexes with this count and not with the size of the items they change. For
  // an app subclass with its own count the two can differ, so they test the held size again before
  // touching an element.
  if (const NsArrayState* s = members_state(env, self)) return uint32_t(s->items.size());
  return uint32_t(ns_array_to_vec(env, self).size());
}

// The state a mutating method works on: made empty when missing; one more mutation.
NsArrayState& mutable_state(Environment& env, GuestAddr self) {
  // Call this only when the change is about to happen: the counter goes up even if the method then
  // finds nothing to do, and a running fast enumeration is given that counter. Code that only
  // needs the size uses state_of or current_count instead.
  NsArrayState* s = state_of(env, self);
  if (!s) s = &objc_host_object_insert_nsarray(objc_runtime(env), self, NsArrayState{});
  s->mutations++;
  return *s;
}

// A release may be the last one and run a dealloc, so callers first take the ids out of the
// array's state and pass a separate list.
void release_all(Environment& env, std::span<const GuestAddr> ids) {
  for (GuestAddr o : ids) objc_release(env, o);
}

// count words from a guest C array (the size checked in 64 bits before anything is sized).
std::vector<GuestAddr> read_ids(Environment& env, GuestAddr p, uint32_t count) {
  std::vector<GuestAddr> ids;
  if (!count) return ids;
  // Ids are 4 guest bytes each. With a count of 0x40000000 the product is 2^32, which 32 bits
  // would turn into 0 and let through.
  const uint8_t* bytes = env_memory(env).check(p, uint64_t(count) * 4);
  ids.resize(count);
  std::memcpy(ids.data(), bytes, size_t(count) * 4);
  return ids;
}

// The class is taken from the receiver, so a convenience constructor sent to NSMutableArray or to
// an app subclass makes an object of that class.
GuestAddr new_autoreleased(Environment& env, GuestAddr receiver, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, ns_receiver_class(env, receiver), ids));
}
// For methods that derive a new array from an existing one: the result is a plain NSArray even
// when the receiver is mutable.
GuestAddr new_plain_autoreleased(Environment& env, std::span<const GuestAddr> ids) {
  return objc_autorelease(env, ns_array_new_with_objects(env, array_class(env), ids));
}

// ---- class methods ----

GuestAddr NSArray_class_alloc(Environment& env, GuestAddr self, GuestAddr) {
  // The empty state is attached at once, so an object is a valid empty array even before an
  // initialiser runs, and the initialisers replace that state.
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  objc_host_object_insert_nsarray(objc_runtime(env), obj, NsArrayState{});
  return obj;
}
// The zone argument is ignored.
GuestAddr NSArray_class_allocWithZone(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr) {
  return NSArray_class_alloc(env, self, cmd);
}
GuestAddr NSArray_class_array(Environment& env, GuestAddr self, GuestAddr) { return new_autoreleased(env, self, {}); }
// The capacity is only a hint and is ignored; the result starts empty and grows as needed.
GuestAddr NSMutableArray_class_arrayWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return new_autoreleased(env, self, {});
}
GuestAddr NSArray_class_arrayWithObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  // Raised before anything is allocated, so no half-made object is left behind.
  if (!obj) objc_raise_exception(env, "NSInvalidArgumentException", "*** +[NSArray arrayWithObject:]: object cannot be nil");
  GuestAddr one[1] = {obj};
  return new_autoreleased(env, self, one);
}
// A nil first argument ends the list at once and gives an empty array, without reading any of the
// variable arguments.
GuestAddr NSArray_class_arrayWithObjects(Environment& env, GuestAddr self, GuestAddr, GuestAddr first, GuestVarArgs rest) {
  return new_autoreleased(env, self, ns_read_nil_terminated(first, rest));
}
// The length is explicit here, so a zero word in the buffer does not end the list as it does for
// arrayWithObjects:.
GuestAddr NSArray_class_arrayWithObjectsCount(Environment& env, GuestAddr self, GuestAddr, GuestAddr p, uint32_t n) {
  return new_autoreleased(env, self, read_ids(env, p, n));
}
// A nil argument gives an empty array, because ns_array_to_vec answers nil with no members.
GuestAddr NSArray_class_arrayWithArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return new_autoreleased(env, self, ns_array_to_vec(env, other));
}
GuestAddr NSArray_class_arrayWithContentsOfFile(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  // The loaded array is owned by this method. Its members are copied into an array of the
  // receiver's class, which retains them, and only then is the loaded one released; the other
  // order could free the members first.
  std::optional<GuestAddr> loaded = ns_array_load_file(env, path);
  if (!loaded) return 0;
  GuestAddr result = new_autoreleased(env, self, ns_array_to_vec(env, *loaded));
  objc_release(env, *loaded);
  return result;
}

// ---- initialisers ----

GuestAddr NSArray_init(Environment& env, GuestAddr self, GuestAddr) { return ns_array_reset_with_objects(env, self, {}); }
// The capacity is ignored, as in arrayWithCapacity:, so this is the same as init.
GuestAddr NSMutableArray_initWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return ns_array_reset_with_objects(env, self, {});
}
// Shares its nil-terminated reading with arrayWithObjects:, but fills the receiver instead of
// making a new object.
GuestAddr NSArray_initWithObjects(Environment& env, GuestAddr self, GuestAddr, GuestAddr first, GuestVarArgs rest) {
  return ns_array_reset_with_objects(env, self, ns_read_nil_terminated(first, rest));
}
GuestAddr NSArray_initWithObjectsCount(Environment& env, GuestAddr self, GuestAddr, GuestAddr p, uint32_t n) {
  return ns_array_reset_with_objects(env, self, read_ids(env, p, n));
}
// The other array's members are copied out before the receiver is reset, so passing the receiver
// itself keeps its members.
GuestAddr NSArray_initWithArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return ns_array_reset_with_objects(env, self, ns_array_to_vec(env, other));
}
GuestAddr NSArray_initWithContentsOfFile(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  std::optional<GuestAddr> loaded = ns_array_load_file(env, path);
  // A failed initialiser gives up the receiver the caller allocated and answers nil, so the caller
  // must use the returned value and not the old pointer.
  if (!loaded) {
    objc_release(env, self);
    return 0;
  }
  // Resetting retains the members for the receiver, so the loaded array can be released afterwards
  // without taking them along.
  ns_array_reset_with_objects(env, self, ns_array_to_vec(env, *loaded));
  objc_release(env, *loaded);
  return self;
}

// ---- reading ----

uint32_t NSArray_count(Environment& env, GuestAddr self, GuestAddr) {
  // Reads the host's state directly and not through ns_array_to_vec, which sends count to an app
  // subclass: a subclass whose count calls super would otherwise come back here without end.
  NsArrayState* s = state_of(env, self);
  return s ? uint32_t(s->items.size()) : 0;
}
// Like count, this answers from the host's state alone, so that a subclass's objectAtIndex: can
// call super without looping.
GuestAddr NSArray_objectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  NsArrayState* s = state_of(env, self);
  uint32_t n = s ? uint32_t(s->items.size()) : 0;
  // With no state n is 0, so every index raises here. The next line relies on that raise not
  // returning, as it follows s without a null test.
  if (index >= n) ns_array_raise_index_error(env, index, n);
  return s->items[index];
}
GuestAddr NSArray_firstObject(Environment& env, GuestAddr self, GuestAddr) {
  // Goes through the snapshot so that a subclass with its own storage gives its own first element;
  // an empty array answers nil instead of raising.
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  return v.empty() ? 0 : v.front();
}
// Same path as firstObject, with nil for an empty array.
GuestAddr NSArray_lastObject(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  return v.empty() ? 0 : v.back();
}
// Walks a copy because comparing may call a guest isEqual:, which could change the array during
// the loop. Of several equal elements the lowest index wins.
uint32_t index_of_equal(Environment& env, GuestAddr self, GuestAddr obj) {
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  for (size_t i = 0; i < v.size(); i++)
    if (ns_object_is_equal(env, v[i], obj)) return uint32_t(i);
  return kNotFound;
}
// Takes the same equality test as indexOfObject:, so the two cannot disagree about membership.
bool NSArray_containsObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return index_of_equal(env, self, obj) != kNotFound;
}
uint32_t NSArray_indexOfObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  return index_of_equal(env, self, obj);
}
// Compares addresses only, so an equal but separate object is not found.
uint32_t NSArray_indexOfObjectIdenticalTo(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  auto it = std::find(v.begin(), v.end(), obj);
  return it == v.end() ? kNotFound : uint32_t(it - v.begin());
}
// The enumerator is given a copy of the ids, so later changes to the array do not alter the list
// it walks.
GuestAddr NSArray_objectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  return ns_enumerator_new_autoreleased(env, ns_array_to_vec(env, self));
}
// The snapshot is reversed, not the array: the receiver keeps its order.
GuestAddr NSArray_reverseObjectEnumerator(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  std::reverse(v.begin(), v.end());
  return ns_enumerator_new_autoreleased(env, std::move(v));
}
// Three cases are told apart: members held by the host, no state at all, and an app subclass with
// its own storage. The caller's state, buffer and capacity are handed on unchanged in each.
uint32_t NSArray_countByEnumerating(Environment& env, GuestAddr self, GuestAddr, GuestAddr state, GuestAddr buffer,
                                    uint32_t capacity) {
  // The fill is given the stored items by reference along with the mutation counter, so nothing is
  // copied on this path.
  if (const NsArrayState* s = members_state(env, self))
    return ns_fast_enumeration_fill(env, self, s->items, s->mutations, state, buffer, capacity);
  // Without any state there is nothing to enumerate, so the fill is given nil and an empty list.
  if (!state_of(env, self)) return ns_fast_enumeration_fill(env, 0, {}, 0, state, buffer, capacity);
  // An app subclass's members, read again at each call; its count stands for the mutations.
  std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  // The host sees no mutations of storage the subclass keeps itself, so its size is used as the
  // counter: going from 5 to 6 members between two calls changes the value passed.
  return ns_fast_enumeration_fill(env, self, items, uint32_t(items.size()), state, buffer, capacity);
}
// The block is checked before the members are read. Each call gets the element and its index from
// a snapshot, so a block that edits the array does not shift the walk.
void NSArray_enumerateObjectsUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  ns_check_block(env, block, "-[NSArray enumerateObjectsUsingBlock:]");
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  ns_enumerate_with_block(env, block, "-[NSArray enumerateObjectsUsingBlock:]", v.size(),
                          [&](size_t i) { return std::pair<uint32_t, uint32_t>(v[i], uint32_t(i)); });
}
// Messages go to the members of a snapshot taken before the first send, so a member that removes
// itself from the array does not disturb the loop.
void NSArray_makeObjectsPerformSelector(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel) {
  for (GuestAddr o : ns_array_to_vec(env, self)) objc_send_message(env, o, sel);
}
// The same argument is passed to each member, over the same kind of snapshot.
void NSArray_makeObjectsPerformSelectorWithObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr sel,
                                                  GuestAddr arg) {
  for (GuestAddr o : ns_array_to_vec(env, self)) objc_send_message(env, o, sel, {arg});
}
// The snapshot itself holds no retains; the new array retains the old members and the added one
// when it is made.
GuestAddr NSArray_arrayByAddingObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  v.push_back(obj);
  return new_plain_autoreleased(env, v);
}
// Both arrays are read before the join, so the other array may be the receiver: [a b] added to
// itself gives [a b a b]. A nil argument adds nothing.
GuestAddr NSArray_arrayByAddingObjectsFromArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  std::vector<GuestAddr> w = ns_array_to_vec(env, other);
  v.insert(v.end(), w.begin(), w.end());
  return new_plain_autoreleased(env, v);
}
GuestAddr NSArray_subarrayWithRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  // Summed in 64 bits: location 0xFFFFFFFF with length 2 ends at 0x100000001, not at 1. A location
  // equal to the count with length 0 passes and gives an empty array.
  uint64_t end = uint64_t(loc) + len;
  if (end > v.size())
    objc_raise_exception(env, "NSRangeException", "-[NSArray subarrayWithRange:]: range out of bounds");
  return new_plain_autoreleased(env, std::span<const GuestAddr>(v).subspan(loc, len));
}
// Works in two passes: the first asks each member for its description and adds up the bytes, the
// second builds the text. Each description is asked for once and its id kept, so both passes work
// from the same objects.
GuestAddr NSArray_componentsJoinedByString(Environment& env, GuestAddr self, GuestAddr, GuestAddr sep) {
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  std::string separator = ns_string_to_utf8(env, sep);
  std::string out;
  // The members' descriptions first, then the joined text's size, so that one too large is never
  // built (their texts, mostly strings, are measured without a copy).
  GuestAddr description = objc_intern_selector(env, "description");
  std::vector<GuestAddr> texts(v.size());
  // There is one separator fewer than members. The empty case is tested first, since size() - 1
  // would wrap.
  uint64_t size = v.empty() ? 0 : uint64_t(separator.size()) * (v.size() - 1);
  for (size_t i = 0; i < v.size(); i++) {
    texts[i] = v[i] ? objc_send_message(env, v[i], description).first : 0;
    // A nil member counts 6 bytes for the text "(null)" written below. Members "a", "bc" and nil
    // joined by ", " give 4 + 1 + 2 + 6 = 13 bytes, the length of "a, bc, (null)".
    size += v[i] ? ns_string_utf8_size(env, texts[i]) : 6;
  }
  // The size is tested before the reserve, so the host does not allocate for a text that is
  // refused.
  ns_check_text_size(env, size);
  out.reserve(size);
  for (size_t i = 0; i < v.size(); i++) {
    // Written before each member but the first, which matches the count of separators used for the
    // size.
    if (i) out += separator;
    out += v[i] ? ns_string_to_utf8(env, texts[i]) : std::string("(null)");
  }
  return objc_autorelease(env, ns_string_from_utf8(env, out));
}
GuestAddr NSArray_description(Environment& env, GuestAddr self, GuestAddr) {
  NsDescribing describing(env);
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  std::string out = "(\n";
  for (size_t i = 0; i < v.size(); i++) {
    // Each member stands on its own line, indented by four spaces, with a comma after all but the
    // last. An empty array gives an opening bracket, a line break and a closing bracket.
    ns_description_append(env, out, {"    ", ns_object_member_description_text(env, v[i]), i + 1 < v.size() ? ",\n" : "\n"});
  }
  out += ")";
  return objc_autorelease(env, ns_string_from_utf8(env, out));
}
// Anything that is a kind of NSArray may be compared, so a mutable array equals a plain one with
// equal members in the same order. Sizes are compared first, which avoids sending isEqual: to
// members of arrays that cannot match.
bool NSArray_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other || !objc_is_kind_of_class_named(env, other, "NSArray")) return false;
  std::vector<GuestAddr> a = ns_array_to_vec(env, self);
  std::vector<GuestAddr> b = ns_array_to_vec(env, other);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (!ns_object_is_equal(env, a[i], b[i])) return false;
  return true;
}
// Equal arrays have equal counts, so this keeps the rule that equal objects have equal hashes;
// different arrays of the same length share one.
uint32_t NSArray_hash(Environment& env, GuestAddr self, GuestAddr) { return current_count(env, self); }
// A mutable array is copied into a plain NSArray, because later changes to the original must not
// show in the copy. An immutable one is just retained, and in both cases the caller owns the
// result.
GuestAddr NSArray_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  if (ns_is_kind_of(env, self, "NSMutableArray"))
    return ns_array_new_with_objects(env, array_class(env), ns_array_to_vec(env, self));
  return objc_retain(env, self);
}
// Makes a new NSMutableArray whatever the receiver is, even an immutable array; the caller owns it
// and the members are shared, not copied.
GuestAddr NSArray_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return ns_array_new_with_objects(env, objc_class_by_name(env, "NSMutableArray"), ns_array_to_vec(env, self));
}
bool NSArray_writeToFile(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, bool atomically) {
  return ns_write_plist_file(env, self, path, atomically);
}
// The items are moved out before the members are released, so guest code run by a member's dealloc
// finds the array already empty. The object itself is freed last.
void NSArray_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> items;
  if (NsArrayState* s = state_of(env, self)) items = std::move(s->items);
  ns_fast_enumeration_forget(env, self);
  release_all(env, items);
  objc_free_object(env, self);
}

// ---- mutation ----

void check_not_nil(Environment& env, GuestAddr obj) {
  // Shared by addObject: and insertObject:atIndex:, so the reason names the inserting method for
  // both.
  if (!obj)
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "*** -[__NSArrayM insertObject:atIndex:]: object cannot be nil");
}

void NSMutableArray_addObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  check_not_nil(env, obj);
  // Only looked up here, not created: mutable_state would count a mutation even if the size check
  // then stopped the call.
  NsArrayState* held = state_of(env, self);
  ns_check_array_count(env, (held ? held->items.size() : 0) + uint64_t(1), "NSMutableArray");
  // The array's own reference is taken before the address is stored, after the checks, so a
  // refused add leaves the retain count alone.
  objc_retain(env, obj);
  mutable_state(env, self).items.push_back(obj);
}
void NSMutableArray_insertObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t index) {
  check_not_nil(env, obj);
  uint32_t n = current_count(env, self);
  // An index equal to the count is allowed and appends; only one past that raises.
  if (index > n) ns_array_raise_index_error(env, index, n);
  ns_check_array_count(env, uint64_t(n) + 1, "NSMutableArray");
  objc_retain(env, obj);
  NsArrayState& s = mutable_state(env, self);
  // n may be an app subclass's own count, larger than what the host holds, so the position is
  // limited to the end of the held items: index 4 with two held goes in at 2.
  s.items.insert(s.items.begin() + std::min<size_t>(index, s.items.size()), obj);
}
void NSMutableArray_addObjectsFromArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Copied before the receiver changes, so an array can be added to itself; inserting a vector's
  // own range into itself would read moved elements.
  std::vector<GuestAddr> w = ns_array_to_vec(env, other);
  NsArrayState* held = state_of(env, self);
  ns_check_array_count(env, uint64_t(held ? held->items.size() : 0) + w.size(), "NSMutableArray");
  // All the members are retained before the state is touched, so no id is stored without its
  // reference.
  for (GuestAddr o : w) objc_retain(env, o);
  NsArrayState& s = mutable_state(env, self);
  s.items.insert(s.items.end(), w.begin(), w.end());
}
void NSMutableArray_removeObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  uint32_t n = current_count(env, self);
  if (index >= n) ns_array_raise_index_error(env, index, n);
  NsArrayState& s = mutable_state(env, self);
  // Reached when an app subclass's own count is larger than the number of items held here: the
  // index is valid for the subclass, but there is nothing to erase.
  if (index >= s.items.size()) return;
  // The id is saved and erased before it is released, so a dealloc that looks at the array no
  // longer finds the dying object in it.
  GuestAddr old = s.items[index];
  s.items.erase(s.items.begin() + index);
  objc_release(env, old);
}
void NSMutableArray_removeLastObject(Environment& env, GuestAddr self, GuestAddr) {
  NsArrayState& s = mutable_state(env, self);
  // Removing from an empty array does nothing and raises nothing, unlike removeObjectAtIndex:.
  if (s.items.empty()) return;
  GuestAddr old = s.items.back();
  s.items.pop_back();
  objc_release(env, old);
}
void NSMutableArray_removeAllObjects(Environment& env, GuestAddr self, GuestAddr) {
  // Moving the vector out leaves the state empty before the first release, so guest code run by
  // those releases sees an empty array.
  std::vector<GuestAddr> old = std::move(mutable_state(env, self).items);
  release_all(env, old);
}
// The range's end, after the NSRangeException a range past the count raises (summed in 64 bits,
// so a range that wraps past 2^32 is out of bounds, not small).
uint32_t checked_range_end(Environment& env, std::string_view method, uint32_t loc, uint32_t len, size_t count) {
  const uint64_t end = uint64_t(loc) + len;
  if (end > count) {
    std::string reason = std::string(method) + ": range {" + std::to_string(loc) + ", " + std::to_string(len) +
                         "} extends beyond bounds";
    // Location 3 and length 4 on five elements end the reason with "[0 .. 4]". The empty array has
    // its own wording, since count - 1 would wrap.
    reason += count ? " [0 .. " + std::to_string(count - 1) + "]" : " for empty array";
    objc_raise_exception(env, "NSRangeException", reason);
  }
  return uint32_t(end);
}

// Keeps the elements for which drop is false (and every element outside [from, to)); releases the
// others afterwards, in order.
template <class Drop>
void remove_where(Environment& env, GuestAddr self, Drop drop, size_t from = 0, size_t to = SIZE_MAX) {
  // The tests run on a snapshot and the state is fetched only after them, because drop may call
  // guest code such as isEqual: and no reference into the state should be held across that.
  std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  std::vector<GuestAddr> kept, removed;
  // The range is tested first, so drop is not called for elements outside it. Elements are tested
  // once each in increasing order, which removeObjectsFromIndices:numIndices: relies on.
  for (size_t i = 0; i < v.size(); i++) (i >= from && i < to && drop(v[i]) ? removed : kept).push_back(v[i]);
  mutable_state(env, self).items = std::move(kept);
  release_all(env, removed);
}
// All equal elements go, not just the first. The releases come after the last comparison, so obj
// can still be compared even if the array held the only reference to it.
void NSMutableArray_removeObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  remove_where(env, self, [&](GuestAddr o) { return ns_object_is_equal(env, o, obj); });
}
// Removes each occurrence of this very object by address, leaving equal but separate ones in
// place.
void NSMutableArray_removeObjectIdenticalTo(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  remove_where(env, self, [&](GuestAddr o) { return o == obj; });
}
void NSMutableArray_removeObjectsInArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // The other array is read once up front, so it may be the receiver. Each element may be compared
  // with all of its members, so the cost grows with the product of the two sizes.
  std::vector<GuestAddr> w = ns_array_to_vec(env, other);
  remove_where(env, self, [&](GuestAddr o) {
    return std::any_of(w.begin(), w.end(), [&](GuestAddr x) { return ns_object_is_equal(env, o, x); });
  });
}
void NSMutableArray_removeObjectsInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  uint32_t n = current_count(env, self);
  uint64_t end = uint64_t(loc) + len;
  // The index reported for a bad range is its end, not its location.
  if (end > n) ns_array_raise_index_error(env, uint32_t(end), n);
  NsArrayState& s = mutable_state(env, self);
  // The held items can be fewer than an app subclass's own count; cutting past their end would be
  // undefined, so nothing is removed.
  if (end > s.items.size()) return;
  // The ids are copied out before the erase and released after it, in array order.
  std::vector<GuestAddr> removed(s.items.begin() + loc, s.items.begin() + end);
  s.items.erase(s.items.begin() + loc, s.items.begin() + end);
  release_all(env, removed);
}
void NSMutableArray_replaceObjectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index, GuestAddr obj) {
  uint32_t n = current_count(env, self);
  if (index >= n) ns_array_raise_index_error(env, index, n);
  // The new object is retained before the old one is released, so replacing an element with itself
  // cannot free it in between.
  objc_retain(env, obj);
  NsArrayState& s = mutable_state(env, self);
  if (index >= s.items.size()) {
    // Gives back the retain above when the host holds no element at that index, since nothing was
    // stored.
    objc_release(env, obj);
    return;
  }
  GuestAddr old = std::exchange(s.items[index], obj);
  objc_release(env, old);
}
void NSMutableArray_exchangeObjects(Environment& env, GuestAddr self, GuestAddr, uint32_t i, uint32_t j) {
  uint32_t n = current_count(env, self);
  // When either index is bad the larger of the two is reported, which is certain to be out of
  // range.
  if (i >= n || j >= n) ns_array_raise_index_error(env, std::max(i, j), n);
  NsArrayState& s = mutable_state(env, self);
  // Both objects stay in the array, so no retain or release is needed.
  if (std::max(i, j) < s.items.size()) std::swap(s.items[i], s.items[j]);
}
void NSMutableArray_setArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  std::vector<GuestAddr> w = ns_array_to_vec(env, other);
  NsArrayState* held = state_of(env, self);
  ns_check_array_count(env, uint64_t(held ? held->items.size() : 0) + w.size(), "NSMutableArray");
  // Members of the new list are retained before the old list is released, so objects found in both
  // survive, also when the receiver is passed to itself.
  for (GuestAddr o : w) objc_retain(env, o);
  std::vector<GuestAddr> old = std::exchange(mutable_state(env, self).items, std::move(w));
  release_all(env, old);
}

// ---- index sets, deep copies, subscripts and blocks ----

bool yes(uint64_t result) { return (result & 0xff) != 0; }
// Index sets come as runs with both ends included, in increasing order, so the picked elements
// keep the array's order.
GuestAddr NSArray_objectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes) {
  std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  std::vector<GuestAddr> picked;
  for (const IndexRun& r : runs.runs()) {
    if (r.last >= items.size()) {
      // The first index of the run that is out of bounds: for the run 3 to 7 over five elements
      // max(3, 5) names 5, and for 8 to 9 it names 8.
      uint32_t bad = uint32_t(std::max<uint64_t>(r.first, items.size()));
      objc_raise_exception(env, "NSRangeException",
                           "-[NSArray objectsAtIndexes:]: index " + std::to_string(bad) + " beyond bounds [0 .. " +
                               std::to_string(int64_t(items.size()) - 1) + "]");
    }
    for (uint64_t i = r.first; i <= r.last; i++) picked.push_back(items[i]);
  }
  return new_plain_autoreleased(env, picked);
}
GuestAddr NSArray_initWithArrayCopyItems(Environment& env, GuestAddr self, GuestAddr, GuestAddr array, uint32_t flag) {
  // Both paths finish by sending initWithArray:, so an app subclass's own initialiser runs. Its
  // result is returned rather than self, as an initialiser may answer another object or nil.
  if (!flag) return objc_send_named(env, self, "initWithArray:", {array});
  std::vector<GuestAddr> copies = ns_copy_each(env, ns_array_to_vec(env, array));
  GuestAddr temporary = new_plain_autoreleased(env, copies);
  // The copies arrive owned. The temporary array has retained them by now, so this gives up the
  // method's own references and leaves the array's.
  for (GuestAddr c : copies) objc_release(env, c);
  return objc_send_named(env, self, "initWithArray:", {temporary});
}
void NSMutableArray_insertObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr objects,
                                           GuestAddr indexes) {
  std::vector<GuestAddr> items = ns_array_to_vec(env, objects);
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  // A mismatch raises before the first insertion. It also keeps items[k++] below within its
  // bounds.
  if (runs.count() != items.size())
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSMutableArray insertObjects:atIndexes:]: count of array does not match count of index set");
  GuestAddr insert = objc_intern_selector(env, "insertObject:atIndex:");
  size_t k = 0;
  // Indexes are positions in the finished array, so they must be inserted in increasing order: x
  // and y at 1 and 3 into [a b c] give [a x b c], then [a x b y c]. Each goes by message, so a
  // subclass's override sees it.
  for (const IndexRun& r : runs.runs())
    for (uint64_t i = r.first; i <= r.last; i++) objc_send_message(env, self, insert, {items[k++], uint32_t(i)});
}
void NSMutableArray_removeObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes) {
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  GuestAddr remove = objc_intern_selector(env, "removeObjectAtIndex:");
  const std::vector<IndexRun>& list = runs.runs();
  // Runs and indexes are taken from the highest down, because a removal shifts only what follows
  // it: 3 then 1 from [a b c d] leaves [a c]. Counting from last + 1 with the decrement inside the
  // test also lets the loop end when first is 0: for 0 to 2 it visits 2, 1, 0.
  for (auto r = list.rbegin(); r != list.rend(); ++r)
    for (uint64_t i = r->last + 1ull; i-- > r->first;) objc_send_message(env, self, remove, {uint32_t(i)});
}
// Sent as objectAtIndex:, so a subclass that overrides that method answers subscripts too.
GuestAddr NSArray_objectAtIndexedSubscript(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  return objc_send_named(env, self, "objectAtIndex:", {index});
}
void NSMutableArray_setObject_atIndexedSubscript(Environment& env, GuestAddr self, GuestAddr, GuestAddr object,
                                                 uint32_t index) {
  // Storing one past the last element appends. A larger index takes the other branch, where
  // replaceObjectAtIndex:withObject: raises for it.
  if (index == objc_send_named(env, self, "count")) {
    objc_send_named(env, self, "addObject:", {object});
  } else {
    objc_send_named(env, self, "replaceObjectAtIndex:withObject:", {index, object});
  }
}
void NSArray_enumerateObjectsWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                         GuestAddr block) {
  ns_check_block(env, block, "-[NSArray enumerateObjectsWithOptions:usingBlock:]");
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  const size_t n = items.size();
  ns_call_block_with_stop(env, block, "-[NSArray enumerateObjectsWithOptions:usingBlock:]", n, [&](uint64_t i) {
    // The walk counts i upwards in both directions and only the index is mirrored: with four
    // elements in reverse, i = 0 gives 3 and i = 3 gives 0.
    const uint32_t index = uint32_t((options & kReverse) ? n - 1 - i : i);
    return std::vector<uint32_t>{items[index], index};
  });
}
// A nil index set is an empty one: messages to nil answer 0, never NSNotFound.
void NSArray_enumerateObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes,
                                       uint32_t options, GuestAddr block) {
  constexpr std::string_view kMethod = "-[NSArray enumerateObjectsAtIndexes:options:usingBlock:]";
  ns_check_block(env, block, kMethod);
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  std::vector<uint32_t> list;
  if (indexes) {
    // The set is asked by messages, one index at a time, so a set with its own firstIndex and
    // indexGreaterThanIndex: works. The cap ends the loop for one that never answers NSNotFound.
    for (uint32_t i = objc_send_named(env, indexes, "firstIndex"); i != kNotFound && list.size() < kIndexCap;
         i = objc_send_named(env, indexes, "indexGreaterThanIndex:", {i})) {
      list.push_back(i);
    }
  }
  // The list is gathered in full first, since the set is only asked in increasing order.
  if (options & kReverse) std::reverse(list.begin(), list.end());
  ns_call_block_with_stop(env, block, kMethod, list.size(), [&](uint64_t k) {
    const uint32_t index = list[k];
    // Bounds are tested as each index is reached, so the block may already have run for earlier
    // ones. walk_indexes, used by the passing-test methods, raises before any call instead.
    if (index >= items.size()) objc_raise_exception(env, "NSRangeException", std::string(kMethod) + ": index beyond bounds");
    return std::vector<uint32_t>{items[index], index};
  });
}
uint32_t NSArray_indexOfObject_inSortedRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr object,
                                             uint32_t location, uint32_t length, uint32_t options, GuestAddr block) {
  constexpr std::string_view kMethod = "-[NSArray indexOfObject:inSortedRange:options:usingComparator:]";
  ns_check_block(env, block, kMethod);
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  // Summed in 64 bits: a range whose end wraps past 2^32 is out of bounds, not small.
  const uint64_t end = uint64_t(location) + length;
  if (items.size() < end) objc_raise_exception(env, "NSRangeException", std::string(kMethod) + ": range out of bounds");
  // The comparator gets the element first and the sought object second, so a negative result means
  // the element comes before it. Only the low 32 bits are the answer, read as signed: 0xFFFFFFFF
  // is -1.
  return ns_sorted_range_search(location, uint32_t(end), options, [&](uint32_t mid) {
    return int32_t(uint32_t(ns_call_block(env, block, {items[mid], object})));
  });
}

// ---- the rest of the documented members ----

// The indexes a block walk visits: every index of the array, or those of an index set (nil
// meaning none, an index past the end raising before any block runs), backwards with
// NSEnumerationReverse.
std::vector<uint32_t> walk_indexes(Environment& env, std::optional<GuestAddr> indexes, size_t count, uint32_t options,
                                   std::string_view method) {
  std::vector<uint32_t> list;
  // No value means that the method takes no index set, so the whole array is walked. A value of 0
  // is a nil set passed by the app; it matches neither branch and leaves the list empty.
  if (!indexes) {
    for (size_t i = 0; i < count; i++) list.push_back(uint32_t(i));
  } else if (*indexes) {
    IndexRuns runs = ns_index_set_indexes(env, *indexes);
    for (const IndexRun& r : runs.runs()) {
      // Runs are increasing, so testing the last index covers the whole run.
      if (r.last >= count)
        objc_raise_exception(env, "NSRangeException",
                             std::string(method) + ": index " + std::to_string(r.last) + " beyond bounds" +
                                 (count ? " [0 .. " + std::to_string(count - 1) + "]" : " for empty array"));
      for (uint64_t i = r.first; i <= r.last; i++) list.push_back(uint32_t(i));
    }
  }
  if (options & kReverse) std::reverse(list.begin(), list.end());
  return list;
}
// The first index of the walk whose element passes the block's test, or NSNotFound.
uint32_t first_passing(Environment& env, GuestAddr self, GuestAddr block, std::optional<GuestAddr> indexes,
                       uint32_t options, std::string_view method) {
  ns_check_block(env, block, method);
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  // The list is complete and bounds-checked before the first call, and the block sees elements of
  // the snapshot, so changes it makes to the array cannot make an index invalid.
  const std::vector<uint32_t> list = walk_indexes(env, indexes, items.size(), options, method);
  // The last argument decides from the block's result whether the walk ends. It looks at the low
  // byte only, where a BOOL is returned, so 0x100 counts as no.
  std::optional<uint64_t> hit = ns_call_block_with_stop(
      env, block, method, list.size(), [&](uint64_t k) { return std::vector<uint32_t>{items[list[k]], list[k]}; },
      yes);
  // The hit is a position in the walk and must be mapped back to an array index: for four elements
  // in reverse the list is 3, 2, 1, 0 and hit 1 means index 2.
  return hit ? list[*hit] : kNotFound;
}
// Every index of the walk whose element passes the block's test, as a new index set.
GuestAddr all_passing(Environment& env, GuestAddr self, GuestAddr block, std::optional<GuestAddr> indexes,
                      uint32_t options, std::string_view method) {
  ns_check_block(env, block, method);
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  const std::vector<uint32_t> list = walk_indexes(env, indexes, items.size(), options, method);
  GuestAddr result = objc_send_class_message(env, "NSMutableIndexSet", "indexSet", {}).first;
  // Carries the index from the lambda that prepares the arguments to the one that reads the
  // result, which is handed nothing but the block's return value.
  uint32_t current = 0;
  ns_call_block_with_stop(
      env, block, method, list.size(),
      [&](uint64_t k) {
        current = list[k];
        return std::vector<uint32_t>{items[current], current};
      },
      [&](uint64_t r) {
        if (yes(r)) objc_send_named(env, result, "addIndex:", {current});
        // Answering false keeps a passing element from ending the walk, so later matches are
        // gathered too.
        return false;
      });
  return result;
}
uint32_t NSArray_indexOfObjectWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                          GuestAddr block) {
  return first_passing(env, self, block, std::nullopt, options, "-[NSArray indexOfObjectWithOptions:passingTest:]");
}
// With a nil index set there is nothing to walk and the answer is NSNotFound.
uint32_t NSArray_indexOfObjectAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes,
                                        uint32_t options, GuestAddr block) {
  return first_passing(env, self, block, indexes, options, "-[NSArray indexOfObjectAtIndexes:options:passingTest:]");
}
GuestAddr NSArray_indexesOfObjectsWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                              GuestAddr block) {
  return all_passing(env, self, block, std::nullopt, options, "-[NSArray indexesOfObjectsWithOptions:passingTest:]");
}
// A nil index set gives an empty result, not the indexes of the whole array.
GuestAddr NSArray_indexesOfObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes,
                                            uint32_t options, GuestAddr block) {
  return all_passing(env, self, block, indexes, options, "-[NSArray indexesOfObjectsAtIndexes:options:passingTest:]");
}

// The elements of the range, written to the app's buffer of ids.
void NSArray_getObjects_range(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t loc,
                              uint32_t len) {
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  checked_range_end(env, "-[NSArray getObjects:range:]", loc, len, items.size());
  // An empty range returns before the buffer is used, so its address does not matter then.
  if (!len) return;
  const uint64_t bytes = uint64_t(len) * 4;
  // Ids are written as 4-byte words and are not retained for the app; they stay valid only as long
  // as something else holds the objects.
  env_memory(env).write_bytes(buffer, {reinterpret_cast<const uint8_t*>(items.data() + loc), size_t(bytes)});
}
// The buffer needs room for count ids of 4 bytes each, as the full range is written.
void NSArray_getObjects(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr buffer) {
  NSArray_getObjects_range(env, self, cmd, buffer, 0, current_count(env, self));
}
// The index returned counts from the start of the array, not from the range's location.
uint32_t NSArray_indexOfObject_inRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t loc,
                                       uint32_t len) {
  const std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  const uint32_t end = checked_range_end(env, "-[NSArray indexOfObject:inRange:]", loc, len, v.size());
  for (uint32_t i = loc; i < end; i++)
    if (ns_object_is_equal(env, v[i], obj)) return i;
  return kNotFound;
}
// As indexOfObject:inRange:, but by address, so no isEqual: is sent.
uint32_t NSArray_indexOfObjectIdenticalTo_inRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj,
                                                  uint32_t loc, uint32_t len) {
  const std::vector<GuestAddr> v = ns_array_to_vec(env, self);
  const uint32_t end = checked_range_end(env, "-[NSArray indexOfObjectIdenticalTo:inRange:]", loc, len, v.size());
  for (uint32_t i = loc; i < end; i++)
    if (v[i] == obj) return i;
  return kNotFound;
}
// The first element of the receiver equal to an element of the other array, or nil.
GuestAddr NSArray_firstObjectCommonWithArray(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  const std::vector<GuestAddr> w = ns_array_to_vec(env, other);
  // The receiver's order decides: for [a b] and [b a] the answer is a. The loop stops at the first
  // match.
  for (GuestAddr o : ns_array_to_vec(env, self))
    if (std::any_of(w.begin(), w.end(), [&](GuestAddr x) { return ns_object_is_equal(env, o, x); })) return o;
  return 0;
}
// The strings among the elements whose path extension is one of the given ones.
GuestAddr NSArray_pathsMatchingExtensions(Environment& env, GuestAddr self, GuestAddr, GuestAddr extensions) {
  // The wanted extensions are converted once, before the loop. They are compared as exact text, so
  // "png" does not match a path ending in ".PNG".
  std::vector<std::string> wanted;
  for (GuestAddr e : ns_array_to_vec(env, extensions)) wanted.push_back(ns_string_to_utf8(env, e));
  const GuestAddr path_extension = objc_intern_selector(env, "pathExtension");
  std::vector<GuestAddr> picked;
  for (GuestAddr o : ns_array_to_vec(env, self)) {
    // Other objects are skipped before pathExtension is sent, since they may not answer it.
    if (!ns_is_kind_of(env, o, "NSString")) continue;
    const std::string ext = ns_string_to_utf8(env, objc_send_message(env, o, path_extension).first);
    if (std::find(wanted.begin(), wanted.end(), ext) != wanted.end()) picked.push_back(o);
  }
  return new_plain_autoreleased(env, picked);
}
// Observing the elements at the indexes: each is sent the observer message itself.
void NSArray_addObserver_toObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr observer,
                                            GuestAddr indexes, GuestAddr key_path, uint32_t options,
                                            GuestAddr context) {
  constexpr std::string_view kMethod = "-[NSArray addObserver:toObjectsAtIndexes:forKeyPath:options:context:]";
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  const GuestAddr add = objc_intern_selector(env, "addObserver:forKeyPath:options:context:");
  // All indexes are checked before the first message, so an out-of-range one raises with no
  // element yet observed. The 0 is the walk's options, for increasing order; the app's options
  // belong to the observer message.
  for (uint32_t i : walk_indexes(env, indexes, items.size(), 0, kMethod))
    objc_send_message(env, items[i], add, {observer, key_path, options, context});
}
void NSArray_removeObserver_fromObjectsAtIndexes_context(Environment& env, GuestAddr self, GuestAddr,
                                                         GuestAddr observer, GuestAddr indexes, GuestAddr key_path,
                                                         GuestAddr context) {
  constexpr std::string_view kMethod = "-[NSArray removeObserver:fromObjectsAtIndexes:forKeyPath:context:]";
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  const GuestAddr remove = objc_intern_selector(env, "removeObserver:forKeyPath:context:");
  // Uses the same checked walk as adding, so a bad index raises before any observer is removed.
  for (uint32_t i : walk_indexes(env, indexes, items.size(), 0, kMethod))
    objc_send_message(env, items[i], remove, {observer, key_path, context});
}
void NSArray_removeObserver_fromObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr observer,
                                                 GuestAddr indexes, GuestAddr key_path) {
  constexpr std::string_view kMethod = "-[NSArray removeObserver:fromObjectsAtIndexes:forKeyPath:]";
  const std::vector<GuestAddr> items = ns_array_to_vec(env, self);
  const GuestAddr remove = objc_intern_selector(env, "removeObserver:forKeyPath:");
  // Sends the form without a context; the method above is its counterpart for observers removed by
  // context.
  for (uint32_t i : walk_indexes(env, indexes, items.size(), 0, kMethod))
    objc_send_message(env, items[i], remove, {observer, key_path});
}

void NSMutableArray_removeObject_inRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj, uint32_t loc,
                                         uint32_t len) {
  const uint32_t end =
      checked_range_end(env, "-[NSMutableArray removeObject:inRange:]", loc, len, current_count(env, self));
  // Elements outside the range are neither compared nor removed, even if they are equal.
  remove_where(env, self, [&](GuestAddr o) { return ns_object_is_equal(env, o, obj); }, loc, end);
}
void NSMutableArray_removeObjectIdenticalTo_inRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj,
                                                    uint32_t loc, uint32_t len) {
  const uint32_t end =
      checked_range_end(env, "-[NSMutableArray removeObjectIdenticalTo:inRange:]", loc, len, current_count(env, self));
  // As the method above, but comparing addresses.
  remove_where(env, self, [&](GuestAddr o) { return o == obj; }, loc, end);
}
// The elements at the app's list of indexes (unsorted, repeats allowed) go at once.
void NSMutableArray_removeObjectsFromIndices(Environment& env, GuestAddr self, GuestAddr, GuestAddr indices,
                                             uint32_t count) {
  const std::vector<GuestAddr> list = read_ids(env, indices, count);
  const uint32_t n = current_count(env, self);
  // One flag per element, so a repeated index removes and releases its element just once. Indexes
  // 3, 1, 3 on five elements set flags 1 and 3 and leave three elements.
  std::vector<bool> drop(n);
  for (uint32_t i : list) {
    // Raised while the flags are still being filled, so one bad index leaves the array unchanged.
    if (i >= n) ns_array_raise_index_error(env, i, n);
    drop[i] = true;
  }
  size_t at = 0;
  // The predicate ignores the element and counts its own calls, which works because remove_where
  // tests each element once, from index 0 up.
  remove_where(env, self, [&](GuestAddr) { return at < drop.size() && drop[at++]; });
}
// The range's elements give way to the others' (the other array read before anything changes,
// so it may be the receiver).
void replace_range(Environment& env, GuestAddr self, std::string_view method, uint32_t loc, uint32_t len,
                   std::vector<GuestAddr> with) {
  const uint32_t n = current_count(env, self);
  const uint32_t end = checked_range_end(env, method, loc, len, n);
  // The range check has made len at most n, so the subtraction cannot wrap. Replacing 2 of 5
  // elements by 4 asks for room for 7.
  ns_check_array_count(env, uint64_t(n) - len + with.size(), "NSMutableArray");
  // Incoming objects are retained before the replaced ones are released, so an object on both
  // sides stays alive.
  for (GuestAddr o : with) objc_retain(env, o);
  NsArrayState& s = mutable_state(env, self);
  if (end > s.items.size()) {
    // The host holds fewer items than an app subclass counts, so nothing is replaced and the
    // retains just taken are given back.
    release_all(env, with);
    return;
  }
  // The old ids are saved, erased and followed by the insertion at the same place; the releases
  // wait until the array is whole again.
  std::vector<GuestAddr> removed(s.items.begin() + loc, s.items.begin() + end);
  s.items.erase(s.items.begin() + loc, s.items.begin() + end);
  s.items.insert(s.items.begin() + loc, with.begin(), with.end());
  release_all(env, removed);
}
void NSMutableArray_replaceObjectsInRange_withObjectsFromArray(Environment& env, GuestAddr self, GuestAddr,
                                                               uint32_t loc, uint32_t len, GuestAddr other) {
  replace_range(env, self, "-[NSMutableArray replaceObjectsInRange:withObjectsFromArray:]", loc, len,
                ns_array_to_vec(env, other));
}
void NSMutableArray_replaceObjectsInRange_withObjectsFromArray_range(Environment& env, GuestAddr self, GuestAddr,
                                                                     uint32_t loc, uint32_t len, GuestAddr other,
                                                                     uint32_t other_loc, uint32_t other_len) {
  std::vector<GuestAddr> w = ns_array_to_vec(env, other);
  // The source range is checked before the receiver's own, so with both out of bounds the
  // exception is about the source.
  const uint32_t end = checked_range_end(env, "-[NSArray subarrayWithRange:]", other_loc, other_len, w.size());
  replace_range(env, self, "-[NSMutableArray replaceObjectsInRange:withObjectsFromArray:range:]", loc, len,
                std::vector<GuestAddr>(w.begin() + other_loc, w.begin() + end));
}
// One object per index, the indexes taken in increasing order.
void NSMutableArray_replaceObjectsAtIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr indexes,
                                            GuestAddr objects) {
  const std::vector<GuestAddr> items = ns_array_to_vec(env, objects);
  IndexRuns runs = ns_index_set_indexes(env, indexes);
  // Checked before the first replacement, so a mismatch changes nothing and k cannot run past the
  // items.
  if (runs.count() != items.size())
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSMutableArray replaceObjectsAtIndexes:withObjects:]: count of array (" +
                             std::to_string(items.size()) + ") differs from count of index set (" +
                             std::to_string(runs.count()) + ")");
  const GuestAddr replace = objc_intern_selector(env, "replaceObjectAtIndex:withObject:");
  size_t k = 0;
  // A replacement keeps the array's length, so the remaining indexes stay valid. Sending messages
  // lets a subclass's override take part.
  for (const IndexRun& r : runs.runs())
    for (uint64_t i = r.first; i <= r.last; i++) objc_send_message(env, self, replace, {uint32_t(i), items[k++]});
}

uint32_t NSArray_indexOfObjectPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  return first_passing(env, self, block, std::nullopt, 0, "-[NSArray indexOfObjectPassingTest:]");
}
GuestAddr NSArray_indexesOfObjectsPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  return all_passing(env, self, block, std::nullopt, 0, "-[NSArray indexesOfObjectsPassingTest:]");
}

// The selector text is what the app's calls are matched by, and each function's parameters after
// self and the selector must follow the selector's arguments in order.
constexpr HostMethod kArrayClassMethods[] = {
    {"alloc", host_fn<&NSArray_class_alloc>},
    {"allocWithZone:", host_fn<&NSArray_class_allocWithZone>},
    {"array", host_fn<&NSArray_class_array>},
    {"arrayWithObject:", host_fn<&NSArray_class_arrayWithObject>},
    {"arrayWithObjects:", host_fn<&NSArray_class_arrayWithObjects>},
    {"arrayWithObjects:count:", host_fn<&NSArray_class_arrayWithObjectsCount>},
    {"arrayWithArray:", host_fn<&NSArray_class_arrayWithArray>},
    {"arrayWithContentsOfFile:", host_fn<&NSArray_class_arrayWithContentsOfFile>},
};
// isEqual: and isEqualToArray: share one function. A method added above is not reachable by
// message until it has an entry here.
constexpr HostMethod kArrayMethods[] = {
    {"init", host_fn<&NSArray_init>},
    {"initWithObjects:", host_fn<&NSArray_initWithObjects>},
    {"initWithObjects:count:", host_fn<&NSArray_initWithObjectsCount>},
    {"initWithArray:", host_fn<&NSArray_initWithArray>},
    {"initWithContentsOfFile:", host_fn<&NSArray_initWithContentsOfFile>},
    {"count", host_fn<&NSArray_count>, HostCallKind::leaf},
    {"objectAtIndex:", host_fn<&NSArray_objectAtIndex>, HostCallKind::leaf},
    {"firstObject", host_fn<&NSArray_firstObject>},
    {"lastObject", host_fn<&NSArray_lastObject>},
    {"containsObject:", host_fn<&NSArray_containsObject>},
    {"indexOfObject:", host_fn<&NSArray_indexOfObject>},
    {"indexOfObjectIdenticalTo:", host_fn<&NSArray_indexOfObjectIdenticalTo>},
    {"objectEnumerator", host_fn<&NSArray_objectEnumerator>},
    {"reverseObjectEnumerator", host_fn<&NSArray_reverseObjectEnumerator>},
    {"countByEnumeratingWithState:objects:count:", host_fn<&NSArray_countByEnumerating>, HostCallKind::leaf},
    {"enumerateObjectsUsingBlock:", host_fn<&NSArray_enumerateObjectsUsingBlock>},
    {"makeObjectsPerformSelector:", host_fn<&NSArray_makeObjectsPerformSelector>},
    {"makeObjectsPerformSelector:withObject:", host_fn<&NSArray_makeObjectsPerformSelectorWithObject>},
    {"arrayByAddingObject:", host_fn<&NSArray_arrayByAddingObject>},
    {"arrayByAddingObjectsFromArray:", host_fn<&NSArray_arrayByAddingObjectsFromArray>},
    {"subarrayWithRange:", host_fn<&NSArray_subarrayWithRange>},
    {"componentsJoinedByString:", host_fn<&NSArray_componentsJoinedByString>},
    {"description", host_fn<&NSArray_description>},
    {"isEqual:", host_fn<&NSArray_isEqual>},
    {"isEqualToArray:", host_fn<&NSArray_isEqual>},
    {"hash", host_fn<&NSArray_hash>},
    {"copyWithZone:", host_fn<&NSArray_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSArray_mutableCopyWithZone>},
    {"writeToFile:atomically:", host_fn<&NSArray_writeToFile>},
    {"dealloc", host_fn<&NSArray_dealloc>},
    {"objectsAtIndexes:", host_fn<&NSArray_objectsAtIndexes>},
    {"initWithArray:copyItems:", host_fn<&NSArray_initWithArrayCopyItems>},
    {"descriptionWithLocale:indent:", host_fn<&ns_description_with_locale_indent>},
    {"descriptionWithLocale:", host_fn<&ns_description_with_locale>},
    {"objectAtIndexedSubscript:", host_fn<&NSArray_objectAtIndexedSubscript>},
    {"indexOfObjectPassingTest:", host_fn<&NSArray_indexOfObjectPassingTest>},
    {"indexesOfObjectsPassingTest:", host_fn<&NSArray_indexesOfObjectsPassingTest>},
    {"enumerateObjectsWithOptions:usingBlock:", host_fn<&NSArray_enumerateObjectsWithOptions>},
    {"enumerateObjectsAtIndexes:options:usingBlock:", host_fn<&NSArray_enumerateObjectsAtIndexes>},
    {"indexOfObject:inSortedRange:options:usingComparator:", host_fn<&NSArray_indexOfObject_inSortedRange>},
    {"indexOfObjectWithOptions:passingTest:", host_fn<&NSArray_indexOfObjectWithOptions>},
    {"indexOfObjectAtIndexes:options:passingTest:", host_fn<&NSArray_indexOfObjectAtIndexes>},
    {"indexesOfObjectsWithOptions:passingTest:", host_fn<&NSArray_indexesOfObjectsWithOptions>},
    {"indexesOfObjectsAtIndexes:options:passingTest:", host_fn<&NSArray_indexesOfObjectsAtIndexes>},
    {"getObjects:range:", host_fn<&NSArray_getObjects_range>},
    {"getObjects:", host_fn<&NSArray_getObjects>},
    {"indexOfObject:inRange:", host_fn<&NSArray_indexOfObject_inRange>},
    {"indexOfObjectIdenticalTo:inRange:", host_fn<&NSArray_indexOfObjectIdenticalTo_inRange>},
    {"firstObjectCommonWithArray:", host_fn<&NSArray_firstObjectCommonWithArray>},
    {"pathsMatchingExtensions:", host_fn<&NSArray_pathsMatchingExtensions>},
    {"addObserver:toObjectsAtIndexes:forKeyPath:options:context:", host_fn<&NSArray_addObserver_toObjectsAtIndexes>},
    {"removeObserver:fromObjectsAtIndexes:forKeyPath:", host_fn<&NSArray_removeObserver_fromObjectsAtIndexes>},
    {"removeObserver:fromObjectsAtIndexes:forKeyPath:context:",
     host_fn<&NSArray_removeObserver_fromObjectsAtIndexes_context>},
};
constexpr HostMethod kMutableArrayClassMethods[] = {
    {"arrayWithCapacity:", host_fn<&NSMutableArray_class_arrayWithCapacity>},
};
// Only what a mutable array adds is listed; the reading methods come from NSArray, named as its
// superclass below.
constexpr HostMethod kMutableArrayMethods[] = {
    {"initWithCapacity:", host_fn<&NSMutableArray_initWithCapacity>},
    {"addObject:", host_fn<&NSMutableArray_addObject>, HostCallKind::leaf},
    {"insertObject:atIndex:", host_fn<&NSMutableArray_insertObjectAtIndex>},
    {"addObjectsFromArray:", host_fn<&NSMutableArray_addObjectsFromArray>},
    {"removeObjectAtIndex:", host_fn<&NSMutableArray_removeObjectAtIndex>},
    {"removeLastObject", host_fn<&NSMutableArray_removeLastObject>},
    {"removeAllObjects", host_fn<&NSMutableArray_removeAllObjects>},
    {"removeObject:", host_fn<&NSMutableArray_removeObject>},
    {"removeObjectIdenticalTo:", host_fn<&NSMutableArray_removeObjectIdenticalTo>},
    {"removeObjectsInArray:", host_fn<&NSMutableArray_removeObjectsInArray>},
    {"removeObjectsInRange:", host_fn<&NSMutableArray_removeObjectsInRange>},
    {"replaceObjectAtIndex:withObject:", host_fn<&NSMutableArray_replaceObjectAtIndex>},
    {"exchangeObjectAtIndex:withObjectAtIndex:", host_fn<&NSMutableArray_exchangeObjects>},
    {"setArray:", host_fn<&NSMutableArray_setArray>},
    {"insertObjects:atIndexes:", host_fn<&NSMutableArray_insertObjectsAtIndexes>},
    {"removeObjectsAtIndexes:", host_fn<&NSMutableArray_removeObjectsAtIndexes>},
    {"setObject:atIndexedSubscript:", host_fn<&NSMutableArray_setObject_atIndexedSubscript>},
    {"removeObject:inRange:", host_fn<&NSMutableArray_removeObject_inRange>},
    {"removeObjectIdenticalTo:inRange:", host_fn<&NSMutableArray_removeObjectIdenticalTo_inRange>},
    {"removeObjectsFromIndices:numIndices:", host_fn<&NSMutableArray_removeObjectsFromIndices>},
    {"replaceObjectsInRange:withObjectsFromArray:", host_fn<&NSMutableArray_replaceObjectsInRange_withObjectsFromArray>},
    {"replaceObjectsInRange:withObjectsFromArray:range:",
     host_fn<&NSMutableArray_replaceObjectsInRange_withObjectsFromArray_range>},
    {"replaceObjectsAtIndexes:withObjects:", host_fn<&NSMutableArray_replaceObjectsAtIndexes>},
};

// The last field names the superclass, which is how NSMutableArray gets NSArray's alloc,
// initialisers and reading methods.
constexpr HostClassDescriptor kArrayClasses[] = {
    {"NSArray", kArrayClassMethods, kArrayMethods, "NSObject"},
    {"NSMutableArray", kMutableArrayClassMethods, kMutableArrayMethods, "NSArray"},
};

}  // namespace

// The caller owns the result and must release or autorelease it. The size is checked before
// anything is retained or allocated, and the array takes its own reference to each id.
GuestAddr ns_array_new_with_objects(Environment& env, GuestAddr cls, std::span<const GuestAddr> ids) {
  ns_check_array_count(env, ids.size(), "NSArray");
  std::vector<GuestAddr> copy(ids.begin(), ids.end());
  for (GuestAddr o : copy) objc_retain(env, o);
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_nsarray(objc_runtime(env), obj, NsArrayState{std::move(copy), 0});
  return obj;
}

// Each member costs the host a word, as it would the phone: an array that could never fit the
// guest's memory stops the app before it is made or grown.
void ns_check_array_count(Environment& env, uint64_t count, std::string_view owner) {
  // The count is 64 bits wide and so is the product, at 4 bytes a member: 1,000 members are tested
  // as 4,000 bytes. A size equal to the limit already fails.
  if (count * 4 >= kGuestGrowthLimit) [[unlikely]]
    env_crash_too_large(env, count * 4, std::string(owner) + ": an array");
}

// The list is taken by reference, so reading moves the caller's position past the terminating nil.
// The nil itself is not stored.
std::vector<GuestAddr> ns_read_nil_terminated(GuestAddr first, GuestVarArgs& rest) {
  std::vector<GuestAddr> ids;
  for (GuestAddr o = first; o; o = rest.next_u32()) ids.push_back(o);
  return ids;
}

// Gives a copy the caller may keep while the array changes, but the ids in it are not retained.
// Nil answers an empty list.
std::vector<GuestAddr> ns_array_to_vec(Environment& env, GuestAddr array) {
  if (!array) return {};
  if (const NsArrayState* s = members_state(env, array)) return s->items;
  // An object that is neither held here nor a kind of NSArray stops the app with its class name,
  // found through the class pointer in the object's first word.
  if (!state_of(env, array) && !objc_is_kind_of_class_named(env, array, "NSArray")) {
    ObjcRuntime& rt = objc_runtime(env);
    env_guest_crash(env, "expected an NSArray, got " +
                             std::string(objc_class_name(rt, env_memory(env).read_u32(array))));
  }
  // The count is the subclass's own answer: one no array could have stops the app before the loop
  // it would drive.
  uint32_t n = objc_send_message(env, array, objc_intern_selector(env, "count")).first;
  ns_check_array_count(env, n, "NSArray");
  GuestAddr at = objc_intern_selector(env, "objectAtIndex:");
  std::vector<GuestAddr> out;
  // This path sends one message per element to the app's own objectAtIndex:, so it costs much more
  // than copying the host's items.
  for (uint32_t i = 0; i < n; i++) out.push_back(objc_send_message(env, array, at, {i}).first);
  return out;
}

// The shared end of most initialisers. New members are retained first and old ones released last,
// so resetting an array with some of its own members keeps them alive; the mutation counter starts
// again at 0.
GuestAddr ns_array_reset_with_objects(Environment& env, GuestAddr array, std::vector<GuestAddr> ids) {
  ns_check_array_count(env, ids.size(), "NSArray");
  for (GuestAddr o : ids) objc_retain(env, o);
  std::vector<GuestAddr> old;
  if (NsArrayState* s = state_of(env, array)) old = std::move(s->items);
  objc_host_object_insert_nsarray(objc_runtime(env), array, NsArrayState{std::move(ids), 0});
  release_all(env, old);
  return array;
}

void ns_array_raise_index_error(Environment& env, uint32_t index, uint32_t count) {
  std::string reason = "*** -[__NSArrayI objectAtIndex:]: index " + std::to_string(index);
  // For index 7 of five elements the reason ends "index 7 beyond bounds [0 .. 4]". An empty array
  // has its own text, because count - 1 would wrap to 4294967295.
  if (count)
    reason += " beyond bounds [0 .. " + std::to_string(count - 1) + "]";
  else
    reason += " beyond bounds for empty array";
  objc_raise_exception(env, "NSRangeException", reason);
}

// Binary search over [lo, hi), which must already be sorted by the comparison. compare(mid) tells
// how the element at mid stands to the sought one: above 0 goes left, below 0 goes right.
uint32_t ns_sorted_range_search(uint32_t lo, uint32_t hi, uint32_t options,
                                const std::function<int32_t(uint32_t)>& compare) {
  // The bits choose the answer. For 20 in [10 20 20 30], first gives 1, last gives 2, insertion
  // alone gives 3 (after the equal ones) and insertion with first gives 1.
  constexpr uint32_t kFirstEqual = 0x100, kLastEqual = 0x200, kInsertionIndex = 0x400;
  bool found = false;
  uint32_t last = 0;
  while (lo < hi) {
    // Written this way because lo + hi could pass 2^32.
    const uint32_t mid = lo + (hi - lo) / 2;
    const int32_t r = compare(mid);
    if (r > 0) {
      hi = mid;
    } else if (r < 0) {
      lo = mid + 1;
    } else {
      found = true;
      // Remembers the latest match while the search goes on: each further match is further left
      // for first, or further right otherwise, so the final value is the outermost one.
      last = mid;
      if (options & kFirstEqual) {
        hi = mid;
      } else if (!(options & (kLastEqual | kInsertionIndex))) {
        // With none of the three bits set, whichever equal element is met first is the answer.
        return mid;
      } else {
        lo = mid + 1;
      }
    }
  }
  // Without a match lo is where the object would go: 25 in [10 20 20 30] gives 3. Without the
  // insertion bit the same search answers NSNotFound.
  if (options & kInsertionIndex) return (options & kFirstEqual) && found ? last : lo;
  return found ? last : kNotFound;
}

// An empty optional means that no array was loaded. Otherwise the caller owns the array, and both
// methods that use this release it after copying the members.
std::optional<GuestAddr> ns_array_load_file(Environment& env, GuestAddr path) {
  return ns_load_plist_file(env, path, "NSArray");
}

// The span points at a constant table that lives as long as the program, so it may be kept.
std::span<const HostClassDescriptor> foundation_array_classes() { return kArrayClasses; }

}  // namespace vh
