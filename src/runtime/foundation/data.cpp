/*
 * Implements NSData and NSMutableData as host functions over an NsDataState per object: the guest
 * address of the buffer, its length, its capacity and whether the data owns it. +alloc attaches a
 * first small buffer, initialisers replace it through install_copy or adopt, mutators grow it
 * through ns_data_reserve, and dealloc frees it. Readers go through DataBytes or ns_data_bytes,
 * which use that state or, for an app subclass with bytes of its own, send it messages. States
 * live in the runtime's store, so a pointer to one must be fetched again after a step that inserts
 * a new state. Constant tables bind selectors to the functions, and the file helpers turn guest
 * paths into host paths before touching the disk.
 */
#include "runtime/foundation/data.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/panic.h"
#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Floor for owned buffers, so that empty data still has a real block behind its bytes pointer.
constexpr GuestSize kMinBuffer = 16;

// The result points into the runtime's store and is null for an object without a state. Code that
// replaces the state has to look it up again afterwards.
NsDataState* state_of(Environment& env, GuestAddr obj) { return objc_host_object_get_nsdata(objc_runtime(env), obj); }
// Whether the object is of an app subclass that keeps its own bytes: it answers length, bytes or
// getBytes:range: itself, and the host state its inherited +alloc made holds nothing of it.
bool keeps_own_bytes(Environment& env, GuestAddr obj) {
  return objc_app_class_overrides(env, obj, {"length", "bytes", "getBytes:range:"});
}
// The host's bytes of the object, when they are its bytes.
const NsDataState* own_state(Environment& env, GuestAddr obj) {
  NsDataState* s = state_of(env, obj);
  // Null sends the callers down the message path, so the empty state a subclass inherited from
  // +alloc is not taken for its content.
  return s && !keeps_own_bytes(env, obj) ? s : nullptr;
}

// A fresh owned block of max(size, 16) bytes; sizes past 32 bits end as heap exhaustion does.
GuestAddr alloc_buffer(Environment& env, uint64_t size) {
  uint64_t n = std::max<uint64_t>(size, kMinBuffer);
  // Tested before the cast below, which would cut a size of 0x100000000 to 0 and hand out a tiny
  // block.
  if (n > 0xFFFFFFFFu) panic("guest heap exhausted allocating " + std::to_string(n) + " bytes");
  return env_heap(env).alloc(GuestSize(n));
}

// Leaves a buffer adopted without ownership to the app. The state still names the freed block
// afterwards, so the caller must insert a new state or free the object next.
void free_owned(Environment& env, const NsDataState& s) {
  if (s.owns_buffer && s.bytes) env_heap(env).free(s.bytes);
}

// Replaces the object's buffer with a new owned one holding the bytes.
void install_copy(Environment& env, GuestAddr obj, std::span<const uint8_t> bytes) {
  // The new block is filled before the old one is freed, so the old contents stay intact until the
  // copy is made.
  GuestAddr block = alloc_buffer(env, bytes.size());
  env_memory(env).write_bytes(block, bytes);
  // The capacity repeats the rounding of alloc_buffer: 5 bytes give length 5 and capacity 16, 40
  // bytes give 40 and 40.
  NsDataState fresh{block, GuestSize(bytes.size()), GuestSize(std::max<size_t>(bytes.size(), kMinBuffer)), true};
  if (NsDataState* old = state_of(env, obj)) free_owned(env, *old);
  objc_host_object_insert_nsdata(objc_runtime(env), obj, fresh);
}

// Copies guest memory into a host vector, so the caller may then free or move the guest buffer
// without losing its source.
std::vector<uint8_t> guest_bytes(Environment& env, GuestAddr p, uint32_t n) {
  std::span<const uint8_t> b = env_memory(env).bytes(p, n);
  return {b.begin(), b.end()};
}

// The class comes from the receiver, so the shared constructors give mutable data when sent to
// NSMutableData.
GuestAddr new_autoreleased(Environment& env, GuestAddr receiver, std::span<const uint8_t> bytes) {
  return objc_autorelease(env, ns_data_new_with_bytes(env, ns_receiver_class(env, receiver), bytes));
}

// Takes over the app's block without copying. The flag becomes owns_buffer: when true, the block
// is later returned to the guest heap, so it must have come from there. Capacity equals n, which
// leaves no spare room for growth.
GuestAddr adopt(Environment& env, GuestAddr obj, GuestAddr p, uint32_t n, bool free_when_done) {
  if (NsDataState* old = state_of(env, obj)) free_owned(env, *old);
  objc_host_object_insert_nsdata(objc_runtime(env), obj, NsDataState{p, n, n, free_when_done});
  return obj;
}

// Stores an error only when the app passed a place for it. The 0 it returns lets a caller pass it
// straight on as its nil result.
uint32_t error_code_out(Environment& env, GuestAddr error_out, uint32_t code, std::string_view text) {
  if (error_out) env_memory(env).write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", int32_t(code), text));
  return 0;
}
constexpr std::string_view kNoSuchFile = "The file couldn't be opened because there is no such file.";
constexpr std::string_view kNoPermission = "You don't have permission to save the file.";

// ---- class methods ----

GuestAddr NSData_class_alloc(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  // With a state from the start, an initialiser has a buffer to replace, and an object released
  // before any init has one for dealloc to free.
  objc_host_object_insert_nsdata(objc_runtime(env), obj, NsDataState{alloc_buffer(env, 0), 0, kMinBuffer, true});
  return obj;
}
GuestAddr NSData_class_allocWithZone(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr) {
  return NSData_class_alloc(env, self, cmd);
}
GuestAddr NSData_class_data(Environment& env, GuestAddr self, GuestAddr) { return new_autoreleased(env, self, {}); }
// The capacity is only a hint and is ignored, as ns_data_reserve grows the buffer on demand.
GuestAddr NSMutableData_class_dataWithCapacity(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return new_autoreleased(env, self, {});
}
GuestAddr NSMutableData_class_dataWithLength(Environment& env, GuestAddr self, GuestAddr, uint32_t n) {
  GuestAddr obj = ns_data_new_with_bytes(env, ns_receiver_class(env, self), {});
  // Reserving changes the capacity but not the length, and the new block is not cleared. So the
  // state is fetched again, n bytes are zeroed and only then is the length set.
  ns_data_reserve(env, obj, n);
  NsDataState* s = state_of(env, obj);
  env_memory(env).fill(s->bytes, 0, n);
  s->length = n;
  return objc_autorelease(env, obj);
}
GuestAddr NSData_class_dataWithBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr p, uint32_t n) {
  return new_autoreleased(env, self, guest_bytes(env, p, n));
}
GuestAddr NSData_class_dataWithBytesNoCopyFree(Environment& env, GuestAddr self, GuestAddr, GuestAddr p, uint32_t n,
                                               bool free_when_done) {
  // Skips NSData_class_alloc, so no first buffer is made just for adopt to free it again.
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  return objc_autorelease(env, adopt(env, obj, p, n, free_when_done));
}
// Without the flag the data takes ownership, and the app must not free the block itself.
GuestAddr NSData_class_dataWithBytesNoCopy(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr p, uint32_t n) {
  return NSData_class_dataWithBytesNoCopyFree(env, self, cmd, p, n, true);
}
GuestAddr NSData_class_dataWithData(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // A nil argument reads as no bytes and so gives empty data, not nil.
  return new_autoreleased(env, self, ns_data_bytes(env, other));
}
// The options are ignored. A file that can't be read gives nil and, when asked for, an error with
// code 260.
GuestAddr NSData_class_dataWithContentsOfFileOptions(Environment& env, GuestAddr self, GuestAddr, GuestAddr path,
                                                     uint32_t, GuestAddr error_out) {
  std::optional<std::vector<uint8_t>> bytes = ns_data_read_file(env, path);
  if (!bytes) return error_code_out(env, error_out, 260, kNoSuchFile);
  return new_autoreleased(env, self, *bytes);
}
GuestAddr NSData_class_dataWithContentsOfFile(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr path) {
  // A zero error_out means that a failure shows only as nil.
  return NSData_class_dataWithContentsOfFileOptions(env, self, cmd, path, 0, 0);
}

// ---- initialisers ----

GuestAddr NSData_init(Environment& env, GuestAddr self, GuestAddr) {
  install_copy(env, self, {});
  return self;
}
GuestAddr NSMutableData_initWithCapacity(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t) {
  return NSData_init(env, self, cmd);
}
GuestAddr NSMutableData_initWithLength(Environment& env, GuestAddr self, GuestAddr, uint32_t n) {
  // The vector's elements start as zero, and that is where the zero bytes come from.
  install_copy(env, self, std::vector<uint8_t>(n));
  return self;
}
GuestAddr NSData_initWithBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr p, uint32_t n) {
  install_copy(env, self, guest_bytes(env, p, n));
  return self;
}
GuestAddr NSData_initWithBytesNoCopy(Environment& env, GuestAddr self, GuestAddr, GuestAddr p, uint32_t n,
                                     bool free_when_done) {
  return adopt(env, self, p, n, free_when_done);
}
GuestAddr NSData_initWithBytesNoCopy_length(Environment& env, GuestAddr self, GuestAddr, GuestAddr p, uint32_t n) {
  return adopt(env, self, p, n, true);
}
GuestAddr NSData_initWithData(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  install_copy(env, self, ns_data_bytes(env, other));
  return self;
}
GuestAddr NSData_initWithContentsOfFile(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  std::optional<std::vector<uint8_t>> bytes = ns_data_read_file(env, path);
  if (!bytes) {
    // The caller gets nil and has no reference left to release, so the one from +alloc is given up
    // here. The buffer then goes with the object in dealloc.
    objc_release(env, self);
    return 0;
  }
  install_copy(env, self, *bytes);
  return self;
}
void NSData_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The buffer goes first, while the object's state can still be looked up.
  if (NsDataState* s = state_of(env, self)) free_owned(env, *s);
  objc_free_object(env, self);
}

// ---- reading ----

GuestAddr NSData_bytes(Environment& env, GuestAddr self, GuestAddr) {
  // Reads the state directly and not through DataBytes. An app subclass that calls super from its
  // own bytes or length would otherwise be sent the same message again, without end.
  NsDataState* s = state_of(env, self);
  return s ? s->bytes : 0;
}
uint32_t NSData_length(Environment& env, GuestAddr self, GuestAddr) {
  NsDataState* s = state_of(env, self);
  return s ? s->length : 0;
}
// The receiver's bytes to read: a view of the host's own, or a copy of an app subclass's, read
// through its own methods.
class DataBytes {
 public:
  // The state is held by value: a send made later (an argument's own bytes) may move the store.
  DataBytes(Environment& env, GuestAddr obj) : env_(env) {
    if (const NsDataState* s = own_state(env, obj))
      state_ = *s;
    else if (obj)
      copy_ = ns_data_bytes(env, obj);
  }
  uint32_t length() const { return state_ ? state_->length : uint32_t(copy_.size()); }
  std::span<const uint8_t> range(uint32_t from, uint32_t n) const {
    // An empty range returns before any address is formed or checked. Otherwise the bounds are the
    // caller's duty, as nothing here compares from and n with the length.
    if (!n) return {};
    if (state_) return env_memory(env_).bytes(state_->bytes + from, n);
    return std::span<const uint8_t>(copy_).subspan(from, n);
  }
  // Copies n bytes from `from` into the app's buffer.
  void copy_out(GuestAddr dest, uint32_t from, uint32_t n) const {
    if (!n) return;
    if (state_)
      env_memory(env_).copy_within(state_->bytes + from, dest, n);
    else
      env_memory(env_).write_bytes(dest, range(from, n));
  }

 private:
  Environment& env_;
  // When set, this describes the bytes and copy_ stays empty. When unset, copy_ holds them, and
  // for a nil object it is empty too.
  std::optional<NsDataState> state_;
  std::vector<uint8_t> copy_;
};

// There is no length argument, so the app's buffer must have room for the whole data.
void NSData_getBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr dest) {
  DataBytes d(env, self);
  d.copy_out(dest, 0, d.length());
}
void NSData_getBytesLength(Environment& env, GuestAddr self, GuestAddr, GuestAddr dest, uint32_t n) {
  DataBytes d(env, self);
  // Asking for 10 bytes of a 4-byte data copies 4 and leaves the rest of the buffer as it was.
  d.copy_out(dest, 0, std::min(n, d.length()));
}
// An app subclass that answers getBytes:range: itself and reaches this through super reads its
// bytes through its own bytes, never through getBytes:range: again.
void NSData_getBytesRange(Environment& env, GuestAddr self, GuestAddr, GuestAddr dest, uint32_t loc, uint32_t len) {
  std::optional<DataBytes> d;
  const bool through_bytes = objc_app_class_overrides(env, self, {"getBytes:range:"});
  if (!through_bytes) d.emplace(env, self);
  std::vector<uint8_t> own;
  if (through_bytes) {
    GuestAddr p = objc_send_message(env, self, objc_intern_selector(env, "bytes")).first;
    uint32_t n = objc_send_message(env, self, objc_intern_selector(env, "length")).first;
    env_check_growth(env, n, "NSData: data");
    own = guest_bytes(env, p, n);
  }
  const uint32_t length = d ? d->length() : uint32_t(own.size());
  // The sum is taken in 64 bits: location 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and
  // pass the test.
  if (uint64_t(loc) + len > length)
    objc_raise_exception(env, "NSRangeException", "-[NSData getBytes:range:]: range out of bounds");
  if (d)
    d->copy_out(dest, loc, len);
  else if (len)
    env_memory(env).write_bytes(dest, std::span<const uint8_t>(own).subspan(loc, len));
}
GuestAddr NSData_subdataWithRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  DataBytes d(env, self);
  if (uint64_t(loc) + len > d.length())
    objc_raise_exception(env, "NSRangeException", "-[NSData subdataWithRange:]: range out of bounds");
  const std::span<const uint8_t> part = d.range(loc, len);
  const std::vector<uint8_t> copy(part.begin(), part.end());
  // The result is plain NSData even when the receiver is mutable or of an app subclass, and it
  // shares no buffer with the receiver.
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), copy));
}
// The first (or with NSDataSearchBackwards the last) place in the range where the bytes occur;
// NSDataSearchAnchored looks only at the range's start (its end when backwards).
NsRange NSData_rangeOfData(Environment& env, GuestAddr self, GuestAddr, GuestAddr needle, uint32_t options,
                           uint32_t loc, uint32_t len) {
  constexpr uint32_t kBackwards = 1, kAnchored = 2, kNotFound = 0x7FFFFFFF;
  if (!needle)
    objc_raise_exception(env, "NSInvalidArgumentException", "-[NSData rangeOfData:options:range:]: nil data argument");
  DataBytes d(env, self);
  const uint32_t length = d.length();
  if (uint64_t(loc) + len > length)
    objc_raise_exception(env, "NSRangeException",
                         "-[NSData rangeOfData:options:range:]: range {" + std::to_string(loc) + ", " +
                             std::to_string(len) + "} enumerates beyond bounds of length " + std::to_string(length));
  const std::vector<uint8_t> want = ns_data_bytes(env, needle);
  // Besides answering for an empty needle, this keeps the subtraction below from wrapping when the
  // needle is longer than the range.
  if (want.empty() || want.size() > len) return {kNotFound, 0};
  // The view is taken after the needle has been read, because reading an app subclass's needle
  // runs guest code.
  std::span<const uint8_t> hay = d.range(loc, len);
  // The highest offset at which the needle still fits, counted from loc: 3 bytes in a range of 10
  // give 7.
  const size_t last = len - want.size();
  auto at = [&](size_t i) { return std::equal(want.begin(), want.end(), hay.begin() + i); };
  if (options & kBackwards) {
    // Testing before the decrement lets the unsigned index reach offset 0 and stop there: with
    // last at 0 the body runs once, for i = 0.
    for (size_t i = last + 1; i-- > 0;) {
      if (at(i)) return {uint32_t(loc + i), uint32_t(want.size())};
      if (options & kAnchored) break;
    }
  } else {
    for (size_t i = 0; i <= last; i++) {
      if (at(i)) return {uint32_t(loc + i), uint32_t(want.size())};
      if (options & kAnchored) break;
    }
  }
  return {kNotFound, 0};
}
bool NSData_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other || !objc_is_kind_of_class_named(env, other, "NSData")) return false;
  // Compares content only, so immutable and mutable data with the same bytes are equal.
  return ns_data_bytes(env, self) == ns_data_bytes(env, other);
}
// Uses the length and at most the first 80 bytes, so equal data hash equally and long data stay
// cheap. The arithmetic wraps at 32 bits. The bytes 1 and 2 start from 2, then give 2 * 31 + 1 =
// 63 and 63 * 31 + 2 = 1955.
uint32_t NSData_hash(Environment& env, GuestAddr self, GuestAddr) {
  DataBytes d(env, self);
  uint32_t h = d.length();
  std::span<const uint8_t> head = d.range(0, std::min<uint32_t>(d.length(), 80));
  for (uint8_t b : head) h = h * 31 + b;
  return h;
}
GuestAddr NSData_description(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<uint8_t> bytes = ns_data_bytes(env, self);
  std::string out = "<";
  for (size_t i = 0; i < bytes.size(); i++) {
    // A space goes before every fourth byte except the first, so the bytes 1 to 5 print as
    // <01020304 05>.
    if (i && i % 4 == 0) out += ' ';
    hex_append_byte(out, bytes[i]);
  }
  out += ">";
  return objc_autorelease(env, ns_string_from_utf8(env, out));
}
bool NSData_writeToFileOptions(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, uint32_t options,
                               GuestAddr error_out) {
  constexpr uint32_t kAtomic = 1;  // NSDataWritingAtomic
  if (ns_write_guest_file(env, path, ns_data_bytes(env, self), options & kAtomic)) return true;
  error_code_out(env, error_out, 513, kNoPermission);
  return false;
}
bool NSData_writeToFileAtomically(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, bool atomically) {
  return ns_write_guest_file(env, path, ns_data_bytes(env, self), atomically);
}
GuestAddr NSData_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // Mutable data needs a snapshot, while immutable data can share itself. Either way the caller
  // owns one reference to the result.
  if (objc_is_kind_of_class_named(env, self, "NSMutableData"))
    return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), ns_data_bytes(env, self));
  return objc_retain(env, self);
}
GuestAddr NSData_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSMutableData"), ns_data_bytes(env, self));
}

// ---- mutation ----

// Grows by n zero bytes or by the bytes given (read before the buffer moves).
void append(Environment& env, GuestAddr self, std::span<const uint8_t> bytes, uint64_t n, bool zeros) {
  NsDataState* s = state_of(env, self);
  uint64_t old = s ? s->length : 0;
  // The sum is 64-bit, so growth past the guest's 32-bit sizes ends in alloc_buffer's panic and
  // doesn't wrap to a small buffer.
  ns_data_reserve(env, self, old + n);
  // Reserving may have inserted a new state. There is still none when an object without a state
  // grows by nothing.
  s = state_of(env, self);
  if (!s) return;
  if (zeros)
    env_memory(env).fill(s->bytes + GuestSize(old), 0, GuestSize(n));
  else
    env_memory(env).write_bytes(s->bytes + GuestSize(old), bytes);
  s->length = GuestSize(old + n);
}
void NSMutableData_setLength(Environment& env, GuestAddr self, GuestAddr, uint32_t n) {
  ns_data_reserve(env, self, n);
  NsDataState* s = state_of(env, self);
  if (!s) return;
  // Bytes past the length may be left over from before a shrink, so growth has to zero them. Going
  // from 5 to 8 clears three bytes; shrinking only lowers the length and writes nothing.
  if (n > s->length) env_memory(env).fill(s->bytes + s->length, 0, n - s->length);
  s->length = n;
}
void NSMutableData_increaseLengthBy(Environment& env, GuestAddr self, GuestAddr, uint32_t n) {
  append(env, self, {}, n, true);
}
void NSMutableData_appendBytes(Environment& env, GuestAddr self, GuestAddr, GuestAddr p, uint32_t n) {
  // Copied first because p may point into the receiver's own buffer, which is freed when growth
  // moves it.
  std::vector<uint8_t> copy = guest_bytes(env, p, n);
  append(env, self, copy, n, false);
}
void NSMutableData_appendData(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Data can be appended to itself: the copy is complete before the buffer moves.
  std::vector<uint8_t> copy = ns_data_bytes(env, other);
  append(env, self, copy, copy.size(), false);
}
void NSMutableData_setData(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  install_copy(env, self, ns_data_bytes(env, other));
}
void NSMutableData_replaceBytesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len,
                                       GuestAddr p) {
  // The source is read before the buffer can move, as it may lie inside it.
  std::vector<uint8_t> src = guest_bytes(env, p, len);
  // With length 4, location 2 and len 5 the end is 7. Since the start is at most the old length,
  // the write covers all the added bytes and leaves none unset.
  uint64_t end = uint64_t(loc) + len;
  NsDataState* s = state_of(env, self);
  // A range may run past the end and grow the data, but it must start inside it.
  if (loc > (s ? s->length : 0))
    objc_raise_exception(env, "NSRangeException",
                         "-[NSMutableData replaceBytesInRange:withBytes:]: location " + std::to_string(loc) +
                             " exceeds data length " + std::to_string(s ? s->length : 0));
  if (!s || end > s->length) {
    ns_data_reserve(env, self, end);
    s = state_of(env, self);
    s->length = GuestSize(end);
  }
  if (len) env_memory(env).write_bytes(s->bytes + loc, src);
}
// Zeros over the range, which may run past the end and grow the data but must start inside it.
void NSMutableData_resetBytesInRange(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len) {
  NsDataState* s = state_of(env, self);
  const uint32_t length = s ? s->length : 0;
  if (loc > length)
    objc_raise_exception(env, "NSRangeException",
                         "-[NSMutableData resetBytesInRange:]: location " + std::to_string(loc) +
                             " exceeds data length " + std::to_string(length));
  const uint64_t end = uint64_t(loc) + len;
  // The old length lies inside the range when it grows, so the fill below also clears the added
  // bytes: length 5 with location 3 and len 4 becomes 7, and bytes 3 to 6 are zeroed.
  if (end > length) {
    ns_data_reserve(env, self, end);
    s = state_of(env, self);
    s->length = GuestSize(end);
  }
  if (len) env_memory(env).fill(s->bytes + loc, 0, len);
}
void NSMutableData_replaceBytesInRangeLength(Environment& env, GuestAddr self, GuestAddr, uint32_t loc, uint32_t len,
                                             GuestAddr p, uint32_t n) {
  // The edit is done on a host copy and the result installed as a new buffer, so the tail can
  // shift either way and p may point into the old bytes. Unlike the form without a length, the
  // range must lie wholly inside the data.
  std::vector<uint8_t> bytes = ns_data_bytes(env, self);
  if (loc > bytes.size() || uint64_t(loc) + len > bytes.size())
    objc_raise_exception(env, "NSRangeException",
                         "-[NSMutableData replaceBytesInRange:withBytes:length:]: range {" + std::to_string(loc) +
                             ", " + std::to_string(len) + "} exceeds data length " + std::to_string(bytes.size()));
  // A null pointer stands for n zero bytes, and n = 0 makes the call a plain deletion.
  std::vector<uint8_t> with = p ? guest_bytes(env, p, n) : std::vector<uint8_t>(n);
  bytes.erase(bytes.begin() + loc, bytes.begin() + loc + len);
  // Replacing 2 bytes of a 6-byte data with 5 leaves 4 after the erase and 9 after the insert.
  bytes.insert(bytes.begin() + loc, with.begin(), with.end());
  install_copy(env, self, bytes);
}

// The mapped-file selectors share the ordinary readers, so the file is read into a buffer and not
// mapped.
constexpr HostMethod kDataClassMethods[] = {
    {"alloc", host_fn<&NSData_class_alloc>},
    {"allocWithZone:", host_fn<&NSData_class_allocWithZone>},
    {"data", host_fn<&NSData_class_data>},
    {"dataWithBytes:length:", host_fn<&NSData_class_dataWithBytes>},
    {"dataWithBytesNoCopy:length:", host_fn<&NSData_class_dataWithBytesNoCopy>},
    {"dataWithBytesNoCopy:length:freeWhenDone:", host_fn<&NSData_class_dataWithBytesNoCopyFree>},
    {"dataWithData:", host_fn<&NSData_class_dataWithData>},
    {"dataWithContentsOfFile:", host_fn<&NSData_class_dataWithContentsOfFile>},
    {"dataWithContentsOfFile:options:error:", host_fn<&NSData_class_dataWithContentsOfFileOptions>},
    {"dataWithContentsOfMappedFile:", host_fn<&NSData_class_dataWithContentsOfFile>},
};
constexpr HostMethod kDataMethods[] = {
    {"init", host_fn<&NSData_init>},
    {"initWithBytes:length:", host_fn<&NSData_initWithBytes>},
    {"initWithBytesNoCopy:length:freeWhenDone:", host_fn<&NSData_initWithBytesNoCopy>},
    {"initWithData:", host_fn<&NSData_initWithData>},
    {"initWithContentsOfFile:", host_fn<&NSData_initWithContentsOfFile>},
    {"initWithContentsOfMappedFile:", host_fn<&NSData_initWithContentsOfFile>},
    {"initWithBytesNoCopy:length:", host_fn<&NSData_initWithBytesNoCopy_length>},
    {"rangeOfData:options:range:", host_fn<&NSData_rangeOfData>},
    {"dealloc", host_fn<&NSData_dealloc>},
    {"bytes", host_fn<&NSData_bytes>, HostCallKind::leaf},
    {"length", host_fn<&NSData_length>, HostCallKind::leaf},
    {"getBytes:", host_fn<&NSData_getBytes>},
    {"getBytes:length:", host_fn<&NSData_getBytesLength>},
    {"getBytes:range:", host_fn<&NSData_getBytesRange>},
    {"subdataWithRange:", host_fn<&NSData_subdataWithRange>},
    {"isEqual:", host_fn<&NSData_isEqual>},
    {"isEqualToData:", host_fn<&NSData_isEqual>},
    {"hash", host_fn<&NSData_hash>},
    {"description", host_fn<&NSData_description>},
    {"writeToFile:atomically:", host_fn<&NSData_writeToFileAtomically>},
    {"writeToFile:options:error:", host_fn<&NSData_writeToFileOptions>},
    {"copyWithZone:", host_fn<&NSData_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSData_mutableCopyWithZone>},
};
// Holds only what NSData lacks; +alloc and the other constructors are inherited and use the
// receiver's class.
constexpr HostMethod kMutableDataClassMethods[] = {
    {"dataWithLength:", host_fn<&NSMutableData_class_dataWithLength>},
    {"dataWithCapacity:", host_fn<&NSMutableData_class_dataWithCapacity>},
};
// mutableBytes gives the same address as bytes. The app must ask again after a call that grows or
// replaces the buffer, since the old block may be freed by then.
constexpr HostMethod kMutableDataMethods[] = {
    {"initWithLength:", host_fn<&NSMutableData_initWithLength>},
    {"initWithCapacity:", host_fn<&NSMutableData_initWithCapacity>},
    {"mutableBytes", host_fn<&NSData_bytes>, HostCallKind::leaf},
    {"setLength:", host_fn<&NSMutableData_setLength>},
    {"increaseLengthBy:", host_fn<&NSMutableData_increaseLengthBy>},
    {"appendBytes:length:", host_fn<&NSMutableData_appendBytes>, HostCallKind::leaf},
    {"appendData:", host_fn<&NSMutableData_appendData>},
    {"setData:", host_fn<&NSMutableData_setData>},
    {"replaceBytesInRange:withBytes:", host_fn<&NSMutableData_replaceBytesInRange>},
    {"replaceBytesInRange:withBytes:length:", host_fn<&NSMutableData_replaceBytesInRangeLength>},
    {"resetBytesInRange:", host_fn<&NSMutableData_resetBytesInRange>},
};

// The last field names the superclass, which is how mutable data comes by dealloc and the readers.
constexpr HostClassDescriptor kDataClasses[] = {
    {"NSData", kDataClassMethods, kDataMethods, "NSObject"},
    {"NSMutableData", kMutableDataClassMethods, kMutableDataMethods, "NSData"},
};

}  // namespace

// The caller owns the result and has to autorelease it or pass that ownership on. The instance has
// no state until install_copy gives it one.
GuestAddr ns_data_new_with_bytes(Environment& env, GuestAddr cls, std::span<const uint8_t> bytes) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  install_copy(env, obj, bytes);
  return obj;
}

// The host's own data objects are read from their state; any other object (an app subclass with
// bytes of its own, whatever its inherited +alloc made) through its length and bytes, or its
// getBytes:range: when it answers that but not bytes.
std::vector<uint8_t> ns_data_bytes(Environment& env, GuestAddr obj) {
  // Callers rely on nil reading as empty: appending nil adds nothing, and setData: with nil
  // empties the receiver.
  if (!obj) return {};
  if (const NsDataState* s = own_state(env, obj)) return guest_bytes(env, s->bytes, s->length);
  uint32_t n = objc_send_message(env, obj, objc_intern_selector(env, "length")).first;
  // The subclass's length sizes the host's copy: one no data object could have stops the app
  // before it is made.
  env_check_growth(env, n, "NSData: data");
  // In this case the inherited bytes method would return the host's empty buffer, so the content
  // has to be asked for through getBytes:range:.
  if (objc_app_class_overrides(env, obj, {"getBytes:range:"}) && !objc_app_class_overrides(env, obj, {"bytes"})) {
    if (n == 0) return {};
    // The method writes to guest memory, so it is lent a block there, which is freed once its
    // bytes are copied out.
    GuestAddr block = alloc_buffer(env, n);
    objc_send_message(env, obj, objc_intern_selector(env, "getBytes:range:"), {block, 0, n});
    std::vector<uint8_t> out = guest_bytes(env, block, n);
    env_heap(env).free(block);
    return out;
  }
  GuestAddr p = objc_send_message(env, obj, objc_intern_selector(env, "bytes")).first;
  return guest_bytes(env, p, n);
}

// Makes sure of an owned buffer of at least the required size, keeping the contents and the
// length. The caller sets the new length itself, after fetching the state again.
void ns_data_reserve(Environment& env, GuestAddr obj, uint64_t required) {
  NsDataState* s = state_of(env, obj);
  NsDataState cur = s ? *s : NsDataState{0, 0, 0, true};
  if (!s && required == 0) return;
  // A buffer the data doesn't own is replaced even when it is large enough, so that later writes
  // don't land in the app's block.
  if (cur.owns_buffer && cur.capacity >= required && s) return;
  // Doubling keeps repeated small appends from copying each time: capacity 16 with 17 required
  // gives 32, while 100 required gives 100.
  uint64_t cap = std::max<uint64_t>({kMinBuffer, required, 2 * uint64_t(cur.capacity)});
  if (cap > 0xFFFFFFFFu) cap = std::max<uint64_t>(kMinBuffer, required);  // doubling past 32 bits: just enough
  GuestAddr block = alloc_buffer(env, cap);
  // The copy has to come before the free. Only the bytes in use move; the spare room of the new
  // block isn't cleared.
  if (cur.length) env_memory(env).copy_within(cur.bytes, block, cur.length);
  free_owned(env, cur);
  objc_host_object_insert_nsdata(objc_runtime(env), obj, NsDataState{block, cur.length, GuestSize(cap), true});
}

std::optional<std::vector<uint8_t>> ns_data_read_file(Environment& env, GuestAddr path) {
  return ns_read_guest_file(env, ns_string_to_utf8(env, path));
}

std::optional<std::vector<uint8_t>> ns_read_guest_file(Environment& env, std::string_view path) {
  std::optional<MappedPath> mapped = fs_host_path(env_fs(env), path);
  if (!mapped) return std::nullopt;
  std::error_code ec;
  // The error-code form doesn't throw. A path that doesn't exist is no directory either, so that
  // failure is left to the read below.
  if (std::filesystem::is_directory(mapped->host, ec)) return std::nullopt;
  return env_read_guest_file(env, mapped->host);
}

bool ns_write_guest_file(Environment& env, GuestAddr path, std::span<const uint8_t> bytes, bool atomically) {
  std::optional<MappedPath> mapped = fs_host_path(env_fs(env), ns_string_to_utf8(env, path));
  // A path that maps to no host file, or to a place marked read-only, is refused before anything
  // is opened.
  if (!mapped || !mapped->writable) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(mapped->host, ec)) return false;
  std::filesystem::path target = mapped->host;
  std::filesystem::path written = target;
  // The temporary file sits beside the target, so the rename stays within one directory. Without
  // this flag the target itself is truncated, and a failed write can leave it partly written.
  if (atomically) written += ".vh-tmp";
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the stream, so a disk that fills up only at that point is still caught by
    // the test below.
    out.close();
    if (!out) {
      if (atomically) std::filesystem::remove(written, ec);
      return false;
    }
  }
  if (atomically) {
    // The rename replaces an existing target in one step. Until then the old file is untouched,
    // and a failure loses only the new bytes.
    std::filesystem::rename(written, target, ec);
    if (ec) {
      // This call overwrites ec, so the failure is returned directly and not read from ec again.
      std::filesystem::remove(written, ec);
      return false;
    }
  }
  return true;
}

// The view is of a constant table with static lifetime, so the caller may keep it.
std::span<const HostClassDescriptor> foundation_data_classes() { return kDataClasses; }

}  // namespace vh
