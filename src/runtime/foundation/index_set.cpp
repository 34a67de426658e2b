/*
 * Implements the guest's NSIndexSet and NSMutableIndexSet on top of IndexRuns, which is kept as
 * host state looked up by the guest object's address. The method tables near the end tie each
 * selector to a host function taking the receiver, the selector and the arguments. Initialisers
 * and factories build a set of runs and attach it to an object; simple queries read the attached
 * runs in place. Functions that call a block work on a copy, since guest code may change the
 * receiver meanwhile. Mutators edit the attached runs, creating the state when the object has
 * none, and those that add or remove given indexes first check the size the list could reach.
 */
#include "runtime/foundation/index_set.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The answer of the index searches when there is no such index: NSNotFound of a 32-bit guest, the
// largest signed 32-bit integer.
constexpr uint32_t kNotFound = 0x7FFFFFFF;
// The highest index, held in 64 bits so that sums such as location + length can pass it without
// wrapping.
constexpr uint64_t kTop = 0xFFFFFFFFull;

// Null for address 0 and for an object without index set state, so callers must test the result
// before they use it.
NsIndexSetState* index_set_state_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsindexset(objc_runtime(env), obj) : nullptr;
}
// A mutator may reach an object that has no state yet; an empty one is then attached, so the
// reference is always to stored runs and a change through it lasts.
IndexRuns& mutable_runs(Environment& env, GuestAddr self) {
  NsIndexSetState* s = index_set_state_of(env, self);
  if (!s) s = &objc_host_object_insert_nsindexset(objc_runtime(env), self, NsIndexSetState{});
  return s->indexes;
}
// The runs before a change that may add `added` of them (a removal splits one run in two): an
// index set whose runs could never fit the guest's memory stops the app as the other collections
// do. A run costs the host twice its size at the peak of the list's doubling.
IndexRuns& growing_runs(Environment& env, GuestAddr self, uint64_t added) {
  IndexRuns& runs = mutable_runs(env, self);
  // A run is two 32-bit words, so each counts 16 bytes here: 1000 runs with one to add make 16016.
  // The check comes before the change, while the list still has its old size.
  const uint64_t bytes = (runs.runs().size() + added) * 2 * sizeof(IndexRun);
  if (bytes >= kGuestGrowthLimit) [[unlikely]]
    env_crash_too_large(env, bytes, "NSMutableIndexSet: a collection");
  return runs;
}
// Returns the object it was given, so that an initialiser can end with this call and hand back
// self.
GuestAddr enter(Environment& env, GuestAddr obj, IndexRuns runs) {
  objc_host_object_insert_nsindexset(objc_runtime(env), obj, NsIndexSetState{std::move(runs)});
  return obj;
}
// The class comes from the receiver, so a factory method inherited by NSMutableIndexSet makes a
// mutable set.
GuestAddr make_autoreleased(Environment& env, GuestAddr receiver, IndexRuns runs) {
  return objc_autorelease(env, enter(env, objc_alloc_instance(env, ns_receiver_class(env, receiver)), std::move(runs)));
}
// The half-open range [location, location + length) with its end capped at 0xFFFFFFFF, as an
// inclusive interval (empty when last < first).
IndexRuns range_runs(uint32_t location, uint32_t length) {
  uint64_t end = std::min<uint64_t>(uint64_t(location) + length, kTop);
  // An empty range has to leave here: for location 0 and length 0, end - 1 would wrap to the
  // largest 64-bit value and of_interval would take in the whole index space. Location 5 with
  // length 3 gives end 8, hence the run 5-7.
  if (end <= location) return {};
  return IndexRuns::of_interval(location, end - 1);
}
uint32_t found(std::optional<uint32_t> v) { return v ? *v : kNotFound; }
// The object's runs without a copy, for a query that runs no guest code while it reads them.
const IndexRuns& runs_of(Environment& env, GuestAddr obj) {
  // One shared empty set, so that an object without state can be answered by reference too.
  static const IndexRuns kNone;
  NsIndexSetState* s = index_set_state_of(env, obj);
  return s ? s->indexes : kNone;
}

// ---- class methods and initialisers ----

GuestAddr NSIndexSet_class_indexSet(Environment& env, GuestAddr self, GuestAddr) { return make_autoreleased(env, self, {}); }
GuestAddr NSIndexSet_class_indexSetWithIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  return make_autoreleased(env, self, IndexRuns::of_interval(i, i));
}
GuestAddr NSIndexSet_class_indexSetWithIndexesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc,
                                                     uint32_t len) {
  return make_autoreleased(env, self, range_runs(loc, len));
}
// The new set gets its own copy of the runs, so later changes to a mutable argument do not show in
// it. An argument without index set state gives an empty set.
GuestAddr NSIndexSet_class_indexSetWithIndexSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return make_autoreleased(env, self, ns_index_set_indexes(env, other));
}
GuestAddr NSIndexSet_init(Environment& env, GuestAddr self, GuestAddr) { return enter(env, self, {}); }
GuestAddr NSIndexSet_initWithIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  return enter(env, self, IndexRuns::of_interval(i, i));
}
GuestAddr NSIndexSet_initWithIndexesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  return enter(env, self, range_runs(loc, len));
}
// Like the factory method, this copies the runs, and an argument without state leaves the receiver
// empty.
GuestAddr NSIndexSet_initWithIndexSet(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return enter(env, self, ns_index_set_indexes(env, other));
}

// ---- queries ----

uint32_t NSIndexSet_count(Environment& env, GuestAddr self, GuestAddr) {
  return uint32_t(runs_of(env, self).count());
}
uint32_t NSIndexSet_firstIndex(Environment& env, GuestAddr self, GuestAddr) {
  return found(runs_of(env, self).at_or_above(0));
}
uint32_t NSIndexSet_lastIndex(Environment& env, GuestAddr self, GuestAddr) {
  return found(runs_of(env, self).at_or_below(int64_t(kTop)));
}
uint32_t NSIndexSet_indexGreaterThanIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  // The sum is made in 64 bits: for 0xFFFFFFFF it is 2^32, which at_or_above answers with nothing,
  // where a 32-bit sum would wrap to 0 and find the first index again.
  return found(runs_of(env, self).at_or_above(uint64_t(i) + 1));
}
uint32_t NSIndexSet_indexGreaterThanOrEqualToIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  return found(runs_of(env, self).at_or_above(i));
}
uint32_t NSIndexSet_indexLessThanIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  // The signed 64-bit difference turns index 0 into -1, for which at_or_below finds nothing.
  return found(runs_of(env, self).at_or_below(int64_t(i) - 1));
}
uint32_t NSIndexSet_indexLessThanOrEqualToIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  return found(runs_of(env, self).at_or_below(i));
}
bool NSIndexSet_containsIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  NsIndexSetState* s = index_set_state_of(env, self);
  return s && s->indexes.contains(i);
}
bool NSIndexSet_containsIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  const IndexRuns& mine = runs_of(env, self);
  const IndexRuns& theirs = runs_of(env, other);
  // Each run of the other set must be held in full, so the count within its bounds has to equal
  // its length. Against 1-5, the set 2-3 7 passes for 2-3 (2 of 2) and fails for 7 (0 of 1). An
  // empty argument is contained in any set.
  for (const IndexRun& r : theirs.runs())
    if (mine.count_in(r.first, r.last) != uint64_t(r.last) - r.first + 1) return false;
  return true;
}
uint64_t count_in_range(Environment& env, GuestAddr self, uint32_t loc, uint32_t len) {
  IndexRuns range = range_runs(loc, len);
  // An empty range has no run, so runs()[0] below may be read only after this test.
  if (range.empty()) return 0;
  return runs_of(env, self).count_in(range.runs()[0].first, range.runs()[0].last);
}
// Both sides are 0 for an empty range, so that one counts as contained.
bool NSIndexSet_containsIndexesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  return count_in_range(env, self, loc, len) == range_runs(loc, len).count();
}
// An empty range intersects nothing, though containsIndexesInRange: answers YES for it.
bool NSIndexSet_intersectsIndexesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  return count_in_range(env, self, loc, len) != 0;
}
uint32_t NSIndexSet_countOfIndexesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  // The count fits the guest's word: range_runs never takes in 0xFFFFFFFF, which leaves at most
  // 0xFFFFFFFF indexes.
  return uint32_t(count_in_range(env, self, loc, len));
}
// Copies up to max indexes into the guest buffer and moves the range on to the part still unread,
// so that a caller can fetch a large set in pieces by passing the same range again. With a null
// range it reads from the start and writes no range back.
uint32_t NSIndexSet_getIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t max,
                               GuestAddr range) {
  uint64_t first = 0, end = kTop;
  if (range) {
    first = env_memory(env).read_u32(range);
    // The guest's range is two words, the location and then the length. The first is already 64
    // bits wide, so the sum cannot wrap before it is capped.
    end = std::min<uint64_t>(first + env_memory(env).read_u32(range + 4), kTop);
  }
  IndexRuns runs = ns_index_set_indexes(env, self);
  uint32_t written = 0;
  uint64_t last_written = 0;
  for (const IndexRun& r : runs.runs()) {
    // The 64-bit counter can step past a run that ends at 0xFFFFFFFF; a 32-bit one would wrap to 0
    // and stay in the loop.
    for (uint64_t i = std::max<uint64_t>(r.first, first); i <= r.last && i < end && written < max; i++) {
      env_memory(env).write_u32(buffer + 4 * written, uint32_t(i));
      written++;
      last_written = i;
    }
    // Later runs lie higher, so once this one reaches the end of the range none of them can add an
    // index.
    if (written == max || r.last + 1ull >= end) break;
  }
  if (range) {
    // A buffer left partly empty means the range is used up, and the location goes to its end.
    // Otherwise reading resumes after the last index written: from 1-3 7 with range (0, 10) and
    // max 2, the indexes 1 and 2 are written and the range becomes (3, 7).
    uint64_t location = written < max || max == 0 ? end : last_written + 1;
    if (location < first) location = first;
    env_memory(env).write_u32(range, uint32_t(location));
    env_memory(env).write_u32(range + 4, uint32_t(end > location ? end - location : 0));
  }
  return written;
}
bool NSIndexSet_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  NsIndexSetState* theirs = index_set_state_of(env, other);
  if (!theirs) return false;
  // Runs are sorted, disjoint and never adjacent, so equal sets have equal lists and comparing the
  // runs is enough. The class plays no part: a mutable set can equal an immutable one.
  return ns_index_set_indexes(env, self) == theirs->indexes;
}
// The hash is worked out from the count and the runs alone, so sets that are equal by isEqual:
// hash alike.
uint32_t NSIndexSet_hash(Environment& env, GuestAddr self, GuestAddr) { return ns_index_set_indexes(env, self).hash(); }
GuestAddr NSIndexSet_description(Environment& env, GuestAddr self, GuestAddr) {
  IndexRuns runs = ns_index_set_indexes(env, self);
  // The first word of a guest object is its class pointer, which gives the name here. The set 1-3
  // 7 prints as 4 indexes in 2 ranges, with "1-3 7" in the brackets.
  std::string text = "<" + std::string(objc_class_name(objc_runtime(env), env_memory(env).read_u32(self))) + ": " +
                     hex_text(self, 8) + ">[number of indexes: " + std::to_string(runs.count()) + " (in " +
                     std::to_string(runs.runs().size()) + " ranges), indexes: (" + runs.text() + ")]";
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}
// The copy is an immutable NSIndexSet even when the receiver is mutable. It is not autoreleased,
// because the caller of a copy method owns the result; the zone is ignored.
GuestAddr NSIndexSet_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return enter(env, objc_alloc_instance(env, objc_class_by_name(env, "NSIndexSet")), ns_index_set_indexes(env, self));
}
// As with copyWithZone:, the caller owns the result, which has runs of its own, so changing it
// leaves the receiver alone.
GuestAddr NSIndexSet_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return enter(env, objc_alloc_instance(env, objc_class_by_name(env, "NSMutableIndexSet")),
               ns_index_set_indexes(env, self));
}

// ---- blocks ----

// Calls the block with (block, index, stop cell) for each index of the runs in order (descending
// when reverse); ends at a set stop byte, or at the first call whose result `accept` takes (it
// sees the index and the result; none: every result is ignored). Returns the index it ended on.
std::optional<uint32_t> each_index(Environment& env, GuestAddr block, std::string_view method, const IndexRuns& runs,
                                   bool reverse, const std::function<bool(uint32_t, uint64_t)>& accept = {}) {
  // This is a reference, so the runs must outlive all the block calls and stay as they are. The
  // callers pass a copy, never the receiver's stored runs.
  const std::vector<IndexRun>& list = runs.runs();
  // The calls come in order, so one cursor over the runs maps each position to its index.
  size_t run = 0;
  // The offset counts within the current run, from its last index down when reverse. It is 64 bits
  // wide because a run can hold 2^32 indexes.
  uint64_t offset = 0;
  // Shared by the two lambdas below: index_at sets it before a call, and passed reads it to know
  // which index the result belongs to.
  uint32_t current = 0;
  // The position argument is not used, so this relies on being asked once for each position in
  // ascending order. For 1-3 7 in reverse it yields 7, 3, 2, 1.
  auto index_at = [&](uint64_t) {
    const IndexRun& r = reverse ? list[list.size() - 1 - run] : list[run];
    current = reverse ? uint32_t(r.last - offset) : uint32_t(r.first + offset);
    // The cursor moves on after the index is taken: in the run 1-3 the offset becomes 3, which is
    // above 3 - 1, and the next call starts the next run.
    if (++offset > uint64_t(r.last) - r.first) {
      run++;
      offset = 0;
    }
    return std::vector<uint32_t>{current};
  };
  std::function<bool(uint64_t)> passed;
  // An empty accept leaves passed empty as well, which is how the plain enumerations ignore the
  // block's results.
  if (accept) passed = [&](uint64_t result) { return accept(current, result); };
  if (!ns_call_block_with_stop(env, block, method, runs.count(), index_at, passed)) return std::nullopt;
  return current;
}
// The block returns a BOOL, which is one byte; the bits above it are not part of the answer, so
// 0x100 counts as NO.
bool low_byte(uint32_t, uint64_t result) { return (result & 0xFF) != 0; }
// NSEnumerationReverse; NSEnumerationConcurrent runs the calls one after another.
bool reverse_of(uint32_t options) { return (options & 2) != 0; }

// The receiver's indexes within [location, location + length).
IndexRuns runs_in(Environment& env, GuestAddr self, uint32_t location, uint32_t length) {
  // Cuts a copy of the receiver's runs from both sides. For 1-3 7 with location 2 and length 5,
  // removing 0-1 and then everything from 7 up leaves 2-3.
  IndexRuns runs = ns_index_set_indexes(env, self);
  const uint64_t end = uint64_t(location) + length;
  // At location 0 there is nothing below to remove, and location - 1 would wrap and clear the
  // whole set.
  if (location > 0) runs.remove(0, uint64_t(location) - 1);
  // The end is not capped as in range_runs: a range that goes past the top has nothing above it to
  // remove and keeps index 0xFFFFFFFF.
  if (end <= kTop) runs.remove(end, kTop);
  if (length == 0) return {};
  return runs;
}

void NSIndexSet_enumerateIndexesUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  each_index(env, block, "-[NSIndexSet enumerateIndexesUsingBlock:]", ns_index_set_indexes(env, self), false);
}
void NSIndexSet_enumerateIndexesWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                            GuestAddr block) {
  each_index(env, block, "-[NSIndexSet enumerateIndexesWithOptions:usingBlock:]", ns_index_set_indexes(env, self),
             reverse_of(options));
}
void NSIndexSet_enumerateIndexesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t location,
                                        uint32_t length, uint32_t options, GuestAddr block) {
  each_index(env, block, "-[NSIndexSet enumerateIndexesInRange:options:usingBlock:]",
             runs_in(env, self, location, length), reverse_of(options));
}
// The walk ends at the first index for which the block answers YES; an empty set, or one where no
// call ends the walk, gives kNotFound.
uint32_t NSIndexSet_indexPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  return found(each_index(env, block, "-[NSIndexSet indexPassingTest:]", ns_index_set_indexes(env, self), false,
                          low_byte));
}
uint32_t NSIndexSet_indexWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options, GuestAddr block) {
  return found(each_index(env, block, "-[NSIndexSet indexWithOptions:passingTest:]", ns_index_set_indexes(env, self),
                          reverse_of(options), low_byte));
}
// Only the indexes inside the range are offered to the block, and in reverse the highest of them
// comes first.
uint32_t NSIndexSet_indexInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t location, uint32_t length,
                                 uint32_t options, GuestAddr block) {
  return found(each_index(env, block, "-[NSIndexSet indexInRange:options:passingTest:]",
                          runs_in(env, self, location, length), reverse_of(options), low_byte));
}

// Every index whose call answers YES, as a new NSIndexSet (autoreleased).
GuestAddr passing(Environment& env, GuestAddr block, std::string_view method, const IndexRuns& runs, bool reverse) {
  IndexRuns out;
  // The callback always returns false, so a YES collects the index and the walk goes on.
  each_index(env, block, method, runs, reverse, [&](uint32_t index, uint64_t result) {
    // add keeps the runs sorted and joined in either direction: a reverse walk that takes 3 and
    // then 2 ends with the single run 2-3.
    if (result & 0xFF) out.add(index, index);
    return false;
  });
  return objc_autorelease(env, enter(env, objc_alloc_instance(env, objc_class_by_name(env, "NSIndexSet")), std::move(out)));
}
GuestAddr NSIndexSet_indexesPassingTest(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  return passing(env, block, "-[NSIndexSet indexesPassingTest:]", ns_index_set_indexes(env, self), false);
}
GuestAddr NSIndexSet_indexesWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                        GuestAddr block) {
  return passing(env, block, "-[NSIndexSet indexesWithOptions:passingTest:]", ns_index_set_indexes(env, self),
                 reverse_of(options));
}
GuestAddr NSIndexSet_indexesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t location, uint32_t length,
                                    uint32_t options, GuestAddr block) {
  return passing(env, block, "-[NSIndexSet indexesInRange:options:passingTest:]", runs_in(env, self, location, length),
                 reverse_of(options));
}

// Calls the block with (block, location, length, stop cell) for each run of indexes, in order or
// reversed; a stop byte set ends the walk.
void each_range(Environment& env, GuestAddr block, std::string_view method, const IndexRuns& runs, bool reverse) {
  // Here the position is used directly as an index into the list, so unlike each_index this keeps
  // no cursor.
  const std::vector<IndexRun> list = runs.runs();
  auto range_at = [&](uint64_t i) {
    const IndexRun& r = reverse ? list[list.size() - 1 - i] : list[i];
    // A run up to the last index is 2^32 long; the guest's length word holds its wrap.
    return std::vector<uint32_t>{uint32_t(r.first), uint32_t(uint64_t(r.last) - r.first + 1)};
  };
  ns_call_block_with_stop(env, block, method, list.size(), range_at);
}
void NSIndexSet_enumerateRangesUsingBlock(Environment& env, GuestAddr self, GuestAddr, GuestAddr block) {
  each_range(env, block, "-[NSIndexSet enumerateRangesUsingBlock:]", ns_index_set_indexes(env, self), false);
}
void NSIndexSet_enumerateRangesWithOptions(Environment& env, GuestAddr self, GuestAddr, uint32_t options,
                                           GuestAddr block) {
  each_range(env, block, "-[NSIndexSet enumerateRangesWithOptions:usingBlock:]", ns_index_set_indexes(env, self),
             reverse_of(options));
}
// The runs are clipped to the range before the walk: 1-3 7 with location 2 and length 10 gives the
// block (2, 2) and then (7, 1).
void NSIndexSet_enumerateRangesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t location,
                                       uint32_t length, uint32_t options, GuestAddr block) {
  each_range(env, block, "-[NSIndexSet enumerateRangesInRange:options:usingBlock:]",
             runs_in(env, self, location, length), reverse_of(options));
}

// ---- mutation ----

void NSMutableIndexSet_addIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  // One index adds at most one run; when it touches a neighbour it joins that run instead.
  growing_runs(env, self, 1).add(i, i);
}
void NSMutableIndexSet_addIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // The argument's runs are copied before the receiver's are touched, so a set can also be added
  // to itself.
  IndexRuns theirs = ns_index_set_indexes(env, other);
  growing_runs(env, self, theirs.runs().size()).add_all(theirs);
}
void NSMutableIndexSet_addIndexesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  // range_runs gives at most one run, and for an empty range none, in which case add_all changes
  // nothing.
  growing_runs(env, self, 1).add_all(range_runs(loc, len));
}
void NSMutableIndexSet_removeIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t i) {
  // Taking an index from the middle of a run makes one more: 1-5 without 3 becomes 1-2 4-5.
  growing_runs(env, self, 1).remove(i, i);
}
void NSMutableIndexSet_removeIndexes(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  IndexRuns theirs = ns_index_set_indexes(env, other);
  // Each removed run can split at most one of the receiver's, so the number of removed runs bounds
  // the growth.
  growing_runs(env, self, theirs.runs().size()).remove_all(theirs);
}
void NSMutableIndexSet_removeIndexesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  growing_runs(env, self, 1).remove_all(range_runs(loc, len));
}
void NSMutableIndexSet_removeAllIndexes(Environment& env, GuestAddr self, GuestAddr) { mutable_runs(env, self) = {}; }
void NSMutableIndexSet_shift(Environment& env, GuestAddr self, GuestAddr, uint32_t start, int32_t delta) {
  // With start 3 and delta 2 the set 1-5 becomes 1-2 5-7. With start 3 and delta -1 index 2 is
  // dropped and 3-5 move down, which gives 1-4.
  mutable_runs(env, self).shift(start, delta);
}

// ---- keyed coding ----

// "NSRangeCount" runs; one run as "NSLocation" and "NSLength", more as "NSRangeData", each
// location and length in turn as an unsigned base-128 number, low group first.
void put_key_integer(Environment& env, GuestAddr coder, std::string_view key, uint32_t value) {
  // This sends a message to the coder, so guest code may run during the call.
  objc_send_named(env, coder, "encodeInteger:forKey:", {value, ns_string_new_autoreleased(env, key)});
}
uint32_t key_integer(Environment& env, GuestAddr coder, std::string_view key) {
  return objc_send_named(env, coder, "decodeIntegerForKey:", {ns_string_new_autoreleased(env, key)});
}
void NSIndexSet_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // A copy of the list, because the messages to the coder below could run guest code that changes
  // the receiver.
  const std::vector<IndexRun> runs = runs_of(env, self).runs();
  put_key_integer(env, coder, "NSRangeCount", uint32_t(runs.size()));
  if (runs.size() == 1) {
    put_key_integer(env, coder, "NSLocation", runs[0].first);
    put_key_integer(env, coder, "NSLength", runs[0].last - runs[0].first + 1);
    return;
  }
  // For an empty set the count of 0 is all that is stored.
  if (runs.empty()) return;
  std::vector<uint8_t> bytes;
  auto put = [&](uint64_t v) {
    // The loop body runs at least once, so 0 still takes one byte. The high bit says that another
    // group follows: 300 is written as AC 02, and the set 1-3 7 as 01 03 07 01.
    do {
      uint8_t b = v & 0x7F;
      v >>= 7;
      bytes.push_back(v ? uint8_t(b | 0x80) : b);
    } while (v);
  };
  for (const IndexRun& r : runs) {
    put(r.first);
    // The length is formed in 64 bits, since a run over the whole index space is 2^32 long and
    // needs five groups.
    put(uint64_t(r.last) - r.first + 1);
  }
  GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
  objc_send_named(env, coder, "encodeObject:forKey:", {data, ns_string_new_autoreleased(env, "NSRangeData")});
}
GuestAddr NSIndexSet_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  IndexRuns runs;
  const uint32_t count = key_integer(env, coder, "NSRangeCount");
  if (count == 1) {
    // range_runs turns a stored length of 0 into an empty set and caps an end that is too high.
    runs = range_runs(key_integer(env, coder, "NSLocation"), key_integer(env, coder, "NSLength"));
  } else if (count > 1) {
    GuestAddr data = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_new_autoreleased(env, "NSRangeData")});
    // Without a data object the list is empty, so the first take fails and the set stays empty.
    const std::vector<uint8_t> bytes = data ? ns_data_bytes(env, data) : std::vector<uint8_t>{};
    size_t at = 0;
    // A number longer than five groups, or cut off, ends the list.
    auto take = [&]() -> std::optional<uint64_t> {
      uint64_t v = 0;
      // Five groups carry 35 bits, enough for the largest length, 2^32. The bytes AC 02 give 0x2C
      // + (2 << 7) = 300.
      for (int shift = 0; at < bytes.size() && shift < 35; shift += 7) {
        uint8_t b = bytes[at++];
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
      }
      return std::nullopt;
    };
    // The count comes from the archive, but each pair uses at least two bytes and the loop breaks
    // when they run out, so the data bounds the work.
    for (uint32_t i = 0; i < count; i++) {
      // The declarators are evaluated from left to right, so the location is read before the
      // length, as they were written.
      std::optional<uint64_t> loc = take(), len = take();
      if (!loc || !len || *loc > kTop) break;
      // A length of 0 is skipped because at location 0 the end would wrap to the largest value.
      // Ends are capped at 0xFFFFFFFE as in range_runs, and add sorts and joins pairs that come
      // out of order or overlap.
      if (*len) runs.add(*loc, std::min<uint64_t>(*loc + *len - 1, kTop - 1));
    }
  }
  return enter(env, self, std::move(runs));
}

constexpr HostMethod kIndexSetClassMethods[] = {
    {"indexSet", host_fn<&NSIndexSet_class_indexSet>},
    {"indexSetWithIndex:", host_fn<&NSIndexSet_class_indexSetWithIndex>},
    {"indexSetWithIndexesInRange:", host_fn<&NSIndexSet_class_indexSetWithIndexesInRange>},
    {"indexSetWithIndexSet:", host_fn<&NSIndexSet_class_indexSetWithIndexSet>},
};
// The entries marked leaf have bodies that call no block, send no message and create no guest
// object. A body that begins to do so no longer fits the others that carry the mark.
constexpr HostMethod kIndexSetMethods[] = {
    {"init", host_fn<&NSIndexSet_init>},
    {"initWithIndex:", host_fn<&NSIndexSet_initWithIndex>},
    {"initWithIndexesInRange:", host_fn<&NSIndexSet_initWithIndexesInRange>},
    {"initWithIndexSet:", host_fn<&NSIndexSet_initWithIndexSet>},
    {"encodeWithCoder:", host_fn<&NSIndexSet_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSIndexSet_initWithCoder>},
    {"count", host_fn<&NSIndexSet_count>, HostCallKind::leaf},
    {"firstIndex", host_fn<&NSIndexSet_firstIndex>, HostCallKind::leaf},
    {"lastIndex", host_fn<&NSIndexSet_lastIndex>, HostCallKind::leaf},
    {"indexGreaterThanIndex:", host_fn<&NSIndexSet_indexGreaterThanIndex>, HostCallKind::leaf},
    {"indexGreaterThanOrEqualToIndex:", host_fn<&NSIndexSet_indexGreaterThanOrEqualToIndex>, HostCallKind::leaf},
    {"indexLessThanIndex:", host_fn<&NSIndexSet_indexLessThanIndex>, HostCallKind::leaf},
    {"indexLessThanOrEqualToIndex:", host_fn<&NSIndexSet_indexLessThanOrEqualToIndex>, HostCallKind::leaf},
    {"containsIndex:", host_fn<&NSIndexSet_containsIndex>, HostCallKind::leaf},
    {"containsIndexes:", host_fn<&NSIndexSet_containsIndexes>, HostCallKind::leaf},
    {"containsIndexesInRange:", host_fn<&NSIndexSet_containsIndexesInRange>, HostCallKind::leaf},
    {"intersectsIndexesInRange:", host_fn<&NSIndexSet_intersectsIndexesInRange>, HostCallKind::leaf},
    {"countOfIndexesInRange:", host_fn<&NSIndexSet_countOfIndexesInRange>, HostCallKind::leaf},
    {"getIndexes:maxCount:inIndexRange:", host_fn<&NSIndexSet_getIndexes>},
    {"isEqual:", host_fn<&NSIndexSet_isEqual>, HostCallKind::leaf},
    {"isEqualToIndexSet:", host_fn<&NSIndexSet_isEqual>, HostCallKind::leaf},
    {"hash", host_fn<&NSIndexSet_hash>, HostCallKind::leaf},
    {"description", host_fn<&NSIndexSet_description>},
    {"copyWithZone:", host_fn<&NSIndexSet_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSIndexSet_mutableCopyWithZone>},
    {"enumerateIndexesUsingBlock:", host_fn<&NSIndexSet_enumerateIndexesUsingBlock>},
    {"enumerateIndexesWithOptions:usingBlock:", host_fn<&NSIndexSet_enumerateIndexesWithOptions>},
    {"indexPassingTest:", host_fn<&NSIndexSet_indexPassingTest>},
    {"indexWithOptions:passingTest:", host_fn<&NSIndexSet_indexWithOptions>},
    {"indexInRange:options:passingTest:", host_fn<&NSIndexSet_indexInRange>},
    {"indexesPassingTest:", host_fn<&NSIndexSet_indexesPassingTest>},
    {"indexesWithOptions:passingTest:", host_fn<&NSIndexSet_indexesWithOptions>},
    {"indexesInRange:options:passingTest:", host_fn<&NSIndexSet_indexesInRange>},
    {"enumerateIndexesInRange:options:usingBlock:", host_fn<&NSIndexSet_enumerateIndexesInRange>},
    {"enumerateRangesUsingBlock:", host_fn<&NSIndexSet_enumerateRangesUsingBlock>},
    {"enumerateRangesWithOptions:usingBlock:", host_fn<&NSIndexSet_enumerateRangesWithOptions>},
    {"enumerateRangesInRange:options:usingBlock:", host_fn<&NSIndexSet_enumerateRangesInRange>},
};
// Only the changing methods are listed; queries, initialisers and coding reach a mutable set
// through its superclass, NSIndexSet.
constexpr HostMethod kIndexSetMutableMethods[] = {
    {"addIndex:", host_fn<&NSMutableIndexSet_addIndex>, HostCallKind::leaf},
    {"addIndexes:", host_fn<&NSMutableIndexSet_addIndexes>, HostCallKind::leaf},
    {"addIndexesInRange:", host_fn<&NSMutableIndexSet_addIndexesInRange>, HostCallKind::leaf},
    {"removeIndex:", host_fn<&NSMutableIndexSet_removeIndex>, HostCallKind::leaf},
    {"removeIndexes:", host_fn<&NSMutableIndexSet_removeIndexes>, HostCallKind::leaf},
    {"removeIndexesInRange:", host_fn<&NSMutableIndexSet_removeIndexesInRange>, HostCallKind::leaf},
    {"removeAllIndexes", host_fn<&NSMutableIndexSet_removeAllIndexes>, HostCallKind::leaf},
    {"shiftIndexesStartingAtIndex:by:", host_fn<&NSMutableIndexSet_shift>, HostCallKind::leaf},
};
// NSMutableIndexSet has no class methods of its own: it inherits the factories, which allocate
// from the receiver's class.
constexpr HostClassDescriptor kIndexSetClasses[] = {
    {"NSIndexSet", kIndexSetClassMethods, kIndexSetMethods, "NSObject"},
    {"NSMutableIndexSet", {}, kIndexSetMutableMethods, "NSIndexSet"},
};

}  // namespace

// Returns a copy that stays valid while guest code runs or the object changes, at a cost that
// grows with the number of runs. Address 0 or an object without index set state gives an empty
// set.
IndexRuns ns_index_set_indexes(Environment& env, GuestAddr obj) {
  NsIndexSetState* s = index_set_state_of(env, obj);
  return s ? s->indexes : IndexRuns{};
}

// The span views a constant table with static storage, so it stays valid for the life of the
// program.
std::span<const HostClassDescriptor> foundation_index_set_classes() { return kIndexSetClasses; }

}  // namespace vh
