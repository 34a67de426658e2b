// The CFArray creation and editing functions, and the two CF collection kinds without a
// Foundation counterpart: raw arrays (CFArrays made with NULL callbacks, whose elements are plain
// words never retained, released or compared) and bit vectors. The editing functions are
// messages, so they serve NSMutableArrays and raw arrays alike.
#include <algorithm>
#include <new>

#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/foundation/equality.h"
#include "runtime/core/run_loop.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// The words of a __CFRawArray.
struct CfRawArrayState {
  // Each element is the 32-bit word the caller passed, so 0 is an ordinary element and the same
  // word may appear more than once.
  std::vector<uint32_t> words;
};
// The second name is the suffix of the objc_host_object_get_ and objc_host_object_insert_ calls
// used below.
VH_HOST_STATE_ACCESSORS(CfRawArrayState, cfrawarray)

// The bits of a __CFBitVector, packed 64 to a word (bit i is bit i % 64 of word i / 64); bits at
// and past the count are always 0.
struct CfBitVectorState {
  // Holds exactly count / 64 words, rounded up. With 70 bits there are 2 words, and bit 69 is bit
  // 5 of words[1].
  std::vector<uint64_t> words;
  // The public index and range checks compare with this, not with the room in words, because the
  // last word may have spare bits.
  uint32_t count = 0;
};
VH_HOST_STATE_ACCESSORS(CfBitVectorState, cfbitvector)

using namespace cf_detail;

namespace {

// ---- raw arrays ----

// The receiver's words; an object without raw-array state gets an empty one first.
std::vector<uint32_t>& words_of(Environment& env, GuestAddr self) {
  // The result is a reference into the object's state, so an edit through it changes the array
  // itself. A receiver without state behaves as an empty array instead of failing.
  ObjcRuntime& rt = objc_runtime(env);
  if (CfRawArrayState* s = objc_host_object_get_cfrawarray(rt, self)) return s->words;
  return objc_host_object_insert_cfrawarray(rt, self, {}).words;
}

// Every raw array starts here. The inserted state is what marks it: cf_raw_array_words tells raw
// arrays from other objects by that state, not by the class.
GuestAddr new_raw_array(Environment& env, std::vector<uint32_t> words) {
  GuestAddr obj = alloc_of(env, "__CFRawArray");
  objc_host_object_insert_cfrawarray(objc_runtime(env), obj, {std::move(words)});
  return obj;
}

uint32_t RawArray_count(Environment& env, GuestAddr self, GuestAddr) { return uint32_t(words_of(env, self).size()); }

// The one raw method that raises for a bad index; replace and remove ignore one, and insert clamps
// it.
uint32_t RawArray_objectAtIndex(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  std::vector<uint32_t>& w = words_of(env, self);
  // Must come before the read, because a vector's operator[] does no bounds check.
  if (index >= w.size()) objc_raise_exception(env, "NSRangeException", "CFArrayGetValueAtIndex: index out of bounds");
  return w[index];
}

void RawArray_addObject(Environment& env, GuestAddr self, GuestAddr, uint32_t word) {
  words_of(env, self).push_back(word);
}

// Words from the index on move up by one.
void RawArray_insertObject(Environment& env, GuestAddr self, GuestAddr, uint32_t word, uint32_t index) {
  std::vector<uint32_t>& w = words_of(env, self);
  // An index past the end is clamped to the end: inserting at 9 into 5 words appends at 5. A
  // negative CFIndex arrives as a huge unsigned number (-1 as 4294967295) and so appends as well.
  w.insert(w.begin() + std::min<size_t>(index, w.size()), word);
}

// An index at or past the end changes nothing. CFArraySetValueAtIndex handles index == count
// itself, by appending.
void RawArray_replaceObject(Environment& env, GuestAddr self, GuestAddr, uint32_t index, uint32_t word) {
  std::vector<uint32_t>& w = words_of(env, self);
  if (index < w.size()) w[index] = word;
}

// Later words move down by one, which CFArrayReplaceValues relies on when it removes repeatedly at
// one index. An index past the end is ignored.
void RawArray_removeObject(Environment& env, GuestAddr self, GuestAddr, uint32_t index) {
  std::vector<uint32_t>& w = words_of(env, self);
  if (index < w.size()) w.erase(w.begin() + index);
}

void RawArray_removeAllObjects(Environment& env, GuestAddr self, GuestAddr) { words_of(env, self).clear(); }

GuestAddr RawArray_mutableCopy(Environment& env, GuestAddr self, GuestAddr) {
  // The words are copied out before the new object is made, so no reference into this array's
  // state is held while another object's state is inserted.
  std::vector<uint32_t> copy = words_of(env, self);
  return new_raw_array(env, std::move(copy));
}

// The selectors are those of NSMutableArray, which lets the CF editing functions send one message
// whatever the array's kind. mutableCopy is the one entry not marked leaf, and the one that
// allocates an object. There is no copy entry, so CFArrayCreateCopy copies raw arrays itself.
constexpr HostMethod kRawArrayMethods[] = {
    {"count", host_fn<&RawArray_count>, HostCallKind::leaf},
    {"objectAtIndex:", host_fn<&RawArray_objectAtIndex>, HostCallKind::leaf},
    {"addObject:", host_fn<&RawArray_addObject>, HostCallKind::leaf},
    {"insertObject:atIndex:", host_fn<&RawArray_insertObject>, HostCallKind::leaf},
    {"replaceObjectAtIndex:withObject:", host_fn<&RawArray_replaceObject>, HostCallKind::leaf},
    {"removeObjectAtIndex:", host_fn<&RawArray_removeObject>, HostCallKind::leaf},
    {"removeAllObjects", host_fn<&RawArray_removeAllObjects>, HostCallKind::leaf},
    {"mutableCopy", host_fn<&RawArray_mutableCopy>},
};

// The bit vector class lists no methods: the CFBitVector functions reach its host state directly
// through bits_of.
constexpr HostClassDescriptor kRawArrayClasses[] = {
    {"__CFRawArray", {}, kRawArrayMethods, "NSObject"},
    {"__CFBitVector", {}, {}, "NSObject"},
};

// The array for the callbacks: the CF-type ones make a Foundation array of cls (elements
// retained), NULL a raw array; any other structure is not supported.
GuestAddr array_for_callbacks(Environment& env, std::string_view class_name, std::vector<uint32_t> words,
                              GuestAddr callbacks, std::string_view function) {
  // The callbacks are recognised by address alone. A structure with the same contents at another
  // address counts as custom and ends in the fatal stop below.
  if (callbacks == cf_array_callbacks_address(env))
    return ns_array_new_with_objects(env, objc_class_by_name(env, class_name), words);
  // The class name plays no part here: CFArrayCreate and CFArrayCreateMutable with NULL callbacks
  // give the same kind of object, which answers the editing messages too.
  if (!callbacks) return new_raw_array(env, std::move(words));
  // Nothing is returned after this call, so the function depends on env_guest_crash not coming
  // back.
  env_guest_crash(env, std::string(function) + " with custom callbacks is not implemented yet");
}

GuestAddr CFArrayCreate(Environment& env, GuestAddr, GuestAddr values, int32_t count, GuestAddr callbacks) {
  // The values are read out of guest memory here, so later changes to the caller's buffer do not
  // reach the array.
  return array_for_callbacks(env, "NSArray", read_words(env, values, count), callbacks, "CFArrayCreate");
}

// The capacity argument is ignored: it neither reserves room nor limits growth.
GuestAddr CFArrayCreateMutable(Environment& env, GuestAddr, int32_t, GuestAddr callbacks) {
  return array_for_callbacks(env, "NSMutableArray", {}, callbacks, "CFArrayCreateMutable");
}

// No branch on the kind of array is needed, because a raw array has its own mutableCopy and an
// NSArray answers the same message.
GuestAddr CFArrayCreateMutableCopy(Environment& env, GuestAddr, int32_t, GuestAddr array) {
  return send(env, array, "mutableCopy");
}

void CFArrayAppendValue(Environment& env, GuestAddr array, uint32_t value) { send(env, array, "addObject:", {value}); }

// The index is passed on unchecked as an unsigned number; the receiver decides what an index out
// of range does.
void CFArrayInsertValueAtIndex(Environment& env, GuestAddr array, int32_t index, uint32_t value) {
  send(env, array, "insertObject:atIndex:", {value, uint32_t(index)});
}

void CFArraySetValueAtIndex(Environment& env, GuestAddr array, int32_t index, uint32_t value) {
  // An index equal to the count appends, any other replaces. With 3 elements, index 3 adds a
  // fourth and index 1 overwrites the second. For a raw array, index 4 would then be ignored by
  // the replace method.
  if (uint32_t(index) == send(env, array, "count"))
    send(env, array, "addObject:", {value});
  else
    send(env, array, "replaceObjectAtIndex:withObject:", {uint32_t(index), value});
}

void CFArrayRemoveValueAtIndex(Environment& env, GuestAddr array, int32_t index) {
  send(env, array, "removeObjectAtIndex:", {uint32_t(index)});
}

void CFArrayRemoveAllValues(Environment& env, GuestAddr array) { send(env, array, "removeAllObjects"); }

// A range of the array's elements, or the range exception naming the function: a negative
// location or length lies outside the array too.
void check_range(Environment& env, GuestAddr array, int32_t location, int32_t length, std::string_view function) {
  // The count is asked by message, so the check serves raw arrays and Foundation arrays alike.
  const uint32_t count = send(env, array, "count");
  // The sum is made in 64 bits because location 2147483647 plus length 1 would overflow int32_t.
  // An empty range at the very end passes: {3, 0} is fine for 3 elements, {3, 1} is not.
  if (location < 0 || length < 0 || int64_t(location) + length > int64_t(count))
    objc_raise_exception(env, "NSRangeException",
                         std::string(function) + ": range {" + std::to_string(location) + ", " +
                             std::to_string(length) + "} beyond bounds " + std::to_string(count));
}

// The new values go in before the old ones leave: an old element that is also a new one is
// held by the array throughout.
void CFArrayReplaceValues(Environment& env, GuestAddr array, int32_t location, int32_t length, GuestAddr new_values,
                          int32_t new_count) {
  // Runs before any edit, so a bad range leaves the array as it was.
  check_range(env, array, location, length, "CFArrayReplaceValues");
  // The new values are read in full before the first message is sent.
  std::vector<GuestAddr> values = read_words(env, new_values, new_count);
  // Replacing {1, 2} of [A, B, C, D] with X first gives [A, X, B, C, D]. Each further value goes
  // one place later, which keeps their order.
  for (size_t i = 0; i < values.size(); i++)
    send(env, array, "insertObject:atIndex:", {values[i], uint32_t(location + i)});
  // The old elements now begin just after the inserted ones: in the example, 1 + 1 = 2.
  const uint32_t at = uint32_t(location) + uint32_t(values.size());
  // The index stays the same because each removal brings the next old element down to it. Removing
  // twice at 2 turns [A, X, B, C, D] into [A, X, D].
  for (int32_t i = 0; i < length; i++) send(env, array, "removeObjectAtIndex:", {at});
}

void CFArrayGetValues(Environment& env, GuestAddr array, int32_t location, int32_t length, GuestAddr values) {
  check_range(env, array, location, length, "CFArrayGetValues");
  // Returns before the destination is looked at, so an empty range accepts any pointer, NULL
  // included.
  if (length == 0) return;
  ns_check_array_count(env, uint32_t(length), "CFArrayGetValues");
  // The whole destination, 4 bytes an element, is checked before the first write: 3 elements need
  // 12 bytes.
  mem(env).check(values, uint64_t(length) * 4);
  for (int32_t i = 0; i < length; i++)
    mem(env).write_u32(values + 4 * uint32_t(i), send(env, array, "objectAtIndex:", {uint32_t(location + i)}));
}

void CFArrayAppendArray(Environment& env, GuestAddr array, GuestAddr other, int32_t location, int32_t length) {
  check_range(env, other, location, length, "CFArrayAppendArray");
  ns_check_array_count(env, uint32_t(length), "CFArrayAppendArray");
  // The range is read in full before the first append. Appending [A, B] to itself with range {0,
  // 2} adds the two elements it had at the call and gives [A, B, A, B].
  std::vector<GuestAddr> values;
  for (int32_t i = 0; i < length; i++) values.push_back(send(env, other, "objectAtIndex:", {uint32_t(location + i)}));
  for (GuestAddr v : values) send(env, array, "addObject:", {v});
}

// ---- reading and searching ----

// The array's elements (words of a raw array) and whether two of them count as the same value:
// identity for a raw array, CFEqual (isEqual:) for the objects of any other.
struct Elements {
  // A copy of the requested range only, so items[0] is the element at location and a result index
  // must have location added back.
  std::vector<uint32_t> items;
  // Selects the comparison in same_value.
  bool raw = false;
};
Elements elements_in(Environment& env, GuestAddr array, int32_t location, int32_t length, std::string_view function) {
  // The iterator arithmetic below needs a range that lies within the array, so this check has to
  // come first.
  check_range(env, array, location, length, function);
  // The optional serves twice: its value is the words, and its presence says the array is raw.
  std::optional<std::vector<uint32_t>> raw = cf_raw_array_words(env, array);
  std::vector<uint32_t> all = raw ? std::move(*raw) : ns_array_to_vec(env, array);
  // Moving the vector out of raw leaves the optional engaged, so has_value() still tells the kind
  // here.
  return {std::vector<uint32_t>(all.begin() + location, all.begin() + location + length), raw.has_value()};
}
// Two distinct string objects with the same text are one value in an object array but two in a raw
// array, where only the words are compared.
bool same_value(Environment& env, const Elements& e, uint32_t a, uint32_t b) {
  return e.raw ? a == b : ns_object_is_equal(env, a, b);
}
// Stops at the first match; an empty range contains nothing.
bool CFArrayContainsValue(Environment& env, GuestAddr array, int32_t location, int32_t length, uint32_t value) {
  const Elements e = elements_in(env, array, location, length, "CFArrayContainsValue");
  return std::any_of(e.items.begin(), e.items.end(), [&](uint32_t v) { return same_value(env, e, v, value); });
}
// Looks at every element of the range, since duplicates each count.
int32_t CFArrayGetCountOfValue(Environment& env, GuestAddr array, int32_t location, int32_t length, uint32_t value) {
  const Elements e = elements_in(env, array, location, length, "CFArrayGetCountOfValue");
  return int32_t(std::count_if(e.items.begin(), e.items.end(), [&](uint32_t v) { return same_value(env, e, v, value); }));
}
// The first (or last) index of the value within the range, or kCFNotFound (-1).
int32_t CFArrayGetFirstIndexOfValue(Environment& env, GuestAddr array, int32_t location, int32_t length, uint32_t value) {
  const Elements e = elements_in(env, array, location, length, "CFArrayGetFirstIndexOfValue");
  // A match at items[1] of range {5, 3} is reported as index 6, its place in the whole array.
  for (size_t i = 0; i < e.items.size(); i++)
    if (same_value(env, e, e.items[i], value)) return location + int32_t(i);
  return -1;
}
int32_t CFArrayGetLastIndexOfValue(Environment& env, GuestAddr array, int32_t location, int32_t length, uint32_t value) {
  const Elements e = elements_in(env, array, location, length, "CFArrayGetLastIndexOfValue");
  // The test reads i before decrementing it, so the body sees size - 1 down to 0. The unsigned
  // counter never wraps inside the body, and an empty range skips it.
  for (size_t i = e.items.size(); i-- > 0;)
    if (same_value(env, e, e.items[i], value)) return location + int32_t(i);
  return -1;
}
// The applier is called with each element of the range in order and the context.
void CFArrayApplyFunction(Environment& env, GuestAddr array, int32_t location, int32_t length, GuestAddr applier,
                          GuestAddr context) {
  // The range is copied before the first call, so an applier that edits the array does not change
  // which elements are visited.
  const Elements e = elements_in(env, array, location, length, "CFArrayApplyFunction");
  for (uint32_t v : e.items) env_call_guest(env, applier, {v, context});
}
// Binary search of a range sorted by the comparator: the index of an element equal to the value,
// else where the value would be inserted (the range's end when it is greater than all).
int32_t CFArrayBSearchValues(Environment& env, GuestAddr array, int32_t location, int32_t length, uint32_t value,
                             GuestAddr comparator, GuestAddr context) {
  const Elements e = elements_in(env, array, location, length, "CFArrayBSearchValues");
  // Throughout the loop, elements before lo compare less than the value and those from hi on
  // compare greater, so when the two meet that is the insertion point.
  size_t lo = 0, hi = e.items.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    // The result comes back as an unsigned register value and has to be made signed, or a negative
    // answer would look like a large positive one.
    const int32_t order = int32_t(uint32_t(env_call_guest(env, comparator, {e.items[mid], value, context})));
    // Searching 10, 20, 30 for 25: mid 1 holds 20, so lo becomes 2; mid 2 holds 30, so hi becomes
    // 2; the answer is location + 2. Among equal elements the one probed first is returned, which
    // need not be the first of them.
    if (order < 0) lo = mid + 1;
    else if (order > 0) hi = mid;
    else return location + int32_t(mid);
  }
  return location + int32_t(lo);
}
GuestAddr CFArrayCreateCopy(Environment& env, GuestAddr, GuestAddr array) {
  // Raw arrays are copied here because their class has no copy method. The result is a new object
  // with its own words.
  if (std::optional<std::vector<uint32_t>> raw = cf_raw_array_words(env, array)) return new_raw_array(env, std::move(*raw));
  return send(env, array, "copy");
}
void CFArrayExchangeValuesAtIndices(Environment& env, GuestAddr array, int32_t i, int32_t j) {
  // Each index is checked as a range of length 1, so it must be below the count. The smaller goes
  // first, which makes a negative index the one reported.
  check_range(env, array, std::min(i, j), 1, "CFArrayExchangeValuesAtIndices");
  check_range(env, array, std::max(i, j), 1, "CFArrayExchangeValuesAtIndices");
  if (i == j) return;
  const uint32_t a = send(env, array, "objectAtIndex:", {uint32_t(i)});
  const uint32_t b = send(env, array, "objectAtIndex:", {uint32_t(j)});
  const bool raw = cf_raw_array_words(env, array).has_value();
  // Replacing index i drops the array's reference to a. If that were the last one, a would be gone
  // before it is stored at j, so it is held across both replacements. Raw words are left alone, as
  // they need not be objects.
  if (!raw) objc_retain(env, a);
  send(env, array, "replaceObjectAtIndex:withObject:", {uint32_t(i), b});
  send(env, array, "replaceObjectAtIndex:withObject:", {uint32_t(j), a});
  // By now the array holds a again at j.
  if (!raw) objc_release(env, a);
}

// ---- bit vectors ----

CfBitVectorState* bits_of(Environment& env, GuestAddr obj) {
  // NULL and an object that is not a bit vector both give a null state. Readers then answer 0,
  // false or -1, and editing functions do nothing.
  return obj ? objc_host_object_get_cfbitvector(objc_runtime(env), obj) : nullptr;
}

// Makes the vector count bits long: a longer one is cut, a shorter one extended with 0 bits.
// Host memory that cannot be had is a fatal stop.
void resize_bits(Environment& env, CfBitVectorState& s, uint32_t count) {
  try {
    // The sum is widened to 64 bits because a count near 4294967295 plus 63 would wrap. 65 bits
    // need 2 words. Words added by resize start as 0, so new bits read as 0.
    s.words.resize((uint64_t(count) + 63) / 64);
  } catch (const std::bad_alloc&) {
    env_guest_crash(env, "CFBitVector: no host memory for " + std::to_string(count) + " bits");
  }
  // Cutting 100 bits to 70 keeps the low 6 bits of words[1] (mask 63) and clears the rest. Without
  // this a later extension would bring the old bits back. For a multiple of 64 there is no partial
  // word, and words[count / 64] would lie past the end.
  if (count < s.count && count % 64) s.words[count / 64] &= (uint64_t(1) << (count % 64)) - 1;
  s.count = count;
}

GuestAddr new_bit_vector(Environment& env, CfBitVectorState s) {
  GuestAddr obj = alloc_of(env, "__CFBitVector");
  objc_host_object_insert_cfbitvector(objc_runtime(env), obj, std::move(s));
  return obj;
}

GuestAddr CFBitVectorCreate(Environment& env, GuestAddr, GuestAddr bytes, int32_t bit_count) {
  CfBitVectorState s;
  // A negative count makes an empty vector.
  uint32_t n = uint32_t(std::max(bit_count, 0));
  resize_bits(env, s, n);
  // NULL bytes leave the n bits at 0.
  if (bytes && n) {
    // The span is rounded up to whole bytes: 10 bits read 2 bytes.
    std::span<const uint8_t> b = mem(env).bytes(bytes, GuestSize((uint64_t(n) + 7) / 8));
    // The source holds its first bit in the highest bit of a byte, while a state word counts from
    // the lowest. The byte 0xA0 has bits 0 and 2 set and becomes the word value 5.
    for (uint32_t i = 0; i < n; i++)
      if (b[i / 8] >> (7 - i % 8) & 1) s.words[i / 64] |= uint64_t(1) << (i % 64);
  }
  return new_bit_vector(env, std::move(s));
}

GuestAddr CFBitVectorCreateMutableCopy(Environment& env, GuestAddr, int32_t capacity, GuestAddr vector) {
  CfBitVectorState s;
  // A NULL source, or an object of another kind, gives an empty vector rather than a failure.
  if (const CfBitVectorState* from = bits_of(env, vector)) s = *from;
  // The capacity only reserves memory; the count stays that of the source. Capacity 200 for a
  // 70-bit vector reserves 4 words and still leaves 70 bits.
  if (capacity > 0 && uint32_t(capacity) > s.count) {
    try {
      s.words.reserve((uint64_t(capacity) + 63) / 64);
    } catch (const std::bad_alloc&) {
      env_guest_crash(env, "CFBitVector: no host memory for " + std::to_string(capacity) + " bits");
    }
  }
  return new_bit_vector(env, std::move(s));
}

int32_t CFBitVectorGetCount(Environment& env, GuestAddr vector) {
  const CfBitVectorState* s = bits_of(env, vector);
  return s ? int32_t(s->count) : 0;
}

uint32_t CFBitVectorGetBitAtIndex(Environment& env, GuestAddr vector, uint32_t index) {
  const CfBitVectorState* s = bits_of(env, vector);
  // An index at or past the count reads as 0, whereas the range functions below stop the program.
  if (!s || index >= s->count) return 0;
  return uint32_t(s->words[index / 64] >> (index % 64) & 1);
}

void CFBitVectorSetBitAtIndex(Environment& env, GuestAddr vector, uint32_t index, uint32_t value) {
  CfBitVectorState* s = bits_of(env, vector);
  // Ignoring an index past the count also keeps the spare bits of the last word at 0, which
  // resize_bits depends on when it extends a vector.
  if (!s || index >= s->count) return;
  uint64_t bit = uint64_t(1) << (index % 64);
  if (value) s->words[index / 64] |= bit;
  else s->words[index / 64] &= ~bit;
}

void CFBitVectorSetCount(Environment& env, GuestAddr vector, int32_t count) {
  // A negative count empties the vector.
  if (CfBitVectorState* s = bits_of(env, vector)) resize_bits(env, *s, uint32_t(std::max(count, 0)));
}

// The bits [location, location + length) of the vector, checked: a range past the count is a
// fatal stop under the function's name, as the platform's assertion is.
std::pair<uint32_t, uint32_t> bit_range(Environment& env, const CfBitVectorState& s, int32_t location, int32_t length,
                                        std::string_view function) {
  // The signs are tested first, because a negative number widened to uint64_t would become huge
  // and could wrap the sum. An empty range that starts at the count passes.
  if (location < 0 || length < 0 || uint64_t(location) + uint64_t(length) > s.count)
    env_guest_crash(env, std::string(function) + ": range {" + std::to_string(location) + ", " + std::to_string(length) +
                             "} beyond count " + std::to_string(s.count));
  // The second number is the index after the last bit, so callers loop from first up to but not
  // including second.
  return {uint32_t(location), uint32_t(location) + uint32_t(length)};
}
// Does no bounds check: callers pass indexes that bit_range or a loop up to the count has already
// limited.
bool bit_at(const CfBitVectorState& s, uint32_t i) { return s.words[i / 64] >> (i % 64) & 1; }
// Needs an index below the count, as bit_at does; a set bit past it would break the rule that
// spare bits are 0.
void put_bit(CfBitVectorState& s, uint32_t i, bool value) {
  const uint64_t bit = uint64_t(1) << (i % 64);
  if (value) s.words[i / 64] |= bit;
  else s.words[i / 64] &= ~bit;
}

GuestAddr CFBitVectorCreateCopy(Environment& env, GuestAddr, GuestAddr vector) {
  CfBitVectorState s;
  if (const CfBitVectorState* from = bits_of(env, vector)) s = *from;
  return new_bit_vector(env, std::move(s));
}
// The vector starts with 0 bits whatever capacity is asked for, so CFBitVectorSetCount has to come
// before CFBitVectorSetBitAtIndex has an effect.
GuestAddr CFBitVectorCreateMutable(Environment& env, GuestAddr, int32_t) { return new_bit_vector(env, {}); }
int32_t CFBitVectorGetCountOfBit(Environment& env, GuestAddr vector, int32_t location, int32_t length, uint32_t value) {
  const CfBitVectorState* s = bits_of(env, vector);
  // Comes before the range check, so a NULL vector answers 0 for any range at all.
  if (!s) return 0;
  auto [from, to] = bit_range(env, *s, location, length, "CFBitVectorGetCountOfBit");
  int32_t n = 0;
  // bool(value) makes every non-zero value mean 1. Comparing instead of testing lets the same loop
  // count 0 bits: 1, 0, 0 with value 0 gives 2.
  for (uint32_t i = from; i < to; ++i) n += bit_at(*s, i) == bool(value);
  return n;
}
bool CFBitVectorContainsBit(Environment& env, GuestAddr vector, int32_t location, int32_t length, uint32_t value) {
  const CfBitVectorState* s = bits_of(env, vector);
  if (!s) return false;
  auto [from, to] = bit_range(env, *s, location, length, "CFBitVectorContainsBit");
  // An empty range runs no step and so contains neither 1 nor 0.
  for (uint32_t i = from; i < to; ++i)
    if (bit_at(*s, i) == bool(value)) return true;
  return false;
}
int32_t CFBitVectorGetFirstIndexOfBit(Environment& env, GuestAddr vector, int32_t location, int32_t length,
                                      uint32_t value) {
  const CfBitVectorState* s = bits_of(env, vector);
  if (!s) return -1;
  auto [from, to] = bit_range(env, *s, location, length, "CFBitVectorGetFirstIndexOfBit");
  // The index returned counts from the start of the vector, not from location.
  for (uint32_t i = from; i < to; ++i)
    if (bit_at(*s, i) == bool(value)) return int32_t(i);
  return -1;
}
int32_t CFBitVectorGetLastIndexOfBit(Environment& env, GuestAddr vector, int32_t location, int32_t length,
                                     uint32_t value) {
  const CfBitVectorState* s = bits_of(env, vector);
  if (!s) return -1;
  auto [from, to] = bit_range(env, *s, location, length, "CFBitVectorGetLastIndexOfBit");
  // i stays one above the bit looked at. Counting the bit itself down would wrap the unsigned
  // index when the range starts at 0.
  for (uint32_t i = to; i > from; --i)
    if (bit_at(*s, i - 1) == bool(value)) return int32_t(i - 1);
  return -1;
}
void CFBitVectorFlipBitAtIndex(Environment& env, GuestAddr vector, int32_t index) {
  CfBitVectorState* s = bits_of(env, vector);
  if (!s) return;
  // Called for its check alone; the range it returns is not needed.
  bit_range(env, *s, index, 1, "CFBitVectorFlipBitAtIndex");
  put_bit(*s, uint32_t(index), !bit_at(*s, uint32_t(index)));
}
void CFBitVectorFlipBits(Environment& env, GuestAddr vector, int32_t location, int32_t length) {
  CfBitVectorState* s = bits_of(env, vector);
  if (!s) return;
  auto [from, to] = bit_range(env, *s, location, length, "CFBitVectorFlipBits");
  for (uint32_t i = from; i < to; ++i) put_bit(*s, i, !bit_at(*s, i));
}
void CFBitVectorSetBits(Environment& env, GuestAddr vector, int32_t location, int32_t length, uint32_t value) {
  CfBitVectorState* s = bits_of(env, vector);
  if (!s) return;
  auto [from, to] = bit_range(env, *s, location, length, "CFBitVectorSetBits");
  // value turns into a bool in the call, so any non-zero number sets the bits.
  for (uint32_t i = from; i < to; ++i) put_bit(*s, i, value);
}
void CFBitVectorSetAllBits(Environment& env, GuestAddr vector, uint32_t value) {
  // Runs to the count rather than filling whole words, which leaves the spare bits of the last
  // word at 0.
  if (CfBitVectorState* s = bits_of(env, vector))
    for (uint32_t i = 0; i < s->count; ++i) put_bit(*s, i, value);
}
// The range's bits packed first bit highest into (length + 7) / 8 bytes, the last byte's unused
// low bits 0, as CFBitVectorCreate reads them.
void CFBitVectorGetBits(Environment& env, GuestAddr vector, int32_t location, int32_t length, GuestAddr bytes) {
  const CfBitVectorState* s = bits_of(env, vector);
  if (!s) return;
  auto [from, to] = bit_range(env, *s, location, length, "CFBitVectorGetBits");
  // The bytes are put together on the host and written in one go. They start at 0, so only the 1
  // bits need work.
  std::vector<uint8_t> out((uint64_t(to - from) + 7) / 8, 0);
  // Output positions count from the start of the range, not of the vector. Range {3, 2} with both
  // bits set gives the single byte 0xC0.
  for (uint32_t i = from; i < to; ++i)
    if (bit_at(*s, i)) out[(i - from) / 8] |= uint8_t(0x80 >> ((i - from) % 8));
  // An empty range writes nothing and does not touch the destination pointer.
  if (!out.empty()) mem(env).write_bytes(bytes, out);
}
uint32_t CFBitVectorGetTypeID(Environment&) { return 24; }

// No CFArray function is marked leaf: the editing ones send messages, and CFArrayApplyFunction and
// CFArrayBSearchValues call functions of the app.
constexpr HostFunctionEntry kRawArrayFunctions[] = {
    {"_CFArrayCreate", host_fn<&CFArrayCreate>},
    {"_CFArrayCreateMutable", host_fn<&CFArrayCreateMutable>},
    {"_CFArrayCreateMutableCopy", host_fn<&CFArrayCreateMutableCopy>},
    {"_CFArrayAppendValue", host_fn<&CFArrayAppendValue>},
    {"_CFArrayInsertValueAtIndex", host_fn<&CFArrayInsertValueAtIndex>},
    {"_CFArraySetValueAtIndex", host_fn<&CFArraySetValueAtIndex>},
    {"_CFArrayRemoveValueAtIndex", host_fn<&CFArrayRemoveValueAtIndex>},
    {"_CFArrayRemoveAllValues", host_fn<&CFArrayRemoveAllValues>},
    {"_CFArrayReplaceValues", host_fn<&CFArrayReplaceValues>},
    {"_CFArrayGetValues", host_fn<&CFArrayGetValues>},
    {"_CFArrayAppendArray", host_fn<&CFArrayAppendArray>},
    {"_CFArrayContainsValue", host_fn<&CFArrayContainsValue>},
    {"_CFArrayGetCountOfValue", host_fn<&CFArrayGetCountOfValue>},
    {"_CFArrayGetFirstIndexOfValue", host_fn<&CFArrayGetFirstIndexOfValue>},
    {"_CFArrayGetLastIndexOfValue", host_fn<&CFArrayGetLastIndexOfValue>},
    {"_CFArrayApplyFunction", host_fn<&CFArrayApplyFunction>},
    {"_CFArrayBSearchValues", host_fn<&CFArrayBSearchValues>},
    {"_CFArrayCreateCopy", host_fn<&CFArrayCreateCopy>},
    {"_CFArrayExchangeValuesAtIndices", host_fn<&CFArrayExchangeValuesAtIndices>},
    {"_CFBitVectorCreate", host_fn<&CFBitVectorCreate>},
    {"_CFBitVectorCreateMutableCopy", host_fn<&CFBitVectorCreateMutableCopy>},
    {"_CFBitVectorGetCount", host_fn<&CFBitVectorGetCount>, HostCallKind::leaf},
    {"_CFBitVectorGetBitAtIndex", host_fn<&CFBitVectorGetBitAtIndex>, HostCallKind::leaf},
    {"_CFBitVectorSetBitAtIndex", host_fn<&CFBitVectorSetBitAtIndex>, HostCallKind::leaf},
    {"_CFBitVectorSetCount", host_fn<&CFBitVectorSetCount>, HostCallKind::leaf},
    {"_CFBitVectorCreateCopy", host_fn<&CFBitVectorCreateCopy>},
    {"_CFBitVectorCreateMutable", host_fn<&CFBitVectorCreateMutable>},
    {"_CFBitVectorGetCountOfBit", host_fn<&CFBitVectorGetCountOfBit>},
    {"_CFBitVectorContainsBit", host_fn<&CFBitVectorContainsBit>},
    {"_CFBitVectorGetFirstIndexOfBit", host_fn<&CFBitVectorGetFirstIndexOfBit>},
    {"_CFBitVectorGetLastIndexOfBit", host_fn<&CFBitVectorGetLastIndexOfBit>},
    {"_CFBitVectorFlipBitAtIndex", host_fn<&CFBitVectorFlipBitAtIndex>},
    {"_CFBitVectorFlipBits", host_fn<&CFBitVectorFlipBits>},
    {"_CFBitVectorSetBits", host_fn<&CFBitVectorSetBits>},
    {"_CFBitVectorSetAllBits", host_fn<&CFBitVectorSetAllBits>},
    {"_CFBitVectorGetBits", host_fn<&CFBitVectorGetBits>},
    {"_CFBitVectorGetTypeID", host_fn<&CFBitVectorGetTypeID>, HostCallKind::leaf},
};

}  // namespace

std::optional<std::vector<uint32_t>> cf_raw_array_words(Environment& env, GuestAddr array) {
  // Unlike words_of this adds no state to an object that has none, so it can be asked of a
  // Foundation array without turning it into a raw one.
  if (const CfRawArrayState* s = array ? objc_host_object_get_cfrawarray(objc_runtime(env), array) : nullptr)
    return s->words;
  return std::nullopt;
}

std::span<const HostFunctionEntry> cf_raw_array_functions() { return kRawArrayFunctions; }
std::span<const HostClassDescriptor> cf_classes() { return kRawArrayClasses; }

// Gives code outside this file's unnamed namespace a way to make the raw arrays used here.
GuestAddr cf_raw_array_new(Environment& env, std::vector<uint32_t> words) { return new_raw_array(env, std::move(words)); }

}  // namespace vh
