// CF streams on Foundation's streams: CFWriteStream whole over NSOutputStream (to an app buffer,
// to growing memory, to a file of the sandbox), CFReadStream's makers over NSInputStream, and
// the streams of CFStreamCreateBoundPair and of the socket pairs, host classes of their own
// beside Foundation's. A stream's events reach the app's client through a callout object made
// its delegate, so they come with the run loop's pass of stream events.
//
// A bound pair joins its two ends by a host buffer of the asked size: what the write end writes
// the read end reads. The socket pairs are the offline device's: their open fails with POSIX
// error 57, "Socket is not connected", reported to the client as an error event.
#include "runtime/cf/streams.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/url.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// The app's client of one stream: the callout object's state.
struct CfStreamCalloutState {
  // A bit mask of the events the app asked for. With 0x12 here, event 0x02 reaches the callback
  // and event 0x08 is dropped.
  uint32_t events = 0;
  GuestAddr callback = 0;  // (stream, event, info)
  // Handed to the callback and to the release function as it stands; this code never reads what it
  // points at.
  GuestAddr info = 0;
  GuestAddr release = 0;   // (info), 0 when none
};
VH_HOST_STATE_ACCESSORS(CfStreamCalloutState, cfstreamcallout)

// The buffer between the two ends of a bound pair.
struct CfStreamPipe {
  // Oldest byte at the front: writes append at the back and reads take from the front. The size
  // never passes capacity, which the free-space subtraction in Pair_write relies on.
  std::deque<uint8_t> bytes;
  // Stays 0 for offline ends, whose open fails, so no byte ever enters their pipe.
  size_t capacity = 0;
  // Plain addresses, so that neither end keeps the other alive. An end the app didn't ask for also
  // leaves 0 here.
  GuestAddr reader = 0, writer = 0;  // not retained; 0 once freed
  // Set when the write end is closed and never cleared. The reader's end of stream needs this or a
  // writer of 0, and also an empty pipe.
  bool writer_closed = false;
};
// An end of a bound or socket pair (its stream state is Foundation's, for the delegate, the
// scheduling and the events).
struct CfPairStreamState {
  std::shared_ptr<CfStreamPipe> pipe;
  // Makes Pair_open report the socket error instead of opening.
  bool offline = false;
};

// The callouts made for streams (stream -> callout, one reference each) and the live pair ends.
struct CfStreamRegistry {
  std::unordered_map<GuestAddr, GuestAddr> callouts;
  // Each entry shares ownership of its pipe, so the buffer lives until the last end's entry is
  // gone.
  std::unordered_map<GuestAddr, CfPairStreamState> pair_ends;
  // True once forget_freed_stream is registered, so that it is added a single time per
  // Environment.
  bool observing = false;
};

using namespace cf_detail;

namespace {

// The domain numbers of a CFStreamError. An NSError whose domain is neither the POSIX nor the
// OSStatus one is reported as custom, with its code unchanged.
constexpr int32_t kDomainCustom = -1, kDomainPosix = 1, kDomainOsStatus = 2;
constexpr int32_t kNotConnected = 57;
constexpr size_t kPipeLimit = 16u << 20;  // the most a bound pair holds, whatever the app asks

// Null for address 0 and for an object without stream state, which is how the functions below
// reject a bad stream. The pointer is borrowed: after a call that may create objects or run app
// code, fetch it again.
NsStreamState* ns_stream(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsstream(objc_runtime(env), obj) : nullptr;
}
// Looks only at live ends and doesn't go through registry(), since the free observer matters only
// once an entry is added.
CfPairStreamState* pair_of(Environment& env, GuestAddr obj) {
  auto& live = env_state<CfStreamRegistry>(env).pair_ends;
  auto it = obj ? live.find(obj) : live.end();
  return it == live.end() ? nullptr : &it->second;
}
// Checks the registry first, so a pipe's 0 or an address that is no longer a live end gives null.
NsStreamState* pair_end(Environment& env, GuestAddr end) { return pair_of(env, end) ? ns_stream(env, end) : nullptr; }

// A freed stream lets go of its callout; a freed pair end leaves its pipe.
void forget_freed_stream(Environment& env, GuestAddr obj) {
  CfStreamRegistry* r = env_state_if<CfStreamRegistry>(env);
  if (!r) return;
  if (auto end = r->pair_ends.find(obj); end != r->pair_ends.end()) {
    // Erasing the entry may drop the last reference the map holds, so this copy keeps the pipe
    // valid for the two lines after it.
    std::shared_ptr<CfStreamPipe> pipe = end->second.pipe;
    r->pair_ends.erase(end);
    if (pipe->reader == obj) pipe->reader = 0;
    if (pipe->writer == obj) pipe->writer = 0;
  }
  auto it = r->callouts.find(obj);
  if (it == r->callouts.end()) return;
  GuestAddr callout = it->second;
  // The entry goes before the release, because releasing the callout can run the app's release
  // function, and that may call back into the stream functions and change this map.
  r->callouts.erase(it);
  objc_release(env, callout);
}
// Code that adds a callout or a pair end must come through here. Otherwise the free observer might
// not be installed, and a stale entry could later be matched to a new object at the same address.
CfStreamRegistry& registry(Environment& env) {
  CfStreamRegistry& r = env_state<CfStreamRegistry>(env);
  if (!r.observing) {
    objc_add_free_observer(env, &forget_freed_stream);
    r.observing = true;
  }
  return r;
}

// ---- the client callout

void Callout_handleEvent(Environment& env, GuestAddr self, GuestAddr, GuestAddr stream, uint32_t event) {
  CfStreamCalloutState* s = objc_host_object_get_cfstreamcallout(objc_runtime(env), self);
  if (!s || !s->callback || !(s->events & event)) return;
  // Copied out first: the app's callback may set another client or release the stream, and either
  // can free this callout and its state during the call.
  GuestAddr callback = s->callback, info = s->info;
  env_call_guest(env, callback, {stream, event, info});
}
void Callout_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CfStreamCalloutState* s = objc_host_object_get_cfstreamcallout(objc_runtime(env), self);
  if (s && s->release) {
    // The release function is zeroed before it is called, so it can't run a second time for this
    // client, and the state isn't touched after the call.
    GuestAddr release = std::exchange(s->release, 0), info = s->info;
    env_call_guest(env, release, {info});
  }
  objc_free_object(env, self);
}

// ---- the pair ends

GuestAddr new_pair_end(Environment& env, std::string_view cls, bool input, std::shared_ptr<CfStreamPipe> pipe,
                       bool offline) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, cls));
  NsStreamState s;
  // An empty data backing only fills the slot, as the bytes travel through the pipe. Since it
  // isn't a file backing, the append property is refused for pair ends.
  s.backing = NsStreamDataBacking{};
  s.input = input;
  objc_host_object_insert_nsstream(objc_runtime(env), obj, std::move(s));
  // From here on the object counts as a pair end. The Pair_ methods use the pipe pointer without a
  // check, so it must not be null, even for an offline end.
  registry(env).pair_ends[obj] = CfPairStreamState{std::move(pipe), offline};
  return obj;
}
void Pair_open(Environment& env, GuestAddr self, GuestAddr) {
  NsStreamState* s = ns_stream(env, self);
  CfPairStreamState* p = pair_of(env, self);
  // Only a stream that was never opened can open. A second open, or one after close or an error,
  // changes nothing.
  if (!s || !p || s->status != kNsStreamNotOpen) return;
  if (p->offline) {
    GuestAddr error = ns_error_new(env, "NSPOSIXErrorDomain", kNotConnected,
                                   "The operation couldn\u2019t be completed. Socket is not connected");
    // The stream state holds its own reference to the error; the exchange below gives back the
    // reference to any earlier one.
    objc_retain(env, error);
    // Fetched again because making the error object may have moved the stream states.
    s = ns_stream(env, self);
    if (GuestAddr old = std::exchange(s->error, error)) objc_release(env, old);
    s->status = kNsStreamError;
    s->pending_events |= kNsStreamEventError;
    return;
  }
  s->status = kNsStreamOpen;
  s->pending_events |= kNsStreamEventOpenCompleted;
  if (!s->input) s->pending_events |= kNsStreamEventHasSpace;
  // The write end may open first and fill the pipe before the reader opens. Pair_write raises no
  // event for an unopened reader, so those waiting bytes are announced here.
  if (s->input && !p->pipe->bytes.empty()) s->pending_events |= kNsStreamEventHasBytes;
}
// The end is reached when the pipe is empty and the write end has closed or gone.
void note_end_if_drained(Environment& env, CfStreamPipe& pipe) {
  NsStreamState* r = pair_end(env, pipe.reader);
  if (!r || !pipe.bytes.empty() || !(pipe.writer_closed || !pipe.writer)) return;
  if (r->status == kNsStreamOpen) {
    r->status = kNsStreamAtEnd;
    r->pending_events |= kNsStreamEventEnd;
  }
}
void Pair_close(Environment& env, GuestAddr self, GuestAddr) {
  NsStreamState* s = ns_stream(env, self);
  CfPairStreamState* p = pair_of(env, self);
  if (!s || !p) return;
  s->status = kNsStreamClosed;
  // Events raised but not yet delivered are dropped, so the client hears nothing from before the
  // close.
  s->pending_events = 0;
  if (!s->input) {
    // Bytes already written stay in the pipe for the reader. A closing reader sets no flag;
    // Pair_write sees its closed status instead.
    p->pipe->writer_closed = true;
    note_end_if_drained(env, *p->pipe);
  }
}
// Gives the count of bytes taken, -1 for a write end or a stream that isn't open, and 0 at the
// end. It never waits, so an empty pipe with a live writer also gives 0, with the status still
// open.
int32_t Pair_read(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t max_length) {
  NsStreamState* s = ns_stream(env, self);
  CfPairStreamState* p = pair_of(env, self);
  if (!s || !p || !s->input) return -1;
  if (s->status == kNsStreamAtEnd) return 0;
  if (s->status != kNsStreamOpen) return -1;
  std::shared_ptr<CfStreamPipe> pipe = p->pipe;
  // With 100 bytes in the pipe and a max_length of 40, n is 40; 60 bytes remain and raise the
  // has-bytes event again below.
  size_t n = std::min<size_t>(max_length, pipe->bytes.size());
  if (n) {
    std::span<uint8_t> out = env_memory(env).writable(buffer, GuestSize(n));
    std::copy_n(pipe->bytes.begin(), n, out.begin());
    pipe->bytes.erase(pipe->bytes.begin(), pipe->bytes.begin() + ptrdiff_t(n));
    // Taking bytes made room, so an open writer is told, which lets one that had filled the pipe
    // go on.
    if (NsStreamState* w = pair_end(env, pipe->writer); w && w->status == kNsStreamOpen)
      w->pending_events |= kNsStreamEventHasSpace;
  }
  if (!pipe->bytes.empty()) s->pending_events |= kNsStreamEventHasBytes;
  // Must follow the erase, as it tests for an empty pipe. The read that drains the pipe still
  // returns its bytes, and the next one returns 0.
  note_end_if_drained(env, *pipe);
  // The cast can't overflow, as n is at most the pipe's size, which kPipeLimit bounds.
  return int32_t(n);
}
// Accepts what fits and returns that count, so the app must send the rest later. With capacity 10
// and 8 bytes held, a write of 5 stores 2 and returns 2; a full pipe gives 0.
int32_t Pair_write(Environment& env, GuestAddr self, GuestAddr, GuestAddr buffer, uint32_t length) {
  NsStreamState* s = ns_stream(env, self);
  CfPairStreamState* p = pair_of(env, self);
  if (!s || !p || s->input || s->status != kNsStreamOpen) return -1;
  std::shared_ptr<CfStreamPipe> pipe = p->pipe;
  NsStreamState* r = pair_end(env, pipe->reader);
  // Also the answer when the pair was made without a read end, since the pipe's reader is then 0.
  // A reader that exists but hasn't opened yet is accepted, and its bytes wait in the pipe.
  if (!r || r->status == kNsStreamClosed) return -1;  // nobody reads any more
  size_t n = std::min<size_t>(length, pipe->capacity - pipe->bytes.size());
  if (n) {
    std::span<const uint8_t> in = env_memory(env).bytes(buffer, GuestSize(n));
    pipe->bytes.insert(pipe->bytes.end(), in.begin(), in.end());
    if (r->status == kNsStreamOpen) r->pending_events |= kNsStreamEventHasBytes;
  }
  // Raised after each write that leaves room, so the client keeps being asked for more; once the
  // pipe is full, the next such event comes from Pair_read.
  if (pipe->bytes.size() < pipe->capacity) s->pending_events |= kNsStreamEventHasSpace;
  return int32_t(n);
}
bool Pair_hasBytes(Environment& env, GuestAddr self, GuestAddr) {
  CfPairStreamState* p = pair_of(env, self);
  NsStreamState* s = ns_stream(env, self);
  return p && s && s->status == kNsStreamOpen && !p->pipe->bytes.empty();
}
bool Pair_hasSpace(Environment& env, GuestAddr self, GuestAddr) {
  CfPairStreamState* p = pair_of(env, self);
  NsStreamState* s = ns_stream(env, self);
  return p && s && s->status == kNsStreamOpen && p->pipe->bytes.size() < p->pipe->capacity;
}

// Writes the new ends through the app's pointers (either may be NULL); an end nobody asked for
// is not made.
void make_pair(Environment& env, GuestAddr read_out, GuestAddr write_out, size_t capacity, bool offline) {
  // Both ends share this one pipe, and the local reference ends with the function, leaving the
  // ends as its owners.
  auto pipe = std::make_shared<CfStreamPipe>();
  pipe->capacity = capacity;
  if (read_out) {
    pipe->reader = new_pair_end(env, "__CFPairReadStream", true, pipe, offline);
    mem(env).write_u32(read_out, pipe->reader);
  }
  if (write_out) {
    pipe->writer = new_pair_end(env, "__CFPairWriteStream", false, pipe, offline);
    mem(env).write_u32(write_out, pipe->writer);
  }
}
void CFStreamCreateBoundPair(Environment& env, GuestAddr, GuestAddr read_out, GuestAddr write_out, int32_t size) {
  // A size of zero or less makes no streams, and the app's pointers are set to NULL so that it
  // doesn't read stale values.
  if (size <= 0) {
    if (read_out) mem(env).write_u32(read_out, 0);
    if (write_out) mem(env).write_u32(write_out, 0);
    return;
  }
  // Asking for 32 MiB gives a pipe of 16 MiB. Writers notice only that fewer bytes are accepted at
  // once.
  make_pair(env, read_out, write_out, std::min<size_t>(size_t(size), kPipeLimit), false);
}
void CFStreamCreatePairWithSocket(Environment& env, GuestAddr, int32_t, GuestAddr read_out, GuestAddr write_out) {
  make_pair(env, read_out, write_out, 0, true);
}
void CFStreamCreatePairWithSocketToHost(Environment& env, GuestAddr, GuestAddr, uint32_t, GuestAddr read_out,
                                        GuestAddr write_out) {
  make_pair(env, read_out, write_out, 0, true);
}
void CFStreamCreatePairWithPeerSocketSignature(Environment& env, GuestAddr, GuestAddr, GuestAddr read_out,
                                               GuestAddr write_out) {
  make_pair(env, read_out, write_out, 0, true);
}

// A SOCKS error's code holds its subdomain in the high half and the error in the low half.
int32_t CFSocketStreamSOCKSGetErrorSubdomain(Environment& env, GuestAddr error) {
  // The error word follows the 4-byte domain in CFStreamError, hence the offset of 4. A word of
  // 0x0002005B gives subdomain 2 here and error 0x5B, or 91, from the function below.
  return int32_t((mem(env).read_u32(error + 4) >> 16) & 0xFFFF);
}
int32_t CFSocketStreamSOCKSGetError(Environment& env, GuestAddr error) {
  return int32_t(mem(env).read_u32(error + 4) & 0xFFFF);
}
// An FTP stream is one offline end: its open fails as a socket's does. NULL without a URL.
GuestAddr CFReadStreamCreateWithFTPURL(Environment& env, GuestAddr, GuestAddr url) {
  // The pipe carries no bytes but must exist, because closing or freeing the end reaches through
  // it.
  return url ? new_pair_end(env, "__CFPairReadStream", true, std::make_shared<CfStreamPipe>(), true) : 0;
}
GuestAddr CFWriteStreamCreateWithFTPURL(Environment& env, GuestAddr, GuestAddr url) {
  return url ? new_pair_end(env, "__CFPairWriteStream", false, std::make_shared<CfStreamPipe>(), true) : 0;
}

// ---- makers

GuestAddr CFWriteStreamCreateWithBuffer(Environment& env, GuestAddr, GuestAddr buffer, int32_t capacity) {
  if (!buffer || capacity < 0) return 0;
  return send(env, alloc_of(env, "NSOutputStream"), "initToBuffer:capacity:", {buffer, uint32_t(capacity)});
}
GuestAddr CFWriteStreamCreateWithAllocatedBuffers(Environment& env, GuestAddr, GuestAddr) {
  return send(env, alloc_of(env, "NSOutputStream"), "initToMemory");
}
GuestAddr CFWriteStreamCreateWithFile(Environment& env, GuestAddr, GuestAddr url) {
  // A URL that yields no file path is treated like a missing one: the result is NULL and no stream
  // is made.
  std::optional<std::string> path = url ? ns_url_file_path(env, url) : std::nullopt;
  if (!path) return 0;
  // The file starts in overwrite mode; the app can change that with the append property until the
  // stream opens.
  return send(env, alloc_of(env, "NSOutputStream"), "initToFileAtPath:append:",
              {ns_string_new_autoreleased(env, *path), 0});
}
// The bytes are copied (bounded by the app's readable memory); the app's buffer is freed as the
// deallocator says, as CFDataCreateWithBytesNoCopy does.
GuestAddr CFReadStreamCreateWithBytesNoCopy(Environment& env, GuestAddr, GuestAddr bytes, int32_t length,
                                            GuestAddr deallocator) {
  // A null pointer is accepted with a length of 0 and gives an empty stream.
  if (length < 0 || (!bytes && length)) return 0;
  GuestAddr data = send(env, alloc_of(env, "NSData"), "initWithBytes:length:", {bytes, uint32_t(length)});
  GuestAddr stream = send(env, alloc_of(env, "NSInputStream"), "initWithData:", {data});
  // Drops this function's own reference to the data, leaving the stream to hold it.
  objc_release(env, data);
  // Comes after the copy, as the buffer's release is tied to the stream from here on.
  cf_take_app_buffer(env, stream, bytes, deallocator);
  return stream;
}
GuestAddr CFReadStreamCreateWithFile(Environment& env, GuestAddr, GuestAddr url) {
  std::optional<std::string> path = url ? ns_url_file_path(env, url) : std::nullopt;
  if (!path) return 0;
  return send(env, alloc_of(env, "NSInputStream"), "initWithFileAtPath:", {ns_string_new_autoreleased(env, *path)});
}
// The streams here never lend their buffers: NULL, with nothing read.
GuestAddr CFReadStreamGetBuffer(Environment& env, GuestAddr, int32_t, GuestAddr read_out) {
  if (read_out) mem(env).write_u32(read_out, 0);
  return 0;
}

int32_t CFWriteStreamWrite(Environment& env, GuestAddr stream, GuestAddr buffer, int32_t length) {
  if (!ns_stream(env, stream) || length < 0) return -1;
  // An empty write succeeds without a message to the stream, so it gives 0 even when the stream
  // isn't open.
  if (length == 0) return 0;
  return int32_t(send(env, stream, "write:maxLength:", {buffer, uint32_t(length)}));
}
bool CFWriteStreamCanAcceptBytes(Environment& env, GuestAddr stream) {
  // A BOOL result fills only the low byte of the returned word, so the other bits are masked off
  // before the test.
  return ns_stream(env, stream) && (send(env, stream, "hasSpaceAvailable") & 0xFF) != 0;
}
void CFWriteStreamScheduleWithRunLoop(Environment& env, GuestAddr stream, GuestAddr run_loop, GuestAddr mode) {
  cf_stream_schedule(env, stream, run_loop, mode, true);
}
void CFWriteStreamUnscheduleFromRunLoop(Environment& env, GuestAddr stream, GuestAddr run_loop, GuestAddr mode) {
  cf_stream_schedule(env, stream, run_loop, mode, false);
}

// ---- properties

// The CF keys Foundation's streams know by their own names.
std::string_view foundation_key(std::string_view key) {
  if (key == "kCFStreamPropertyDataWritten") return "NSStreamDataWrittenToMemoryStreamKey";
  if (key == "kCFStreamPropertyFileCurrentOffset") return "NSStreamFileCurrentOffsetKey";
  return key;
}
// Handled apart from the other keys because it is a flag in the file backing and isn't sent on as
// a Foundation property.
constexpr std::string_view kAppendKey = "kCFStreamPropertyAppendToFile";

// Entries such as open, close, client and property lead to the cf_stream_ functions, which work on
// streams of either direction.
constexpr HostFunctionEntry kStreamFunctions[] = {
    {"_CFReadStreamGetTypeID", host_fn<&cf_type_id<kCfReadStreamTypeId>>, HostCallKind::leaf},
    {"_CFReadStreamCreateWithBytesNoCopy", host_fn<&CFReadStreamCreateWithBytesNoCopy>},
    {"_CFReadStreamCreateWithFile", host_fn<&CFReadStreamCreateWithFile>},
    {"_CFReadStreamGetBuffer", host_fn<&CFReadStreamGetBuffer>},
    {"_CFWriteStreamGetTypeID", host_fn<&cf_type_id<kCfWriteStreamTypeId>>, HostCallKind::leaf},
    {"_CFWriteStreamCreateWithBuffer", host_fn<&CFWriteStreamCreateWithBuffer>},
    {"_CFWriteStreamCreateWithAllocatedBuffers", host_fn<&CFWriteStreamCreateWithAllocatedBuffers>},
    {"_CFWriteStreamCreateWithFile", host_fn<&CFWriteStreamCreateWithFile>},
    {"_CFWriteStreamOpen", host_fn<&cf_stream_open>},
    {"_CFWriteStreamClose", host_fn<&cf_stream_close>},
    {"_CFWriteStreamGetStatus", host_fn<&cf_stream_status>},
    {"_CFWriteStreamGetError", host_fn<&cf_stream_error>},
    {"_CFWriteStreamCopyError", host_fn<&cf_stream_copy_error>},
    {"_CFWriteStreamWrite", host_fn<&CFWriteStreamWrite>},
    {"_CFWriteStreamCanAcceptBytes", host_fn<&CFWriteStreamCanAcceptBytes>},
    {"_CFWriteStreamSetClient", host_fn<&cf_stream_set_client>},
    {"_CFWriteStreamScheduleWithRunLoop", host_fn<&CFWriteStreamScheduleWithRunLoop>},
    {"_CFWriteStreamUnscheduleFromRunLoop", host_fn<&CFWriteStreamUnscheduleFromRunLoop>},
    {"_CFWriteStreamSetProperty", host_fn<&cf_stream_set_property>},
    {"_CFWriteStreamCopyProperty", host_fn<&cf_stream_copy_property>},
    {"_CFStreamCreateBoundPair", host_fn<&CFStreamCreateBoundPair>},
    {"_CFStreamCreatePairWithSocket", host_fn<&CFStreamCreatePairWithSocket>},
    {"_CFStreamCreatePairWithSocketToHost", host_fn<&CFStreamCreatePairWithSocketToHost>},
    {"_CFStreamCreatePairWithPeerSocketSignature", host_fn<&CFStreamCreatePairWithPeerSocketSignature>},
};

constexpr HostFunctionEntry kNetworkStreamFunctions[] = {
    // The socket pairs to a host object (its port a word, as the host name's) or a net service (one
    // word, as a peer signature) are offline as every socket pair.
    {"_CFStreamCreatePairWithSocketToCFHost", host_fn<&CFStreamCreatePairWithSocketToHost>},
    {"_CFStreamCreatePairWithSocketToNetService", host_fn<&CFStreamCreatePairWithPeerSocketSignature>},
    {"_CFSocketStreamSOCKSGetErrorSubdomain", host_fn<&CFSocketStreamSOCKSGetErrorSubdomain>},
    {"_CFSocketStreamSOCKSGetError", host_fn<&CFSocketStreamSOCKSGetError>},
    {"_CFReadStreamCreateWithFTPURL", host_fn<&CFReadStreamCreateWithFTPURL>},
    {"_CFWriteStreamCreateWithFTPURL", host_fn<&CFWriteStreamCreateWithFTPURL>},
};

// stream:handleEvent: is the delegate method of NSStream, so a callout set as delegate receives
// events like any Foundation delegate.
constexpr HostMethod kCalloutMethods[] = {
    {"stream:handleEvent:", host_fn<&Callout_handleEvent>},
    {"dealloc", host_fn<&Callout_dealloc>},
};
constexpr HostMethod kPairReadMethods[] = {
    {"open", host_fn<&Pair_open>},
    {"close", host_fn<&Pair_close>},
    {"read:maxLength:", host_fn<&Pair_read>},
    {"hasBytesAvailable", host_fn<&Pair_hasBytes>},
};
constexpr HostMethod kPairWriteMethods[] = {
    {"open", host_fn<&Pair_open>},
    {"close", host_fn<&Pair_close>},
    {"write:maxLength:", host_fn<&Pair_write>},
    {"hasSpaceAvailable", host_fn<&Pair_hasSpace>},
};
// The pair classes override only what touches the pipe; delegate, scheduling and properties come
// from the Foundation superclasses, which work on the same NsStreamState.
constexpr HostClassDescriptor kStreamClasses[] = {
    {"__CFStreamClientCallout", {}, kCalloutMethods, "NSObject"},
    {"__CFPairReadStream", {}, kPairReadMethods, "NSInputStream"},
    {"__CFPairWriteStream", {}, kPairWriteMethods, "NSOutputStream"},
};

}  // namespace

// ---- the shared stream functions

bool cf_stream_open(Environment& env, GuestAddr stream) {
  if (!ns_stream(env, stream)) return false;
  send(env, stream, "open");
  NsStreamState* s = ns_stream(env, stream);
  // An offline end fails during the open message itself, so the app gets false at once and its
  // client still gets the error event later.
  return s && s->status != kNsStreamError;
}
void cf_stream_close(Environment& env, GuestAddr stream) {
  if (ns_stream(env, stream)) send(env, stream, "close");
}
uint32_t cf_stream_status(Environment& env, GuestAddr stream) {
  NsStreamState* s = ns_stream(env, stream);
  return s ? s->status : kNsStreamNotOpen;
}
CfStreamError cf_stream_error(Environment& env, GuestAddr stream) {
  NsStreamState* s = ns_stream(env, stream);
  if (!s || !s->error) return {};
  // Copied out before the messages below, since s may no longer be valid after them.
  GuestAddr error = s->error;
  std::string domain = ns_string_to_utf8(env, send(env, error, "domain"));
  int32_t code = int32_t(send(env, error, "code"));
  // An offline end's error, with the POSIX domain and code 57, becomes {1, 57}.
  int32_t kind = domain == "NSPOSIXErrorDomain" ? kDomainPosix : domain == "NSOSStatusErrorDomain" ? kDomainOsStatus
                                                                                                   : kDomainCustom;
  return {kind, code};
}
GuestAddr cf_stream_copy_error(Environment& env, GuestAddr stream) {
  NsStreamState* s = ns_stream(env, stream);
  // The caller owns the reference it gets, so the error can outlive the stream.
  return s ? objc_retain(env, s->error) : 0;
}
int32_t cf_stream_read(Environment& env, GuestAddr stream, GuestAddr buffer, int32_t length) {
  if (!ns_stream(env, stream) || length < 0) return -1;
  if (length == 0) return 0;
  return int32_t(send(env, stream, "read:maxLength:", {buffer, uint32_t(length)}));
}
bool cf_stream_has_bytes(Environment& env, GuestAddr stream) {
  return ns_stream(env, stream) && (send(env, stream, "hasBytesAvailable") & 0xFF) != 0;
}
bool cf_stream_set_client(Environment& env, GuestAddr stream, uint32_t events, GuestAddr callback, GuestAddr context) {
  if (!ns_stream(env, stream)) return false;
  GuestAddr callout = 0;
  // A null callback removes the client: callout stays 0, the delegate is cleared and the old
  // callout is released.
  if (callback) {
    CfClientInfo client = read_client_context(env, context);
    CfStreamCalloutState state{events, callback, client.info, client.release};
    callout = objc_alloc_instance(env, objc_class_by_name(env, "__CFStreamClientCallout"));
    objc_host_object_insert_cfstreamcallout(objc_runtime(env), callout, state);
  }
  // NSStream doesn't retain its delegate, so the reference kept in the registry is what keeps the
  // callout alive.
  send(env, stream, "setDelegate:", {callout});
  auto& callouts = registry(env).callouts;
  GuestAddr old = 0;
  if (auto it = callouts.find(stream); it != callouts.end()) {
    old = it->second;
    callouts.erase(it);
  }
  if (callout) callouts[stream] = callout;
  // Released last, when the delegate and the map already hold the new callout, because this can
  // run the app's release function, which may call back in here.
  if (old) objc_release(env, old);
  return true;
}
void cf_stream_schedule(Environment& env, GuestAddr stream, GuestAddr run_loop, GuestAddr mode, bool add) {
  if (!ns_stream(env, stream)) return;
  send(env, stream, add ? "scheduleInRunLoop:forMode:" : "removeFromRunLoop:forMode:", {run_loop, mode});
}
// The append flag is the file stream's own, before it opens; the other keys are Foundation's.
bool cf_stream_set_property(Environment& env, GuestAddr stream, GuestAddr key, GuestAddr value) {
  NsStreamState* s = ns_stream(env, stream);
  if (!s || !key) return false;
  std::string name = ns_string_to_utf8(env, key);
  if (name == kAppendKey) {
    std::optional<NumberValue> n = value ? ns_number_value_of(env, value) : std::nullopt;
    s = ns_stream(env, stream);
    auto* file = std::get_if<NsStreamFileBacking>(&s->backing);
    // Refused for read streams, streams without a file, a missing or non-number value, and once
    // the stream has left the not-open state.
    if (!file || !file->for_writing || s->status != kNsStreamNotOpen || !n) return false;
    file->append = ns_number_to_int64(*n) != 0;
    return true;
  }
  // An unmapped key is passed on as the app's own object; a mapped one is replaced by a string
  // with Foundation's name.
  GuestAddr ns_key = name == foundation_key(name) ? key : ns_string_intern(env, foundation_key(name));
  return (send(env, stream, "setProperty:forKey:", {value, ns_key}) & 0xFF) != 0;
}
GuestAddr cf_stream_copy_property(Environment& env, GuestAddr stream, GuestAddr key) {
  NsStreamState* s = ns_stream(env, stream);
  if (!s || !key) return 0;
  std::string name = ns_string_to_utf8(env, key);
  if (name == kAppendKey) {
    s = ns_stream(env, stream);
    auto* file = std::get_if<NsStreamFileBacking>(&s->backing);
    // The file's append flag is returned as a CF boolean; a stream that doesn't write to a file
    // gives NULL.
    return file && file->for_writing ? objc_retain(env, cf_boolean_object(env, file->append)) : 0;
  }
  GuestAddr ns_key = name == foundation_key(name) ? key : ns_string_intern(env, foundation_key(name));
  // propertyForKey: returns an object the caller doesn't own, while a Copy function must hand over
  // a reference, hence the retain.
  return objc_retain(env, send(env, stream, "propertyForKey:", {ns_key}));
}

// These spans view constant tables that last as long as the program, so callers may keep them.
std::span<const HostFunctionEntry> cf_stream_functions() { return kStreamFunctions; }
std::span<const HostClassDescriptor> cf_stream_classes() { return kStreamClasses; }
std::span<const HostFunctionEntry> cfnetwork_stream_functions() { return kNetworkStreamFunctions; }

}  // namespace vh
