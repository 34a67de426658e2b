/*
 * Gives guest code Foundation's byte streams, file handles and ports, as host functions whose
 * state hangs off guest object ids. Making a stream records its backing; a path is first opened by
 * open, and read and write then branch on the backing's type while moving status, error and
 * pending events. File handles open their file at creation, and their reads, writes and seeks
 * share one check that raises once the file is closed. Handles and ports draw numbers from one
 * counter in the environment, which also holds the port table and the scheduled streams. State
 * pointers are fetched again after calls that can run app code.
 */
#include "runtime/foundation/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/host_file.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/equality.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/stdio.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

// Puts -1 in the field before closing, so a second reset finds nothing to close and a descriptor
// number the host has reused meanwhile is left alone.
void HostFd::reset() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

// Shared by everything below that needs state beyond one object: the number counter, the table of
// ports by number and the list of scheduled streams.
FoundationIoState& env_foundation_io(Environment& env) { return env_state<FoundationIoState>(env); }

// Counts up first and then returns the new value. File handles and ports both draw from it, so
// making one also moves the numbers the other will get.
uint64_t ns_io_next_counter(Environment& env) { return ++env_foundation_io(env).handle_counter; }

namespace {

// Host reads and writes of guest bytes go in pieces of at most this size.
constexpr uint64_t kChunk = 64 * 1024;

// The bytes between the file's position and its end; nothing when either cannot be read.
std::optional<uint64_t> bytes_left(int fd) {
  struct stat st;
  // A seek of 0 from the current position reports the position without moving it. It fails for a
  // source that has none, such as a pipe, and the caller then gets no count.
  off_t pos = ::lseek(fd, 0, SEEK_CUR);
  if (pos < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  // A position beyond the end counts as nothing left instead of wrapping to a huge unsigned
  // number: size 10 at position 4 gives 6, at position 12 gives 0.
  return st.st_size > pos ? uint64_t(st.st_size - pos) : 0;
}

GuestAddr data_autoreleased(Environment& env, const std::vector<uint8_t>& bytes) {
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes));
}

// ---- streams ----

constexpr std::string_view kPosixDomain = "NSPOSIXErrorDomain";
constexpr std::string_view kNoSuchFile = "The operation couldn\u2019t be completed. No such file or directory";
constexpr std::string_view kIoError = "Input/output error";

// The pointer leads into the runtime's own storage. Do not hold it over a call that can run app
// code or replace the state; look it up again and check for null, as the property methods do.
NsStreamState* stream_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsstream(objc_runtime(env), obj) : nullptr;
}

// Stores a new retained NSError (releasing the previous one) and puts the stream in error.
void stream_fail(Environment& env, GuestAddr self, int32_t code, std::string_view text) {
  // The error is made before the state is looked up, so the state pointer is not held while new
  // objects are created.
  GuestAddr error = objc_retain(env, ns_error_new(env, kPosixDomain, code, text));
  NsStreamState* s = stream_of(env, self);
  // An object without stream state has nowhere to keep the error, so the reference just taken is
  // given back.
  if (!s) return objc_release(env, error);
  GuestAddr old = std::exchange(s->error, error);
  s->status = kNsStreamError;
  s->pending_events |= kNsStreamEventError;
  // The old error goes last, when the stream already holds the new one, so whatever its release
  // sets off sees a consistent stream.
  objc_release(env, old);
}

// Common end of the init methods and, through new_stream, of the class methods: the object gets a
// fresh state around the backing and is returned with its retain count unchanged.
GuestAddr attach_stream(Environment& env, GuestAddr obj, NsStreamBacking backing, bool input) {
  NsStreamState fresh;
  fresh.backing = std::move(backing);
  fresh.input = input;
  // A state the object had before (an init sent twice) lets go of what it held.
  if (NsStreamState* old = stream_of(env, obj)) {
    // Error and properties are taken out first because the insert replaces the state that holds
    // them. They are released only after the new state is in place, since a release can run app
    // code that looks at this stream.
    GuestAddr error = old->error;
    auto props = std::move(old->properties);
    objc_host_object_insert_nsstream(objc_runtime(env), obj, std::move(fresh));
    objc_release(env, error);
    for (auto [k, v] : props) objc_release(env, k), objc_release(env, v);
    return obj;
  }
  objc_host_object_insert_nsstream(objc_runtime(env), obj, std::move(fresh));
  return obj;
}

// For the class methods: the allocation's reference is handed to the autorelease pool, so the
// caller owns nothing. The init methods instead work on an object the app has already allocated.
GuestAddr new_stream(Environment& env, GuestAddr cls, NsStreamBacking backing, bool input) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, cls));
  return objc_autorelease(env, attach_stream(env, obj, std::move(backing), input));
}

// The path of a file URL (isFileURL and path are asked of the object, whatever its class); none
// for nil and for any other URL.
std::optional<std::string> file_url_path(Environment& env, GuestAddr url) {
  // The answer is a BOOL, so just the low byte of the returned register value counts: 0x100 would
  // still read as NO.
  if (!url || !(objc_send_message(env, url, objc_intern_selector(env, "isFileURL")).first & 0xFF))
    return std::nullopt;
  return ns_string_to_utf8(env, objc_send_message(env, url, objc_intern_selector(env, "path")).first);
}

// Records the path with a closed descriptor and touches no file. A missing file therefore shows up
// when the stream is opened, not when it is made.
NsStreamBacking file_backing(Environment& env, GuestAddr path, bool append, bool for_writing) {
  return NsStreamFileBacking{HostFd{}, ns_string_to_utf8(env, path), append, for_writing};
}
// The bytes are taken when the stream is made, not when it is opened, and reading starts at
// position 0.
NsStreamBacking data_backing(Environment& env, GuestAddr data) {
  return NsStreamDataBacking{ns_data_bytes(env, data), 0};
}
// Keeps the guest address, not a copy of the memory, so the app has to keep the buffer alive for
// as long as it writes to the stream.
NsStreamBacking buffer_backing(GuestAddr address, uint32_t capacity) {
  return NsStreamBufferBacking{address, capacity, 0};
}

GuestAddr NSInputStream_initWithData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data) {
  return attach_stream(env, self, data_backing(env, data), true);
}
GuestAddr NSInputStream_class_inputStreamWithData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data) {
  return new_stream(env, self, data_backing(env, data), true);
}
GuestAddr NSInputStream_initWithFileAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return attach_stream(env, self, file_backing(env, path, false, false), true);
}
GuestAddr NSInputStream_class_inputStreamWithFileAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return new_stream(env, self, file_backing(env, path, false, false), true);
}
GuestAddr NSInputStream_initWithURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  std::optional<std::string> path = file_url_path(env, url);
  if (!path) {
    // An init method uses up its receiver: when it answers nil, the object the app allocated must
    // be released here, or nobody would.
    objc_release(env, self);
    return 0;
  }
  return attach_stream(env, self, NsStreamFileBacking{HostFd{}, std::move(*path), false, false}, true);
}
GuestAddr NSInputStream_class_inputStreamWithURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  std::optional<std::string> path = file_url_path(env, url);
  // Nothing has been allocated yet, so nil can be returned without releasing anything, unlike in
  // the init method.
  if (!path) return 0;
  return new_stream(env, self, NsStreamFileBacking{HostFd{}, std::move(*path), false, false}, true);
}
// The append flag has no effect until open, where it decides between keeping the file's content
// and emptying it.
GuestAddr NSOutputStream_initToFileAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, bool append) {
  return attach_stream(env, self, file_backing(env, path, append, true), false);
}
GuestAddr NSOutputStream_class_outputStreamToFileAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path,
                                                        bool append) {
  return new_stream(env, self, file_backing(env, path, append, true), false);
}
// A file URL's path; any other URL (or nil) makes no stream.
GuestAddr NSOutputStream_initWithURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, bool append) {
  std::optional<std::string> path = file_url_path(env, url);
  if (!path) {
    objc_release(env, self);
    return 0;
  }
  return attach_stream(env, self, NsStreamFileBacking{HostFd{}, std::move(*path), append, true}, false);
}
GuestAddr NSOutputStream_class_outputStreamWithURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                                   bool append) {
  std::optional<std::string> path = file_url_path(env, url);
  if (!path) return 0;
  return new_stream(env, self, NsStreamFileBacking{HostFd{}, std::move(*path), append, true}, false);
}
// Starts with no bytes and grows with each write; the app gets the result through propertyForKey:
// with the memory key.
GuestAddr NSOutputStream_initToMemory(Environment& env, GuestAddr self, GuestAddr) {
  return attach_stream(env, self, NsStreamMemoryBacking{}, false);
}
GuestAddr NSOutputStream_class_outputStreamToMemory(Environment& env, GuestAddr self, GuestAddr) {
  return new_stream(env, self, NsStreamMemoryBacking{}, false);
}
GuestAddr NSOutputStream_initToBuffer(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t capacity) {
  return attach_stream(env, self, buffer_backing(buffer, capacity), false);
}
GuestAddr NSOutputStream_class_outputStreamToBuffer(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer,
                                                    uint32_t capacity) {
  return new_stream(env, self, buffer_backing(buffer, capacity), false);
}

// An input stream announces bytes without looking whether there are any. For an empty source the
// first read then returns 0 and moves the stream to its end.
uint32_t open_events(const NsStreamState& s) {
  return kNsStreamEventOpenCompleted | (s.input ? kNsStreamEventHasBytes : kNsStreamEventHasSpace);
}

// Opens by backing. Data, memory and buffer streams only change status, and only from not-open, so
// opening one twice or after close does nothing. A file stream goes through the host on every
// call, whatever its status.
void NSStream_open(Environment& env, GuestAddr self, GuestAddr) {
  NsStreamState* s = stream_of(env, self);
  if (!s) return;
  auto* file = std::get_if<NsStreamFileBacking>(&s->backing);
  if (!file) {
    if (s->status == kNsStreamNotOpen) {
      s->status = kNsStreamOpen;
      s->pending_events |= open_events(*s);
    }
    return;
  }
  HostOpenFlags flags;
  if (file->for_writing) {
    // A file opened for writing is created when missing. Without append it is also emptied, so
    // opening such a stream again starts the file over.
    flags.write = flags.create = true;
    flags.append = file->append;
    flags.truncate = !file->append;
  } else {
    flags.read = true;
  }
  // The descriptor of an earlier open is closed before the new attempt, so a failed open leaves
  // the backing closed and not attached to the old file.
  file->file.reset();
  HostOpenResult opened = libc_open_host_file(env, file->path, flags);
  // Every refused open is reported to the app as code 2 with this text, whatever the host's own
  // reason was.
  if (opened.fd < 0) return stream_fail(env, self, 2, kNoSuchFile);
  file->file = HostFd(opened.fd);
  s->status = kNsStreamOpen;
  s->pending_events |= open_events(*s);
}

// Closes the descriptor and drops events not yet delivered. The rest of the state stays: after
// close the app can still ask a memory stream for its bytes, and streamError still answers.
void NSStream_close(Environment& env, GuestAddr self, GuestAddr) {
  NsStreamState* s = stream_of(env, self);
  if (!s) return;
  if (auto* file = std::get_if<NsStreamFileBacking>(&s->backing)) file->file.reset();
  s->status = kNsStreamClosed;
  s->pending_events = 0;
}

uint32_t NSStream_streamStatus(Environment& env, GuestAddr self, GuestAddr) {
  NsStreamState* s = stream_of(env, self);
  return s ? s->status : kNsStreamNotOpen;
}
// Returned without an extra retain: the stream owns the error until the next failure replaces it
// or the stream goes away.
GuestAddr NSStream_streamError(Environment& env, GuestAddr self, GuestAddr) {
  NsStreamState* s = stream_of(env, self);
  return s ? s->error : 0;
}

void NSStream_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (NsStreamState* s = stream_of(env, self)) {
    // Only an app that released a scheduled stream once too often gets here while it is listed;
    // the list must not keep its freed id.
    if (s->scheduled) std::erase(env_foundation_io(env).scheduled_streams, self);
    // Error and properties are moved out of the state before any release, because a release can
    // run app code and the state pointer is not used again after that. The delegate needs no
    // release, as it was never retained.
    GuestAddr error = std::exchange(s->error, 0);
    auto props = std::move(s->properties);
    objc_release(env, error);
    for (auto [k, v] : props) objc_release(env, k), objc_release(env, v);
  }
  // Must come last: the releases above still belong to a live object, and after this call the id
  // is no longer valid.
  objc_free_object(env, self);
}

// Reads from a file or a data backing. An open stream and one already at its end are both
// accepted, so reading on past the end keeps returning 0; a stream that is unopened, closed or in
// error gives -1.
int32_t NSInputStream_read(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t max_length) {
  NsStreamState* s = stream_of(env, self);
  if (!s || (s->status != kNsStreamOpen && s->status != kNsStreamAtEnd)) return -1;
  uint64_t count = 0;
  bool at_end = false;
  if (auto* file = std::get_if<NsStreamFileBacking>(&s->backing); file && file->file.open()) {
    int fd = file->file.get();
    // The guest span is sized by what the file still holds, not by the app's maximum.
    std::optional<uint64_t> left = bytes_left(fd);
    // With 10 bytes left, a request for 4 GB asks for 10. A source whose remaining size cannot be
    // told is read at most one chunk at a time.
    uint64_t want = std::min<uint64_t>(max_length, left.value_or(kChunk));
    // When nothing is wanted the guest buffer is not looked up at all, so a read at the end or of
    // length 0 does not depend on the address being usable.
    ssize_t r = want ? host_read(fd, env_memory(env).writable(buffer, GuestSize(want)).data(), size_t(want)) : 0;
    if (r < 0) {
      stream_fail(env, self, 5, kIoError);
      return -1;
    }
    count = uint64_t(r);
    // The read that takes the last byte already marks the end: with 10 left, a read of 4 does not,
    // and the next read of 6 does. A source without a known size counts as at its end after each
    // successful read, and later reads still go through because that status is accepted above.
    at_end = !left || count >= *left;
  } else if (auto* data = std::get_if<NsStreamDataBacking>(&s->backing)) {
    // The position never passes the size, which set_stream_offset also keeps to, so the
    // subtraction cannot wrap. With 10 bytes, position 7 and a maximum of 5, this gives 3.
    count = std::min<uint64_t>(max_length, data->bytes.size() - data->position);
    if (count) env_memory(env).write_bytes(buffer, std::span(data->bytes).subspan(data->position, size_t(count)));
    data->position += size_t(count);
    at_end = data->position >= data->bytes.size();
  } else {
    // Reached by the backings of output streams and by a file that is not open.
    stream_fail(env, self, 5, kIoError);
    return -1;
  }
  if (!at_end) {
    s->pending_events |= kNsStreamEventHasBytes;
  } else if (s->status != kNsStreamAtEnd) {
    // The end event is raised on the way into this status only; further reads at the end return 0
    // without raising it again.
    s->status = kNsStreamAtEnd;
    s->pending_events |= kNsStreamEventEnd;
  }
  return int32_t(count);
}

// Writes all of the bytes or fails, except into a fixed buffer, which takes what fits. Only the
// open status is accepted, so a buffer stream that has filled up answers -1 from then on.
int32_t NSOutputStream_write(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t length) {
  NsStreamState* s = stream_of(env, self);
  if (!s || s->status != kNsStreamOpen) return -1;
  GuestMemory& mem = env_memory(env);
  uint32_t count = length;
  bool full = false;
  if (auto* file = std::get_if<NsStreamFileBacking>(&s->backing); file && file->file.open()) {
    // Guest memory is handed to the host a chunk at a time: 150,000 bytes go as 65,536, 65,536 and
    // 18,928. If a later piece fails, the pieces before it are already in the file although the
    // app sees -1.
    for (uint64_t done = 0; done < length;) {
      uint64_t n = std::min<uint64_t>(kChunk, length - done);
      std::span<const uint8_t> piece = mem.bytes(buffer + GuestSize(done), GuestSize(n));
      if (!host_write_all(file->file.get(), piece.data(), piece.size())) {
        stream_fail(env, self, 5, kIoError);
        return -1;
      }
      done += n;
    }
  } else if (auto* grow = std::get_if<NsStreamMemoryBacking>(&s->backing)) {
    // Goes in the same pieces as the file branch, so no single guest span exceeds a chunk however
    // long the write is.
    for (uint64_t done = 0; done < length;) {
      uint64_t n = std::min<uint64_t>(kChunk, length - done);
      std::span<const uint8_t> piece = mem.bytes(buffer + GuestSize(done), GuestSize(n));
      grow->bytes.insert(grow->bytes.end(), piece.begin(), piece.end());
      done += n;
    }
  } else if (auto* buf = std::get_if<NsStreamBufferBacking>(&s->backing)) {
    // The inner minimum keeps the free space from going below zero. With capacity 10, 8 used and a
    // length of 5, the count is 2, used becomes 10 and the stream is full.
    count = std::min(length, buf->capacity - std::min(buf->used, buf->capacity));
    if (count) mem.copy_within(buffer, buf->address + buf->used, count);
    buf->used += count;
    // Filling the buffer exactly ends the stream in the same write. With a capacity of 0 the first
    // write returns 0 and ends it.
    full = buf->used >= buf->capacity;
  } else {
    // Reached by the data backing of an input stream and by a file that is not open.
    stream_fail(env, self, 5, kIoError);
    return -1;
  }
  if (full) {
    s->status = kNsStreamAtEnd;
    s->pending_events |= kNsStreamEventEnd;
  } else {
    s->pending_events |= kNsStreamEventHasSpace;
  }
  return int32_t(count);
}

// ---- delegates, scheduling and properties ----

constexpr std::string_view kOffsetKey = "NSStreamFileCurrentOffsetKey";
constexpr std::string_view kMemoryKey = "NSStreamDataWrittenToMemoryStreamKey";

// A nil key matches no name. The comparison can run the app's isEqual:, so a state pointer taken
// before this call has to be fetched again afterwards.
bool is_key(Environment& env, GuestAddr key, std::string_view name) {
  return key && ns_object_is_equal(env, ns_string_intern(env, name), key);
}

// A stream without a delegate of its own is its own delegate. That case is stored as 0, so the
// stream never holds its own id.
GuestAddr NSStream_delegate(Environment& env, GuestAddr self, GuestAddr) {
  NsStreamState* s = stream_of(env, self);
  if (!s) return 0;
  return s->delegate ? s->delegate : self;
}
void NSStream_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  // The delegate is kept without a retain. The app has to set another one before its delegate goes
  // away.
  if (NsStreamState* s = stream_of(env, self)) s->delegate = delegate == self ? 0 : delegate;
}

GuestAddr offset_number(Environment& env, uint64_t offset) {
  return ns_number_new_autoreleased(env, NumberValue::of_uint(offset));
}

// Tries the two keys the stream answers itself and then the pairs the app has set. For the offset,
// a file stream must be open; memory and buffer streams have no offset to report and give nil.
GuestAddr NSStream_propertyForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  NsStreamState* s = stream_of(env, self);
  if (!s) return 0;
  if (is_key(env, key, kOffsetKey)) {
    // The comparison in the condition may have run app code, so the earlier pointer is not used
    // any more.
    s = stream_of(env, self);
    if (auto* file = std::get_if<NsStreamFileBacking>(&s->backing); file && file->file.open()) {
      off_t pos = ::lseek(file->file.get(), 0, SEEK_CUR);
      return pos < 0 ? 0 : offset_number(env, uint64_t(pos));
    }
    if (auto* data = std::get_if<NsStreamDataBacking>(&s->backing)) return offset_number(env, data->position);
    return 0;
  }
  if (is_key(env, key, kMemoryKey)) {
    s = stream_of(env, self);
    auto* grow = std::get_if<NsStreamMemoryBacking>(&s->backing);
    // Status is not checked, so the bytes written so far can be fetched while the stream is open
    // as well as after it was closed.
    return grow ? data_autoreleased(env, grow->bytes) : 0;
  }
  // isEqual: may run app code, so the pairs are looked at from a copy.
  std::vector<std::pair<GuestAddr, GuestAddr>> pairs = stream_of(env, self)->properties;
  for (auto [k, v] : pairs)
    if (ns_object_is_equal(env, k, key)) return v;
  return 0;
}

// Moves a stream's read or file position to a number's offset (values below 1 count as 0).
bool set_stream_offset(Environment& env, GuestAddr self, GuestAddr value) {
  // A value that is not a number counts as offset 0, so it rewinds the stream.
  NumberValue n = ns_number_value_of(env, value).value_or(NumberValue::of_int(0));
  uint64_t offset = 0;
  // Unsigned values are taken as they are, since one above INT64_MAX would not survive the signed
  // conversion that the other kinds go through.
  if (n.kind == NumberValue::Kind::UInt) {
    offset = n.u;
  } else if (int64_t i = ns_number_to_int64(n); i > 0) {
    offset = uint64_t(i);
  }
  NsStreamState* s = stream_of(env, self);
  if (auto* data = std::get_if<NsStreamDataBacking>(&s->backing)) {
    // Clamping keeps the position within the data, which the subtraction in the read method relies
    // on. With 10 bytes, an offset of 50 becomes 10 and the next read returns 0.
    data->position = size_t(std::min<uint64_t>(offset, data->bytes.size()));
    return true;
  }
  auto* file = std::get_if<NsStreamFileBacking>(&s->backing);
  // The limit is checked before the cast to the signed off_t, where a larger offset would turn
  // negative. A closed file and the output backings without a file answer NO.
  if (!file || !file->file.open() || offset > uint64_t(INT64_MAX)) return false;
  return ::lseek(file->file.get(), off_t(offset), SEEK_SET) >= 0;
}

// The offset key moves the stream and is never stored among the properties. Other keys go into the
// pair list, which owns a copy of the key and a reference to the value.
bool NSStream_setProperty(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr key) {
  if (!stream_of(env, self)) return true;
  if (is_key(env, key, kOffsetKey)) return set_stream_offset(env, self, value);
  // A key set again takes the new value in its place; the list holds each key once.
  std::vector<std::pair<GuestAddr, GuestAddr>> pairs = stream_of(env, self)->properties;
  for (size_t i = 0; i < pairs.size(); i++) {
    if (!ns_object_is_equal(env, pairs[i].first, key)) continue;
    // Retained before the live list is looked at, so the value already has its reference when it
    // is put in.
    objc_retain(env, value);
    NsStreamState* s = stream_of(env, self);
    // The match was found in a copy of the list, and isEqual: may have changed the real one. Only
    // if the same key still sits at the same index is the value replaced; otherwise the reference
    // goes back and the pair is added as a new one below.
    if (!s || i >= s->properties.size() || s->properties[i].first != pairs[i].first) {
      objc_release(env, value);
      break;
    }
    // The new value is in the list before the old one is released, so code run by that release
    // does not find a value that is going away.
    objc_release(env, std::exchange(s->properties[i].second, value));
    return true;
  }
  // The list keeps a copy, so changing a mutable string after using it as a key does not alter the
  // stored key. The copy arrives already owned, which is why only the value needs a retain.
  GuestAddr copy = key ? objc_send_message(env, key, objc_intern_selector(env, "copy")).first : 0;
  objc_retain(env, value);
  // Sending copy may have run app code too. If the state is gone by now, both references are given
  // back.
  if (NsStreamState* s = stream_of(env, self)) {
    s->properties.emplace_back(copy, value);
  } else {
    objc_release(env, copy);
    objc_release(env, value);
  }
  return true;
}

// Goes by status alone, without looking at the source: YES even before open, and NO once a read
// has found the end.
bool NSInputStream_hasBytesAvailable(Environment& env, GuestAddr self, GuestAddr) {
  NsStreamState* s = stream_of(env, self);
  return s && (s->status == kNsStreamNotOpen || s->status == kNsStreamOpen);
}
// Unlike the input side this is NO before open. A full buffer stream also says NO, as filling up
// moved it out of the open status.
bool NSOutputStream_hasSpaceAvailable(Environment& env, GuestAddr self, GuestAddr) {
  NsStreamState* s = stream_of(env, self);
  return s && s->status == kNsStreamOpen;
}

// ---- file handles ----

constexpr std::string_view kHandleException = "NSFileHandleOperationException";
// Also the reason when seeking, asking for the offset or reading to the end finds the handle
// closed, since those paths share it.
constexpr std::string_view kBadReadReason = "*** -[NSConcreteFileHandle readDataOfLength:]: Bad file descriptor";
constexpr std::string_view kBadWriteReason = "*** -[NSConcreteFileHandle writeData:]: Bad file descriptor";


// A handle for a standard stream or the null device owns no host file. The source constant doubles
// as the descriptor number the app sees.
GuestAddr fixed_handle(Environment& env, GuestAddr cls, int32_t source) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, cls));
  // The number itself is not used here, but taking it shifts the numbers that later file handles
  // and ports receive.
  ns_io_next_counter(env);
  objc_host_object_insert_nsfilehandle(objc_runtime(env), obj, NsFileHandleState{HostFd{}, source, source});
  return objc_autorelease(env, obj);
}
GuestAddr NSFileHandle_class_standardInput(Environment& env, GuestAddr self, GuestAddr) {
  return fixed_handle(env, self, kNsFileHandleStdin);
}
GuestAddr NSFileHandle_class_standardOutput(Environment& env, GuestAddr self, GuestAddr) {
  return fixed_handle(env, self, kNsFileHandleStdout);
}
GuestAddr NSFileHandle_class_standardError(Environment& env, GuestAddr self, GuestAddr) {
  return fixed_handle(env, self, kNsFileHandleStderr);
}
// Writes to this handle fall through every branch of writeData: and are dropped, and reads give
// empty data.
GuestAddr NSFileHandle_class_nullDevice(Environment& env, GuestAddr self, GuestAddr) {
  return fixed_handle(env, self, kNsFileHandleNull);
}

GuestAddr open_path(Environment& env, GuestAddr cls, GuestAddr path, bool read, bool write) {
  return ns_file_handle_for_path(env, cls, ns_string_to_utf8(env, path), read, write);
}
GuestAddr NSFileHandle_class_forReadingAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return open_path(env, self, path, true, false);
}
GuestAddr NSFileHandle_class_forWritingAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return open_path(env, self, path, false, true);
}
GuestAddr NSFileHandle_class_forUpdatingAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return open_path(env, self, path, true, true);
}

GuestAddr open_url(Environment& env, GuestAddr cls, GuestAddr url, GuestAddr error_out, bool read, bool write) {
  return ns_file_handle_for_url(env, cls, url, error_out, read, write);
}
GuestAddr NSFileHandle_class_forReadingFromURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                               GuestAddr error_out) {
  return open_url(env, self, url, error_out, true, false);
}
GuestAddr NSFileHandle_class_forWritingToURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                             GuestAddr error_out) {
  return open_url(env, self, url, error_out, false, true);
}
GuestAddr NSFileHandle_class_forUpdatingURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                            GuestAddr error_out) {
  return open_url(env, self, url, error_out, true, true);
}

// Chooses the destination by the handle's source: a host file, or the C library's standard output
// or error. Standard input and the null device match no branch, so their bytes are dropped without
// an exception.
void NSFileHandle_writeData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data) {
  std::vector<uint8_t> bytes = ns_data_bytes(env, data);
  int32_t source = ns_file_handle_state(env, self).source;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (source == kNsFileHandleHostFile) {
    // Raises when the handle was closed. The write below raises the same exception when the host
    // refuses it, so the app cannot tell the two apart.
    int fd = ns_file_handle_fd_or_raise(env, self, kBadWriteReason);
    if (!host_write_all(fd, bytes.data(), bytes.size()))
      objc_raise_exception(env, kHandleException, std::string(kBadWriteReason));
  } else if (source == kNsFileHandleStdout) {
    libc_write_host_stdout(text);
  } else if (source == kNsFileHandleStderr) {
    libc_write_host_stderr(text);
  }
}

// Moves by 0 from the current position, since origin 2 means "from here" in ns_file_handle_seek.
uint64_t NSFileHandle_offsetInFile(Environment& env, GuestAddr self, GuestAddr) {
  return ns_file_handle_seek(env, self, 2, 0);
}
// An offset above INT64_MAX turns negative in the cast, the host refuses the seek and the position
// stays where it was.
void NSFileHandle_seekToFileOffset(Environment& env, GuestAddr self, GuestAddr, uint64_t offset) {
  ns_file_handle_seek(env, self, 0, int64_t(offset));
}
uint64_t NSFileHandle_seekToEndOfFile(Environment& env, GuestAddr self, GuestAddr) {
  return ns_file_handle_seek(env, self, 1, 0);
}

// Does nothing, and raises nothing, for a closed handle or a standard stream.
void NSFileHandle_synchronizeFile(Environment& env, GuestAddr self, GuestAddr) {
  NsFileHandleState& h = ns_file_handle_state(env, self);
  if (h.file.open()) ::fsync(h.file.get());
}

// The source stays a host file, so later reads, writes and seeks raise instead of passing quietly.
// A second close does nothing, and a standard stream's handle goes on working.
void NSFileHandle_closeFile(Environment& env, GuestAddr self, GuestAddr) {
  ns_file_handle_state(env, self).file.reset();
}

// Only the standard streams have descriptors a handle can be made from.
GuestAddr init_with_descriptor(Environment& env, GuestAddr self, int32_t fd, std::string_view method) {
  // The unsigned comparison covers both ends: -1 becomes 0xFFFFFFFF and is refused like any number
  // that is too large.
  if (uint32_t(fd) > uint32_t(kNsFileHandleStderr))
    env_guest_crash(env, std::string(method) + " for descriptor " + std::to_string(fd) + " is not implemented yet");
  // The descriptor is stored as the source as well, which relies on the standard streams' source
  // constants being equal to their descriptor numbers.
  objc_host_object_insert_nsfilehandle(objc_runtime(env), self, NsFileHandleState{HostFd{}, fd, fd});
  return self;
}
GuestAddr NSFileHandle_initWithFileDescriptor(Environment& env, GuestAddr self, GuestAddr, int32_t fd) {
  return init_with_descriptor(env, self, fd, "-[NSFileHandle initWithFileDescriptor:]");
}
// The close flag has no effect: a handle made this way holds no host descriptor that could be
// closed on dealloc.
GuestAddr NSFileHandle_initWithFileDescriptor_closeOnDealloc(Environment& env, GuestAddr self, GuestAddr, int32_t fd,
                                                             bool) {
  return init_with_descriptor(env, self, fd, "-[NSFileHandle initWithFileDescriptor:closeOnDealloc:]");
}

// Sets the file's length and moves the position there; the host's refusals (a handle opened for
// reading only, an offset past what the host can hold) are not the app's to see.
void NSFileHandle_truncateFileAtOffset(Environment& env, GuestAddr self, GuestAddr, uint64_t offset) {
  NsFileHandleState& h = ns_file_handle_state(env, self);
  // Besides closed handles this passes over the standard streams, which have no file. Below, the
  // seek is needed because ftruncate leaves the position alone; growing a file this way fills the
  // gap with zero bytes.
  if (!h.file.open() || offset > uint64_t(INT64_MAX)) return;
  (void)::ftruncate(h.file.get(), off_t(offset));
  (void)::lseek(h.file.get(), off_t(offset), SEEK_SET);
}

// For a host file this is the number made up at creation, not the host's descriptor, and it does
// not change when the file is closed.
int32_t NSFileHandle_fileDescriptor(Environment& env, GuestAddr self, GuestAddr) {
  return ns_file_handle_state(env, self).descriptor;
}

GuestAddr NSFileHandle_readDataOfLength(Environment& env, GuestAddr self, GuestAddr, uint32_t length) {
  return ns_file_handle_read_data(env, self, true, length);
}
GuestAddr NSFileHandle_readDataToEndOfFile(Environment& env, GuestAddr self, GuestAddr) {
  return ns_file_handle_read_data(env, self, false, 0);
}

// ---- ports ----

NsPortState* port_of(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsport(objc_runtime(env), obj) : nullptr;
}

// Gives the object the port number and lists it under that number.
GuestAddr attach_port(Environment& env, GuestAddr self, uint32_t number) {
  auto& listed = env_foundation_io(env).ports_by_number;
  // An object initialised twice leaves its old number first. The entry is removed only if it still
  // names this object, because another port may have been listed under that number since.
  if (NsPortState* old = port_of(env, self))
    if (auto it = listed.find(old->port_number); it != listed.end() && it->second == self) listed.erase(it);
  // The fresh state has no delegate and is valid, so a second init also forgets a delegate set
  // before.
  objc_host_object_insert_nsport(objc_runtime(env), self, NsPortState{number, 0, true});
  listed[number] = self;
  return self;
}
GuestAddr NSPort_init(Environment& env, GuestAddr self, GuestAddr) {
  // A number that a port made from a given number already has is passed over.
  uint32_t number;
  // Each try takes a new counter value, so the loop moves on from a taken number: a counter of 1
  // gives 8196, 2 gives 8200.
  do number = uint32_t(8192 + 4 * ns_io_next_counter(env));
  while (env_foundation_io(env).ports_by_number.contains(number));
  return attach_port(env, self, number);
}
// A port for a number that a live port already has is that port, retained; the receiver goes.
GuestAddr NSMachPort_initWithMachPort(Environment& env, GuestAddr self, GuestAddr, uint32_t number) {
  auto& listed = env_foundation_io(env).ports_by_number;
  // Finding the object itself under the number is not a clash, so initialising it again with its
  // own number goes on to attach_port.
  if (auto it = listed.find(number); it != listed.end() && it->second != self) {
    // The result may be another object than the receiver, so callers have to use the returned id.
    // Receiver released and existing port retained, the caller still owns exactly one reference.
    objc_release(env, self);
    return objc_retain(env, it->second);
  }
  return attach_port(env, self, number);
}
GuestAddr NSMachPort_initWithMachPort_options(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t number,
                                              uint32_t) {
  return NSMachPort_initWithMachPort(env, self, cmd, number);
}
GuestAddr NSMachPort_class_portWithMachPort(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t number) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  // Whether init returns the new object or an existing port, it carries one reference for the
  // caller, so a single autorelease balances both cases.
  return objc_autorelease(env, NSMachPort_initWithMachPort(env, obj, cmd, number));
}
GuestAddr NSMachPort_class_portWithMachPort_options(Environment& env, GuestAddr self, GuestAddr cmd, uint32_t number,
                                                    uint32_t) {
  return NSMachPort_class_portWithMachPort(env, self, cmd, number);
}
// A port, and a file handle (whose descriptor only a channel between processes could carry), goes
// into an archive only as a port object of a coder that carries ports: the coder is asked with
// encodePortObject: and decodePortObject (which a keyed archiver does not answer), and decoding
// answers the object the coder gives back.
void require_port_coder(Environment& env, GuestAddr coder, std::string_view selector, std::string_view what) {
  // Returning means the coder answers the selector, so callers can send it straight away. A nil
  // coder is refused as well.
  if (coder && objc_responds_to_selector_named(env, coder, selector)) return;
  // The class is read from the object's first word, its isa, to put the coder's class name into
  // the exception text.
  const std::string cls(coder ? objc_class_name(objc_runtime(env), env_memory(env).read_u32(coder)) : "nil");
  objc_raise_exception(env, "NSInvalidArgumentException",
                       "-[" + cls + " " + std::string(selector) + "]: unrecognized selector sent to instance; " +
                           std::string(what) + " needs a coder that carries ports");
}
// The wording is a template argument, so ports and file handles each get their own function with
// the plain method signature that the tables need.
template <const char* What>
void encode_as_port(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  require_port_coder(env, coder, "encodePortObject:", What);
  objc_send_message(env, coder, objc_intern_selector(env, "encodePortObject:"), {self});
}
template <const char* What>
GuestAddr decode_as_port(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Checked before anything is released, so a coder that cannot carry ports raises while the
  // receiver is still intact.
  require_port_coder(env, coder, "decodePortObject", What);
  GuestAddr port = objc_send_message(env, coder, objc_intern_selector(env, "decodePortObject")).first;
  // The receiver is only a placeholder here: it is released and the decoded object is retained in
  // its place, so the caller owns one reference as after any init.
  objc_release(env, self);
  return objc_retain(env, port);
}
// Named arrays because a string literal cannot be a template argument.
constexpr char kAPort[] = "a port";
constexpr char kAFileHandle[] = "a file handle";
GuestAddr NSPort_class_port(Environment& env, GuestAddr self, GuestAddr cmd) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  return objc_autorelease(env, NSPort_init(env, obj, cmd));
}
uint32_t NSMachPort_machPort(Environment& env, GuestAddr self, GuestAddr) {
  NsPortState* p = port_of(env, self);
  return p ? p->port_number : 0;
}
bool NSPort_isValid(Environment& env, GuestAddr self, GuestAddr) {
  NsPortState* p = port_of(env, self);
  return p && p->valid;
}
GuestAddr NSPort_delegate(Environment& env, GuestAddr self, GuestAddr) {
  NsPortState* p = port_of(env, self);
  return p ? p->delegate : 0;
}
// The delegate is kept without a retain, as with streams.
void NSPort_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  if (NsPortState* p = port_of(env, self)) p->delegate = delegate;
}
bool NSPort_sendBeforeDate(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr, GuestAddr, uint32_t) {
  env_guest_crash(env, "-[NSMachPort sendBeforeDate:components:from:reserved:] (port messaging) is not implemented yet");
}
bool NSPort_sendBeforeDate_msgid(Environment& env, GuestAddr, GuestAddr, GuestAddr, uint32_t, GuestAddr, GuestAddr,
                                 uint32_t) {
  env_guest_crash(env,
                  "-[NSMachPort sendBeforeDate:msgid:components:from:reserved:] (port messaging) is not implemented yet");
}

// The leaf entries, here and in the tables below, are functions that only look at or set state,
// without sending messages or releasing objects. Check that mark when one of them starts to do
// more.
constexpr HostMethod kStreamInstance[] = {
    {"open", host_fn<&NSStream_open>},
    {"close", host_fn<&NSStream_close>},
    {"streamStatus", host_fn<&NSStream_streamStatus>, HostCallKind::leaf},
    {"streamError", host_fn<&NSStream_streamError>, HostCallKind::leaf},
    {"dealloc", host_fn<&NSStream_dealloc>},
    // Both on every stream: reading an output stream or writing an input stream fails as a
    // backing that does not fit.
    {"read:maxLength:", host_fn<&NSInputStream_read>},
    {"write:maxLength:", host_fn<&NSOutputStream_write>},
    {"delegate", host_fn<&NSStream_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&NSStream_setDelegate>, HostCallKind::leaf},
    {"propertyForKey:", host_fn<&NSStream_propertyForKey>},
    {"setProperty:forKey:", host_fn<&NSStream_setProperty>},
};
constexpr HostMethod kInputClass[] = {
    {"inputStreamWithData:", host_fn<&NSInputStream_class_inputStreamWithData>},
    {"inputStreamWithFileAtPath:", host_fn<&NSInputStream_class_inputStreamWithFileAtPath>},
    {"inputStreamWithURL:", host_fn<&NSInputStream_class_inputStreamWithURL>},
};
constexpr HostMethod kInputInstance[] = {
    {"initWithData:", host_fn<&NSInputStream_initWithData>},
    {"initWithFileAtPath:", host_fn<&NSInputStream_initWithFileAtPath>},
    {"initWithURL:", host_fn<&NSInputStream_initWithURL>},
    {"hasBytesAvailable", host_fn<&NSInputStream_hasBytesAvailable>, HostCallKind::leaf},
    // The streams here never lend their buffers: NO, nothing written.
    {"getBuffer:length:", &host_stub_return_zero},
};
constexpr HostMethod kOutputClass[] = {
    {"outputStreamToFileAtPath:append:", host_fn<&NSOutputStream_class_outputStreamToFileAtPath>},
    {"outputStreamWithURL:append:", host_fn<&NSOutputStream_class_outputStreamWithURL>},
    {"outputStreamToMemory", host_fn<&NSOutputStream_class_outputStreamToMemory>},
    {"outputStreamToBuffer:capacity:", host_fn<&NSOutputStream_class_outputStreamToBuffer>},
};
constexpr HostMethod kOutputInstance[] = {
    {"initToFileAtPath:append:", host_fn<&NSOutputStream_initToFileAtPath>},
    {"initWithURL:append:", host_fn<&NSOutputStream_initWithURL>},
    {"initToMemory", host_fn<&NSOutputStream_initToMemory>},
    {"initToBuffer:capacity:", host_fn<&NSOutputStream_initToBuffer>},
    {"hasSpaceAvailable", host_fn<&NSOutputStream_hasSpaceAvailable>, HostCallKind::leaf},
};
constexpr HostMethod kHandleClass[] = {
    {"fileHandleWithStandardInput", host_fn<&NSFileHandle_class_standardInput>},
    {"fileHandleWithStandardOutput", host_fn<&NSFileHandle_class_standardOutput>},
    {"fileHandleWithStandardError", host_fn<&NSFileHandle_class_standardError>},
    {"fileHandleWithNullDevice", host_fn<&NSFileHandle_class_nullDevice>},
    {"fileHandleForReadingAtPath:", host_fn<&NSFileHandle_class_forReadingAtPath>},
    {"fileHandleForWritingAtPath:", host_fn<&NSFileHandle_class_forWritingAtPath>},
    {"fileHandleForUpdatingAtPath:", host_fn<&NSFileHandle_class_forUpdatingAtPath>},
    {"fileHandleForReadingFromURL:error:", host_fn<&NSFileHandle_class_forReadingFromURL>},
    {"fileHandleForWritingToURL:error:", host_fn<&NSFileHandle_class_forWritingToURL>},
    {"fileHandleForUpdatingURL:error:", host_fn<&NSFileHandle_class_forUpdatingURL>},
};
// availableData shares the function of readDataToEndOfFile, so it returns everything up to the end
// and not just a first portion.
constexpr HostMethod kHandleInstance[] = {
    {"writeData:", host_fn<&NSFileHandle_writeData>},
    {"offsetInFile", host_fn<&NSFileHandle_offsetInFile>},
    {"seekToFileOffset:", host_fn<&NSFileHandle_seekToFileOffset>},
    {"seekToEndOfFile", host_fn<&NSFileHandle_seekToEndOfFile>},
    {"synchronizeFile", host_fn<&NSFileHandle_synchronizeFile>},
    {"closeFile", host_fn<&NSFileHandle_closeFile>},
    {"fileDescriptor", host_fn<&NSFileHandle_fileDescriptor>},
    {"readDataOfLength:", host_fn<&NSFileHandle_readDataOfLength>},
    {"readDataToEndOfFile", host_fn<&NSFileHandle_readDataToEndOfFile>},
    {"availableData", host_fn<&NSFileHandle_readDataToEndOfFile>},
    {"initWithFileDescriptor:", host_fn<&NSFileHandle_initWithFileDescriptor>},
    {"initWithFileDescriptor:closeOnDealloc:", host_fn<&NSFileHandle_initWithFileDescriptor_closeOnDealloc>},
    {"truncateFileAtOffset:", host_fn<&NSFileHandle_truncateFileAtOffset>},
    {"encodeWithCoder:", host_fn<&encode_as_port<kAFileHandle>>},
    {"initWithCoder:", host_fn<&decode_as_port<kAFileHandle>>},
};
constexpr HostMethod kPortClass[] = {
    {"port", host_fn<&NSPort_class_port>},
};
constexpr HostMethod kPortInstance[] = {
    {"init", host_fn<&NSPort_init>},
    {"sendBeforeDate:components:from:reserved:", host_fn<&NSPort_sendBeforeDate>},
    {"sendBeforeDate:msgid:components:from:reserved:", host_fn<&NSPort_sendBeforeDate_msgid>},
    // Ports are unique: a copy is the port itself.
    {"copyWithZone:", &host_stub_retain_self},
    {"encodeWithCoder:", host_fn<&encode_as_port<kAPort>>},
    {"initWithCoder:", host_fn<&decode_as_port<kAPort>>},
    // Messages go nowhere, so no sender keeps header space in them.
    {"reservedSpaceLength", &host_stub_return_zero},
    {"isValid", host_fn<&NSPort_isValid>, HostCallKind::leaf},
    {"delegate", host_fn<&NSPort_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&NSPort_setDelegate>, HostCallKind::leaf},
};
constexpr HostMethod kMachPortClass[] = {
    {"portWithMachPort:", host_fn<&NSMachPort_class_portWithMachPort>},
    {"portWithMachPort:options:", host_fn<&NSMachPort_class_portWithMachPort_options>},
};
constexpr HostMethod kMachPortInstance[] = {
    {"machPort", host_fn<&NSMachPort_machPort>, HostCallKind::leaf},
    {"initWithMachPort:", host_fn<&NSMachPort_initWithMachPort>},
    {"initWithMachPort:options:", host_fn<&NSMachPort_initWithMachPort_options>},
};
// Input and output streams get open, close, read, write, properties and dealloc from NSStream, and
// NSMachPort gets init, port and the delegate methods from NSPort.
constexpr HostClassDescriptor kIoClasses[] = {
    {"NSStream", {}, kStreamInstance, "NSObject"},
    {"NSInputStream", kInputClass, kInputInstance, "NSStream"},
    {"NSOutputStream", kOutputClass, kOutputInstance, "NSStream"},
    {"NSFileHandle", kHandleClass, kHandleInstance, "NSObject"},
    {"NSPort", kPortClass, kPortInstance, "NSObject"},
    {"NSMachPort", kMachPortClass, kMachPortInstance, "NSPort"},
};
}  // namespace

// Reads by sending read:maxLength:, so an app's own stream subclass works as well. The stream is
// neither opened nor closed here; one that is not open yields no bytes. The namespace's larger
// chunk size is hidden by a smaller one, as the buffer lives on the guest heap.
std::vector<uint8_t> ns_stream_read_all(Environment& env, GuestAddr stream) {
  constexpr uint32_t kChunk = 4096;
  std::vector<uint8_t> bytes;
  if (!stream) return bytes;
  GuestHeap& heap = env_heap(env);
  GuestAddr buffer = heap.alloc(kChunk);
  GuestAddr sel = objc_intern_selector(env, "read:maxLength:");
  while (true) {
    auto got = int32_t(objc_send_message(env, stream, sel, {buffer, kChunk}).first);
    // End and failure both stop the loop. Bytes read before a failure are still returned, so a
    // caller who needs the difference has to ask the stream for its error.
    if (got <= 0) break;
    // An app's stream may claim more than it was asked for. A claim of 5000 is cut to 4096, the
    // size of the buffer.
    const auto n = std::min<uint32_t>(uint32_t(got), kChunk);
    std::span<const uint8_t> chunk = env_memory(env).bytes(buffer, n);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    // The bytes must end up in one NSData on the guest heap: an endless stream stops here with
    // the heap's own exhaustion text instead of growing host memory without bound.
    if (bytes.size() > 0xFFFFFFF0u || !heap.can_alloc(GuestSize(bytes.size())))
      heap.alloc(GuestSize(std::min<size_t>(bytes.size(), 0xFFFFFFF0u)));
  }
  heap.free(buffer);
  return bytes;
}

// Returns the full count or -1, never a partial count, though bytes taken before a failure stay
// written. A nil stream fails only if there was something to write, and an empty span sends no
// message at all.
int64_t ns_stream_write_all(Environment& env, GuestAddr stream, std::span<const uint8_t> bytes) {
  constexpr uint32_t kChunk = 4096;
  if (!stream) return bytes.empty() ? 0 : -1;
  GuestHeap& heap = env_heap(env);
  GuestAddr buffer = heap.alloc(kChunk);
  GuestAddr sel = objc_intern_selector(env, "write:maxLength:");
  size_t done = 0;
  while (done < bytes.size()) {
    // The next piece starts where the stream stopped, so short writes are made up for. 5000 bytes
    // go as 4096 and 904; if the first write takes just 1000, the next piece starts at byte 1000.
    const auto n = uint32_t(std::min<size_t>(bytes.size() - done, kChunk));
    env_memory(env).write_bytes(buffer, bytes.subspan(done, n));
    auto put = int32_t(objc_send_message(env, stream, sel, {buffer, n}).first);
    if (put <= 0) break;
    // Clamped to what was offered, so a stream that claims more cannot push the count past the end
    // of the bytes.
    done += std::min<uint32_t>(uint32_t(put), n);
  }
  heap.free(buffer);
  return done == bytes.size() ? int64_t(done) : -1;
}

// A write can fail without the stream having an error, for example into a buffer that is already
// full. The general error stands in then, so the caller never gets nil.
GuestAddr ns_stream_write_error(Environment& env, GuestAddr stream) {
  GuestAddr error = stream ? objc_send_message(env, stream, objc_intern_selector(env, "streamError")).first : 0;
  return error ? error : ns_error_new(env, "NSCocoaErrorDomain", 512, "The operation couldn\u2019t be completed.");
}

// Opens an existing file without creating or emptying it, so a handle for writing needs the file
// to be there. Paths outside the mapped file system, and writing where the mapping is read-only,
// give nothing.
std::optional<HostFd> ns_file_handle_open_host_file(Environment& env, std::string_view path, bool read, bool write) {
  std::optional<MappedPath> mapped = fs_host_path(env_fs(env), path);
  struct stat st;
  if (!mapped || ::stat(mapped->host.c_str(), &st) != 0) return std::nullopt;
  if (write && !mapped->writable) return std::nullopt;
  HostOpenFlags flags;
  flags.read = read;
  flags.write = write;
  HostOpenResult opened = libc_open_host_file(env, path, flags);
  if (opened.fd < 0) return std::nullopt;
  return HostFd(opened.fd);
}

GuestAddr ns_file_handle_for_path(Environment& env, GuestAddr cls, std::string_view path, bool read, bool write) {
  // The file is opened before the object is allocated, so a failure leaves no object to release.
  std::optional<HostFd> file = ns_file_handle_open_host_file(env, path, read, write);
  if (!file) return 0;
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, cls));
  // The app sees a made-up number above 100 instead of the host's descriptor, which keeps it apart
  // from the numbers of the standard streams.
  auto descriptor = int32_t(100 + ns_io_next_counter(env));
  objc_host_object_insert_nsfilehandle(objc_runtime(env), obj,
                                       NsFileHandleState{std::move(*file), kNsFileHandleHostFile, descriptor});
  return objc_autorelease(env, obj);
}

GuestAddr ns_file_handle_for_url(Environment& env, GuestAddr cls, GuestAddr url, GuestAddr error_out, bool read,
                                 bool write) {
  // Only a file URL names a path; any other URL opens the empty path, which fails.
  std::string path = file_url_path(env, url).value_or(std::string());
  GuestAddr handle = ns_file_handle_for_path(env, cls, path, read, write);
  // The error is written only on failure and only if the app passed a place for it; on success
  // that memory is left as it was.
  if (!handle && error_out)
    env_memory(env).write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", 4, "The file doesn\u2019t exist."));
  return handle;
}

// A handle that has no state yet gets a default one on first use, so callers always have a state
// to work with.
NsFileHandleState& ns_file_handle_state(Environment& env, GuestAddr handle) {
  ObjcRuntime& rt = objc_runtime(env);
  if (NsFileHandleState* h = objc_host_object_get_nsfilehandle(rt, handle)) return *h;
  return objc_host_object_insert_nsfilehandle(rt, handle, NsFileHandleState{});
}

std::vector<uint8_t> ns_file_handle_read(Environment& env, GuestAddr handle, bool limited, uint32_t limit) {
  int fd = ns_file_handle_fd_or_raise(env, handle, kBadReadReason);
  std::vector<uint8_t> out;
  if (fd < 0) return out;
  // The buffer grows with what arrives: by what the file still holds, at least a chunk at a
  // time, never past the limit.
  uint64_t left = bytes_left(fd).value_or(0);
  for (;;) {
    uint64_t room = limited ? uint64_t(limit) - out.size() : UINT64_MAX;
    if (room == 0) break;
    // With 200,000 bytes left and no limit the first step is 200,000, and a second one of 65,536
    // finds the end. With a limit of 100 the step is 100.
    uint64_t step = std::min(room, std::max(kChunk, left > out.size() ? left - out.size() : 0));
    size_t had = out.size();
    out.resize(had + size_t(step));
    ssize_t r = host_read(fd, out.data() + had, size_t(step));
    // Cuts the buffer back to what really arrived. A failed read counts as 0 bytes, so what came
    // before it is kept.
    out.resize(had + size_t(std::max<ssize_t>(r, 0)));
    if (r <= 0) break;
  }
  return out;
}

uint64_t ns_file_handle_seek(Environment& env, GuestAddr handle, int origin, int64_t offset) {
  int fd = ns_file_handle_fd_or_raise(env, handle, kBadReadReason);
  if (fd < 0) return 0;
  // The origin codes are this function's own: 0 is the start, 1 the end and anything else the
  // current position. They do not match the usual numbers of SEEK_END and SEEK_CUR, so do not pass
  // those in.
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_END : SEEK_CUR;
  off_t pos = ::lseek(fd, off_t(offset), whence);
  // A refused seek is reported as 0, the same as the start of the file, and so is a handle without
  // a host file.
  return pos < 0 ? 0 : uint64_t(pos);
}

// Has three outcomes: -1 for standard streams and the null device, which callers take as nothing
// to do; an exception with the given reason for a closed file; and otherwise the descriptor, which
// the handle still owns.
int ns_file_handle_fd_or_raise(Environment& env, GuestAddr handle, std::string_view reason) {
  NsFileHandleState& h = ns_file_handle_state(env, handle);
  if (h.source != kNsFileHandleHostFile) return -1;
  if (!h.file.open()) objc_raise_exception(env, kHandleException, std::string(reason));
  return h.file.get();
}

// What the file holds past the position is read straight into the data's guest buffer; only
// bytes beyond that (a file that grew meanwhile, a source without a size) take the host copy of
// ns_file_handle_read.
GuestAddr ns_file_handle_read_data(Environment& env, GuestAddr handle, bool limited, uint32_t limit) {
  int fd = ns_file_handle_fd_or_raise(env, handle, kBadReadReason);
  // Capped to the limit, or to what a 32-bit length can express: with 1000 bytes left and a limit
  // of 300 this is 300. It is 0 for a source without a size, which is then left to
  // ns_file_handle_read.
  uint64_t want = fd < 0 ? 0 : std::min<uint64_t>(bytes_left(fd).value_or(0), limited ? limit : UINT32_MAX);
  GuestAddr cls = objc_class_by_name(env, "NSData");
  // With bytes to come, the data's first buffer is the one they are read into.
  GuestAddr data = objc_autorelease(env, want ? objc_alloc_instance(env, cls) : ns_data_new_with_bytes(env, cls, {}));
  if (fd < 0) return data;
  uint64_t got = 0;
  if (want) {
    ns_data_reserve(env, data, want);
    // Looked up after the reserve, which is what gives the data the buffer address used next.
    NsDataState* d = objc_host_object_get_nsdata(objc_runtime(env), data);
    std::span<uint8_t> dest = env_memory(env).writable(d->bytes, GuestSize(want));
    // The host may return less than asked, so reading goes on until the buffer is full or nothing
    // more comes.
    for (ssize_t r = 0; got < want; got += uint64_t(r))
      if ((r = host_read(fd, dest.data() + got, size_t(want - got))) <= 0) break;
    // Set to what arrived, not to what was reserved, so unread room never shows up as content.
    d->length = GuestSize(got);
    // A short read is the end, or a failure that keeps what came before it.
    if (got < want || (limited && got == limit)) return data;
  }
  // Without a limit this also runs after a complete read, to pick up bytes added since the size
  // was taken; usually it finds none. With a limit, only the remainder is asked for.
  std::vector<uint8_t> rest = ns_file_handle_read(env, handle, limited, limited ? uint32_t(limit - got) : 0);
  if (rest.empty()) return data;
  ns_data_reserve(env, data, got + rest.size());
  // Fetched again because making room for the extra bytes can move the buffer; the new bytes then
  // go right behind the ones already read.
  NsDataState* d = objc_host_object_get_nsdata(objc_runtime(env), data);
  env_memory(env).write_bytes(d->bytes + GuestSize(got), rest);
  d->length = GuestSize(got + rest.size());
  return data;
}

// The table is a constant of the program, so the span stays valid for as long as the program runs.
std::span<const HostClassDescriptor> foundation_io_classes() { return kIoClasses; }

}  // namespace vh
