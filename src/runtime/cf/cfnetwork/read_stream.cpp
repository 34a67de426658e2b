// HTTP read streams of an offline device (the CFReadStream functions on any other stream are
// the shared ones of streams.h): a stream accepts CFReadStreamOpen, fails at once with
// the CFNetwork error 2 and reports it to its client on the next main-run-loop pass while it is
// scheduled. No byte is ever read. The same object answers the NSInputStream messages. The two
// HTTP constructors are CFNetwork's; the CFReadStream functions on the stream, CoreFoundation's,
// are a table of their own.
#include <algorithm>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/state.h"
#include "runtime/cf/streams.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

// Keeps the state of an HTTP read stream and steers each CFReadStream call by it: a stream with
// this state is answered here, any other is passed to the shared cf_stream functions. Opening
// records an error and sets a pending flag, scheduling puts the stream on the list in cf_state,
// and cf_read_streams_fire walks that list, spends the flag and calls the client. Open, schedule
// and set-client may come in any order, as long as all three are done before the pass that finds
// the flag. The Objective-C methods at the end work on the same state, mostly through the C
// functions.
struct CfHttpReadStreamState {
  // Append-only until dealloc: setting a name again adds a pair rather than replacing one, so the
  // last match is the current value.
  std::vector<std::pair<GuestAddr, GuestAddr>> properties;  // (name, value), both retained
  // Gates the release of client_info. Clearing the client still stores the context's info and
  // release, but those were never retained, so they must not be released.
  bool has_client = false;
  // A mask of event bits; only the error bit is ever tested.
  uint32_t client_events = 0;
  GuestAddr client_callback = 0;  // (stream, event, info)
  GuestAddr client_info = 0;
  GuestAddr client_release = 0;  // (info), 0 when none
  GuestAddr request = 0;         // the request message, retained
  uint32_t status = 0;           // CFStreamStatus: 0 not open, 6 closed, 7 error
  GuestAddr error = 0;           // the NSError of the failed open, retained
  // True from an open until the next pass that sees the stream or until a close, so one open gives
  // at most one event.
  bool error_pending = false;
};
VH_HOST_STATE_ACCESSORS(CfHttpReadStreamState, cfhttpreadstream)

using namespace cf_detail;

namespace {

constexpr uint32_t kStatusClosed = 6, kStatusError = 7;
// Serves both as a bit of the client's mask and as the event passed to its callback: a mask of 26
// (16 + 8 + 2) hears the error, 18 (16 + 2) does not.
constexpr uint32_t kEventErrorOccurred = 8;

// The two-word error returned by value to the guest, domain first; both words zero mean no error.
struct StreamError {
  uint32_t domain = 0;
  int32_t error = 0;
  static constexpr bool guest_words = true;
};

// Null both for a null stream and for one that is not an HTTP stream, which is how callers tell
// when to forward to the shared functions.
CfHttpReadStreamState* stream_state(Environment& env, GuestAddr stream) {
  return stream ? objc_host_object_get_cfhttpreadstream(objc_runtime(env), stream) : nullptr;
}

// Retains the request without copying it, so later changes to the message show through the stream.
// The caller owns the returned stream.
GuestAddr CFReadStreamCreateForHTTPRequest(Environment& env, GuestAddr, GuestAddr request) {
  if (request) objc_retain(env, request);
  GuestAddr stream = objc_alloc_instance(env, objc_class_by_name(env, "__CFHTTPReadStream"));
  CfHttpReadStreamState s;
  s.request = request;
  objc_host_object_insert_cfhttpreadstream(objc_runtime(env), stream, std::move(s));
  return stream;
}
// The last argument, the body stream, is ignored: nothing is ever sent, so it is neither read nor
// retained.
GuestAddr CFReadStreamCreateForStreamedHTTPRequest(Environment& env, GuestAddr allocator, GuestAddr request, GuestAddr) {
  return CFReadStreamCreateForHTTPRequest(env, allocator, request);
}

// Returns true although the open has failed, because the failure is told through the status, the
// error and the client's event. Opening again, even after a close, replaces the error and arms a
// new event.
bool CFReadStreamOpen(Environment& env, GuestAddr stream) {
  if (!stream_state(env, stream)) return cf_stream_open(env, stream);
  GuestAddr error = ns_error_new(env, "kCFErrorDomainCFNetwork", 2,
                                 "The operation couldn\u2019t be completed. (kCFErrorDomainCFNetwork error 2.)");
  objc_retain(env, error);
  // Looked up only after the error is made, so no state pointer is held across that call; if the
  // state is gone, the reference just taken is given back.
  CfHttpReadStreamState* s = stream_state(env, stream);
  if (!s) {
    objc_release(env, error);
    return false;
  }
  s->status = kStatusError;
  s->error_pending = true;
  GuestAddr old = std::exchange(s->error, error);
  if (old) objc_release(env, old);
  return true;
}

// Cancels an event not yet delivered but keeps the error: after open and close the status is 6,
// while CFReadStreamGetError still answers {4, 2}.
void CFReadStreamClose(Environment& env, GuestAddr stream) {
  if (CfHttpReadStreamState* s = stream_state(env, stream)) {
    s->status = kStatusClosed;
    s->error_pending = false;
  } else {
    cf_stream_close(env, stream);
  }
}
uint32_t CFReadStreamGetStatus(Environment& env, GuestAddr stream) {
  CfHttpReadStreamState* s = stream_state(env, stream);
  return s ? s->status : cf_stream_status(env, stream);
}
// Follows the status, not the stored error: -1 after an open, 0 before it and again after a close.
int32_t read_answer(Environment& env, GuestAddr stream) {
  CfHttpReadStreamState* s = stream_state(env, stream);
  return s && s->status == kStatusError ? -1 : 0;
}
int32_t CFReadStreamRead(Environment& env, GuestAddr stream, GuestAddr buffer, int32_t length) {
  if (!stream_state(env, stream)) return cf_stream_read(env, stream, buffer, length);
  return read_answer(env, stream);
}
// An offline request's stream never has bytes.
bool CFReadStreamHasBytesAvailable(Environment& env, GuestAddr stream) {
  return !stream_state(env, stream) && cf_stream_has_bytes(env, stream);
}
StreamError CFReadStreamGetError(Environment& env, GuestAddr stream) {
  CfHttpReadStreamState* s = stream_state(env, stream);
  if (!s) {
    CfStreamError e = cf_stream_error(env, stream);
    return {uint32_t(e.domain), e.error};
  }
  return s->error ? StreamError{4, 2} : StreamError{};
}
// Hands the caller its own reference, unlike Stream_error, which returns the one the state holds.
GuestAddr CFReadStreamCopyError(Environment& env, GuestAddr stream) {
  CfHttpReadStreamState* s = stream_state(env, stream);
  if (!s) return cf_stream_copy_error(env, stream);
  GuestAddr error = s->error;
  if (error) objc_retain(env, error);
  return error;
}

// The context is read as 32-bit words: version at 0, info at 4, retain at 8, release at 12. A null
// callback removes the client.
bool CFReadStreamSetClient(Environment& env, GuestAddr stream, uint32_t events, GuestAddr callback, GuestAddr context) {
  if (!stream_state(env, stream)) return cf_stream_set_client(env, stream, events, callback, context);
  GuestAddr info = 0, retain = 0, release = 0;
  if (context) {
    info = mem(env).read_u32(context + 4);
    retain = mem(env).read_u32(context + 8);
    release = mem(env).read_u32(context + 12);
  }
  // The retain's result, not the original info, is what is stored and later released. The call
  // runs guest code, so the state is looked up after it.
  if (callback && retain) info = GuestAddr(env_call_guest(env, retain, {info}));
  CfHttpReadStreamState* s = stream_state(env, stream);
  if (!s) return true;
  bool had_client = s->has_client;
  GuestAddr old_info = s->client_info, old_release = s->client_release;
  s->has_client = callback != 0;
  s->client_events = events;
  s->client_callback = callback;
  s->client_info = info;
  s->client_release = release;
  // The old client goes last: the new info is already retained, so setting the same info again
  // cannot drop its final reference, and the guest's release finds the new client in place.
  if (had_client && old_release) env_call_guest(env, old_release, {old_info});
  return true;
}

// The run loop and mode are not recorded for an HTTP stream. It is listed once however often it is
// scheduled, so a single unschedule removes it.
void CFReadStreamScheduleWithRunLoop(Environment& env, GuestAddr stream, GuestAddr run_loop, GuestAddr mode) {
  if (!stream_state(env, stream)) return cf_stream_schedule(env, stream, run_loop, mode, true);
  auto& list = cf_state(env).streams;
  cf_run_loop_attach(env);
  if (std::find(list.begin(), list.end(), stream) != list.end()) return;
  // The list owns a reference, so a scheduled stream cannot reach dealloc, and dealloc need not
  // search the list.
  objc_retain(env, stream);
  list.push_back(stream);
}
void CFReadStreamUnscheduleFromRunLoop(Environment& env, GuestAddr stream, GuestAddr run_loop, GuestAddr mode) {
  if (!stream_state(env, stream)) return cf_stream_schedule(env, stream, run_loop, mode, false);
  auto& list = cf_state(env).streams;
  auto it = std::find(list.begin(), list.end(), stream);
  if (it == list.end()) return;
  // Erased before the release, which may be the last one and run dealloc.
  list.erase(it);
  objc_release(env, stream);
}

bool CFReadStreamSetProperty(Environment& env, GuestAddr stream, GuestAddr name, GuestAddr value) {
  if (!stream_state(env, stream)) return cf_stream_set_property(env, stream, name, value);
  if (name) objc_retain(env, name);
  if (value) objc_retain(env, value);
  if (CfHttpReadStreamState* s = stream_state(env, stream)) s->properties.emplace_back(name, value);
  return true;
}
GuestAddr CFReadStreamCopyProperty(Environment& env, GuestAddr stream, GuestAddr name) {
  CfHttpReadStreamState* s = stream_state(env, stream);
  if (!s) return cf_stream_copy_property(env, stream, name);
  // Works on a copy, so the string conversions below cannot disturb the iteration if they lead to
  // a property being set.
  auto properties = s->properties;
  std::string wanted = ns_string_to_utf8(env, name);
  // Newest first, so the latest setting wins. A null value hides older ones: after setting a name
  // to x and then to null, the answer is 0.
  for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
    if (ns_string_to_utf8(env, it->first) != wanted) continue;
    if (it->second) objc_retain(env, it->second);
    return it->second;
  }
  return 0;
}

// ---- the NSInputStream face

void Stream_schedule(Environment& env, GuestAddr self, GuestAddr, GuestAddr loop, GuestAddr mode) {
  CFReadStreamScheduleWithRunLoop(env, self, loop, mode);
}
void Stream_remove(Environment& env, GuestAddr self, GuestAddr, GuestAddr loop, GuestAddr mode) {
  CFReadStreamUnscheduleFromRunLoop(env, self, loop, mode);
}
// The result is dropped, as the message returns nothing; the failure shows in streamStatus and
// streamError.
void Stream_open(Environment& env, GuestAddr self, GuestAddr) { CFReadStreamOpen(env, self); }
void Stream_close(Environment& env, GuestAddr self, GuestAddr) { CFReadStreamClose(env, self); }
// NSStreamStatus uses the same numbers for closed (6) and error (7), so no mapping is needed.
uint32_t Stream_status(Environment& env, GuestAddr self, GuestAddr) { return CFReadStreamGetStatus(env, self); }
GuestAddr Stream_error(Environment& env, GuestAddr self, GuestAddr) {
  CfHttpReadStreamState* s = stream_state(env, self);
  return s ? s->error : 0;
}
bool Stream_hasBytes(Environment&, GuestAddr, GuestAddr) { return false; }
int32_t Stream_read(Environment& env, GuestAddr self, GuestAddr, GuestAddr, uint32_t) { return read_answer(env, self); }
GuestAddr Stream_propertyForKey(Environment& env, GuestAddr self, GuestAddr, GuestAddr key) {
  GuestAddr value = CFReadStreamCopyProperty(env, self, key);
  // Balances the reference that the copy function returned, since the message's caller does not
  // own the value.
  return value ? objc_autorelease(env, value) : 0;
}
// The message gives the value before the key, the C function the name before the value, so the two
// are swapped here.
bool Stream_setProperty(Environment& env, GuestAddr self, GuestAddr, GuestAddr property, GuestAddr key) {
  return CFReadStreamSetProperty(env, self, key, property);
}
void Stream_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  CfHttpReadStreamState* s = stream_state(env, self);
  if (s && s->has_client && s->client_release) {
    GuestAddr release = s->client_release, info = s->client_info;
    // Cleared before the guest's release runs, so a client change made from inside it cannot
    // release the same info twice.
    s->has_client = false;
    s->client_release = 0;
    env_call_guest(env, release, {info});
    // The guest code may have changed the state, so the earlier pointer is not reused.
    s = stream_state(env, self);
  }
  if (s) {
    // All references are moved out of the state before the first release, so code run by a release
    // finds none that is about to go. Null names and values are collected too and skipped below.
    std::vector<GuestAddr> held{std::exchange(s->request, 0), std::exchange(s->error, 0)};
    for (const auto& [name, value] : s->properties) held.insert(held.end(), {name, value});
    s->properties.clear();
    for (GuestAddr obj : held)
      if (obj) objc_release(env, obj);
  }
  objc_free_object(env, self);
}

constexpr HostFunctionEntry kReadStreamFunctions[] = {
    {"_CFReadStreamCreateForHTTPRequest", host_fn<&CFReadStreamCreateForHTTPRequest>},
    {"_CFReadStreamCreateForStreamedHTTPRequest", host_fn<&CFReadStreamCreateForStreamedHTTPRequest>},
};
constexpr HostFunctionEntry kStreamFunctions[] = {
    {"_CFReadStreamOpen", host_fn<&CFReadStreamOpen>},
    {"_CFReadStreamClose", host_fn<&CFReadStreamClose>},
    {"_CFReadStreamGetStatus", host_fn<&CFReadStreamGetStatus>},
    {"_CFReadStreamRead", host_fn<&CFReadStreamRead>},
    {"_CFReadStreamHasBytesAvailable", host_fn<&CFReadStreamHasBytesAvailable>},
    {"_CFReadStreamGetError", host_fn<&CFReadStreamGetError>},
    {"_CFReadStreamCopyError", host_fn<&CFReadStreamCopyError>},
    {"_CFReadStreamSetClient", host_fn<&CFReadStreamSetClient>},
    {"_CFReadStreamScheduleWithRunLoop", host_fn<&CFReadStreamScheduleWithRunLoop>},
    {"_CFReadStreamUnscheduleFromRunLoop", host_fn<&CFReadStreamUnscheduleFromRunLoop>},
    {"_CFReadStreamSetProperty", host_fn<&CFReadStreamSetProperty>},
    {"_CFReadStreamCopyProperty", host_fn<&CFReadStreamCopyProperty>},
};
constexpr HostMethod kReadStreamMethods[] = {
    {"scheduleInRunLoop:forMode:", host_fn<&Stream_schedule>},
    {"removeFromRunLoop:forMode:", host_fn<&Stream_remove>},
    {"open", host_fn<&Stream_open>},
    {"close", host_fn<&Stream_close>},
    {"streamStatus", host_fn<&Stream_status>},
    {"streamError", host_fn<&Stream_error>},
    {"hasBytesAvailable", host_fn<&Stream_hasBytes>},
    {"read:maxLength:", host_fn<&Stream_read>},
    {"propertyForKey:", host_fn<&Stream_propertyForKey>},
    {"setProperty:forKey:", host_fn<&Stream_setProperty>},
    {"dealloc", host_fn<&Stream_dealloc>},
};
// The name must match the one CFReadStreamCreateForHTTPRequest looks up.
constexpr HostClassDescriptor kReadStreamClasses[] = {
    {"__CFHTTPReadStream", {}, kReadStreamMethods, "NSObject"},
};

}  // namespace

// Returns whether any client was called in this pass.
bool cf_read_streams_fire(Environment& env) {
  bool called = false;
  // A copy, because a callback may schedule or unschedule streams and so change the list; a stream
  // added during the pass waits for the next one.
  std::vector<GuestAddr> streams = cf_state(env).streams;
  for (GuestAddr stream : streams) {
    CfHttpReadStreamState* s = stream_state(env, stream);
    // The flag is cleared before the callback, so a client that reopens the stream from inside it
    // arms a fresh event for a later pass. It is spent even when no client wants the error, and a
    // client set afterwards does not hear of it.
    if (!s || !std::exchange(s->error_pending, false)) continue;
    if (!s->has_client || !(s->client_events & kEventErrorOccurred) || !s->client_callback) continue;
    GuestAddr callback = s->client_callback, info = s->client_info;
    env_call_guest(env, callback, {stream, kEventErrorOccurred, info});
    called = true;
  }
  return called;
}

std::span<const HostFunctionEntry> cfnetwork_read_stream_functions() { return kReadStreamFunctions; }
std::span<const HostFunctionEntry> cfnetwork_read_stream_cf_functions() { return kStreamFunctions; }
std::span<const HostClassDescriptor> cfnetwork_read_stream_classes() { return kReadStreamClasses; }

}  // namespace vh
