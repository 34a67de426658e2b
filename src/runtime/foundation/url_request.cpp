/*
 * Implements the guest classes NSURLRequest, NSMutableURLRequest and NSURLConnection for a system
 * without a network. A request is a host-side record of fields plus retained guest objects, which
 * the setters swap and dealloc releases. Starting a connection first asks the registered URL
 * protocol classes; if none takes the request, the connection reports the offline error to its
 * delegate, through the delegate queue when one is set and otherwise by a delayed perform on
 * itself. Delegate messages on a queue are chained so that they keep their order, and a free
 * observer removes the record of each operation. Calls that can run guest code may change this
 * state, so many functions copy it or look it up again.
 */
#include "runtime/foundation/url_request.h"

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/ops.h"
#include "runtime/foundation/urlprotocol.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/url.h"
#include "runtime/foundation/http_rules.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// start_connection schedules this selector by name and the connection's method table registers it,
// so both must use the same text. The one colon stands for the object argument of the perform,
// which deliverFailure ignores.
constexpr std::string_view kDeliverFailure = "_vornhavenDeliverFailure:";

// Gives null for the nil object, and callers treat null as a request without state. Look the
// pointer up again after a call that can run guest code, as set_object_field does, instead of
// holding on to it.
NsUrlRequestState* request_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsurlrequest(objc_runtime(env), obj) : nullptr;
}
NsUrlConnectionState* connection_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsurlconnection(objc_runtime(env), obj) : nullptr;
}
// The class pointer is the first 32-bit word of a guest object.
GuestAddr isa_of(Environment& env, GuestAddr obj) { return env_cpu(env).memory().read_u32(obj); }
// ---- NSURLRequest --------------------------------------------------------------------------

GuestAddr init_request(Environment& env, GuestAddr self, GuestAddr url, double timeout) {
  NsUrlRequestState st;
  st.timeout = timeout;
  // The request owns this reference until setURL: replaces the object or dealloc releases it.
  st.url = objc_retain(env, url);
  objc_host_object_insert_nsurlrequest(objc_runtime(env), self, std::move(st));
  return self;
}

GuestAddr NSURLRequest_requestWithURL(Environment& env, GuestAddr cls, GuestAddr, GuestAddr url) {
  // The new instance carries the reference of its allocation, and autorelease hands that over so
  // the caller owns nothing. The 60 seconds match what the timeoutInterval getter answers for a
  // receiver without state.
  return objc_autorelease(env, init_request(env, objc_alloc_instance(env, cls), url, 60.0));
}
GuestAddr NSURLRequest_requestWithURL_cachePolicy(Environment& env, GuestAddr cls, GuestAddr, GuestAddr url,
                                                  uint32_t, double timeout) {
  return objc_autorelease(env, init_request(env, objc_alloc_instance(env, cls), url, timeout));
}
GuestAddr NSURLRequest_initWithURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  return init_request(env, self, url, 60.0);
}
GuestAddr NSURLRequest_initWithURL_cachePolicy(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, uint32_t,
                                               double timeout) {
  return init_request(env, self, url, timeout);
}

// The field of the receiver's state, or the value a receiver without state answers.
template <auto Field, auto Default>
auto request_field(Environment& env, GuestAddr self, GuestAddr) {
  using T = std::remove_cvref_t<decltype(std::declval<NsUrlRequestState&>().*Field)>;
  // The getters of plain fields all come from this template: the method table passes the member
  // pointer and the fallback, and the fallback is converted to the field's type. An object field
  // is returned as it is stored, without a retain.
  NsUrlRequestState* s = request_state(env, self);
  return s ? s->*Field : T(Default);
}

GuestAddr NSURLRequest_HTTPMethod(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlRequestState* s = request_state(env, self);
  // A receiver without state answers an empty string here, not nil.
  return ns_string_new_autoreleased(env, s ? s->method : std::string());
}

GuestAddr NSURLRequest_allHTTPHeaderFields(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlRequestState* s = request_state(env, self);
  if (!s || s->headers.empty()) return 0;
  // The copy owns its strings, so the loop below does not depend on the state pointer while guest
  // strings are being created.
  const Headers headers = s->headers;
  std::vector<NsPair> pairs;
  for (const auto& [name, value] : headers)
    pairs.emplace_back(ns_string_from_utf8(env, name), ns_string_from_utf8(env, value));
  GuestAddr dict = ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs);
  // The strings were created with a reference of their own. It is given up only after the
  // dictionary exists, which then keeps them alive by itself.
  for (auto [k, v] : pairs) {
    objc_release(env, k);
    objc_release(env, v);
  }
  return objc_autorelease(env, dict);
}

GuestAddr NSURLRequest_valueForHTTPHeaderField(Environment& env, GuestAddr self, GuestAddr, GuestAddr field) {
  // The name is converted before the state is looked up, so no guest string call falls between
  // taking the pointer and using it. The first header that matches wins.
  const std::string name = ns_string_to_utf8(env, field);
  NsUrlRequestState* s = request_state(env, self);
  if (!s) return 0;
  for (const auto& [n, v] : s->headers)
    if (http_name_equal(n, name)) return ns_string_new_autoreleased(env, std::string(v));
  return 0;
}

// A copy is an NSURLRequest and a mutable copy an NSMutableURLRequest, whichever the receiver is.
GuestAddr copy_request(Environment& env, GuestAddr self, std::string_view class_name) {
  NsUrlRequestState* s = request_state(env, self);
  if (!s) return 0;
  // Copying the struct duplicates the four object ids but not their references. Each is therefore
  // retained for the new request, because both requests release their own in dealloc.
  NsUrlRequestState copy = *s;
  for (GuestAddr obj : {copy.url, copy.body, copy.body_stream, copy.main_document_url}) objc_retain(env, obj);
  GuestAddr out = objc_alloc_instance(env, objc_class_by_name(env, class_name));
  objc_host_object_insert_nsurlrequest(objc_runtime(env), out, std::move(copy));
  // The protocol properties are kept outside the request's state, keyed by object id, so copying
  // the struct does not bring them along. The new object must exist first to serve as the key.
  ns_url_request_properties_copy(env, self, out);
  return out;
}
GuestAddr NSURLRequest_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return copy_request(env, self, "NSURLRequest");
}
GuestAddr NSURLRequest_mutableCopyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  return copy_request(env, self, "NSMutableURLRequest");
}

// Keyed coding of a request's fields; the header fields as alternating names and values, in their
// order. A body stream is not archived (a stream cannot be).
void NSURLRequest_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Works on a copy, since the coder calls below can run guest code. A receiver without state
  // archives the default field values.
  NsUrlRequestState st;
  if (NsUrlRequestState* s = request_state(env, self)) st = *s;
  // Two headers A: 1 and B: 2 become the flat list A, 1, B, 2, which initWithCoder reads back in
  // steps of two.
  std::vector<GuestAddr> texts;
  for (const auto& [name, value] : st.headers) {
    texts.push_back(ns_string_new_autoreleased(env, name));
    texts.push_back(ns_string_new_autoreleased(env, value));
  }
  GuestAddr headers = objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), texts));
  ns_coder_put_object(env, coder, "NSURL", st.url);
  ns_coder_put_object(env, coder, "NSHTTPMethod", ns_string_new_autoreleased(env, st.method));
  ns_coder_put_object(env, coder, "NSHeaderFields", headers);
  ns_coder_put_object(env, coder, "NSHTTPBody", st.body);
  ns_coder_put_object(env, coder, "NSMainDocumentURL", st.main_document_url);
  ns_coder_put_integer(env, coder, "NSCachePolicy", st.cache_policy);
  ns_coder_put_integer(env, coder, "NSNetworkServiceType", st.network_service_type);
  ns_coder_put_integer(env, coder, "NSHandlesCookies", st.handle_cookies);
  ns_coder_put_integer(env, coder, "NSPipelining", st.use_pipelining);
  ns_coder_put_double(env, coder, "NSTimeoutInterval", st.timeout);
}
GuestAddr NSURLRequest_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // The whole new state is built and its objects are retained before the receiver is touched. An
  // object that is in both the old and the new state therefore never loses its last reference in
  // between.
  NsUrlRequestState st;
  st.url = objc_retain(env, ns_coder_get_object(env, coder, "NSURL"));
  // Without an archived method the default of the state struct stays.
  if (GuestAddr method = ns_coder_get_object(env, coder, "NSHTTPMethod")) st.method = ns_string_to_utf8(env, method);
  std::vector<GuestAddr> texts = ns_array_to_vec(env, ns_coder_get_object(env, coder, "NSHeaderFields"));
  // The bound i + 1 drops a name without a value: of five texts, the pairs (0, 1) and (2, 3) are
  // read and the fifth is ignored.
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    std::string value = ns_string_to_utf8(env, texts[i + 1]);
    http_header_set(st.headers, ns_string_to_utf8(env, texts[i]), &value);
  }
  st.body = objc_retain(env, ns_coder_get_object(env, coder, "NSHTTPBody"));
  st.main_document_url = objc_retain(env, ns_coder_get_object(env, coder, "NSMainDocumentURL"));
  st.cache_policy = uint32_t(ns_coder_get_integer(env, coder, "NSCachePolicy"));
  st.network_service_type = uint32_t(ns_coder_get_integer(env, coder, "NSNetworkServiceType"));
  st.handle_cookies = ns_coder_get_integer(env, coder, "NSHandlesCookies") != 0;
  st.use_pipelining = ns_coder_get_integer(env, coder, "NSPipelining") != 0;
  st.timeout = ns_coder_get_double(env, coder, "NSTimeoutInterval");
  // An earlier initialiser may already have stored a state. Its ids are saved before the insert
  // and released after it, so the receiver no longer refers to them when their release runs guest
  // code.
  NsUrlRequestState old;
  if (NsUrlRequestState* s = request_state(env, self)) old = *s;
  objc_host_object_insert_nsurlrequest(objc_runtime(env), self, std::move(st));
  for (GuestAddr obj : {old.main_document_url, old.body, old.body_stream, old.url}) objc_release(env, obj);
  return self;
}

void NSURLRequest_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The properties are keyed by this object's id, and a later object could get the same address.
  // They must go before the memory is freed, or that object would inherit them.
  ns_url_request_properties_drop(env, self);
  if (NsUrlRequestState* s = request_state(env, self)) {
    // Releasing an object can run its guest dealloc, so the ids are read from a copy and not
    // through the pointer.
    const NsUrlRequestState st = *s;
    for (GuestAddr obj : {st.main_document_url, st.body, st.body_stream, st.url}) objc_release(env, obj);
  }
  objc_free_object(env, self);
}

// ---- NSMutableURLRequest -------------------------------------------------------------------

// Stores a retained new object in the field and releases the old one.
// The state is looked up again after retain, which may run the app's code.
template <auto Field>
void set_object_field(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  if (!request_state(env, self)) return;
  objc_retain(env, value);
  NsUrlRequestState* s = request_state(env, self);
  if (!s) return objc_release(env, value);
  // The field holds the new value before the old one is released, so guest code run by that
  // release sees a consistent request. Retaining first also covers setting the same object again:
  // its count goes from 1 to 2 and back to 1.
  const GuestAddr old = std::exchange(s->*Field, value);
  objc_release(env, old);
}

// Stores the body or the body stream and clears the other, releasing both old objects after.
template <auto Field, auto Other>
void set_body_field(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  if (!request_state(env, self)) return;
  objc_retain(env, value);
  NsUrlRequestState* s = request_state(env, self);
  // The state vanished during the retain, so the reference just taken is given back.
  if (!s) return objc_release(env, value);
  const GuestAddr old = std::exchange(s->*Field, value);
  // At most one of body and body stream is set through these setters. Passing nil to either of
  // them clears both, since the other field is set to 0 whatever the value is.
  const GuestAddr old_other = std::exchange(s->*Other, 0);
  objc_release(env, old);
  objc_release(env, old_other);
}

template <auto Field, class T>
void set_plain_field(Environment& env, GuestAddr self, GuestAddr, T value) {
  // Plain values have no references to balance and storing one runs no guest code, so a single
  // lookup is enough.
  if (NsUrlRequestState* s = request_state(env, self)) s->*Field = value;
}

void NSMutableURLRequest_setHTTPMethod(Environment& env, GuestAddr self, GuestAddr, GuestAddr method) {
  // The text is converted first so that the state pointer is taken only when it is about to be
  // used.
  std::string text = ns_string_to_utf8(env, method);
  if (NsUrlRequestState* s = request_state(env, self)) s->method = std::move(text);
}

void NSMutableURLRequest_setValue_forHTTPHeaderField(Environment& env, GuestAddr self, GuestAddr, GuestAddr value,
                                                     GuestAddr field) {
  std::string v = ns_string_to_utf8(env, value);
  std::string name = ns_string_to_utf8(env, field);
  if (NsUrlRequestState* s = request_state(env, self)) http_header_set(s->headers, name, &v);
}

void NSMutableURLRequest_addValue_forHTTPHeaderField(Environment& env, GuestAddr self, GuestAddr, GuestAddr value,
                                                     GuestAddr field) {
  std::string v = ns_string_to_utf8(env, value);
  std::string name = ns_string_to_utf8(env, field);
  NsUrlRequestState* s = request_state(env, self);
  if (!s) return;
  // A second value for the same name is joined to the first with a comma, and the name keeps its
  // stored spelling: "a" and then "b" give "a,b". Only a name without a match is appended as a new
  // header, at the end.
  for (auto& [n, old] : s->headers) {
    if (http_name_equal(n, name)) {
      old += "," + v;
      return;
    }
  }
  s->headers.emplace_back(std::move(name), std::move(v));
}

// ---- NSURLConnection -----------------------------------------------------------------------

// The offline failure, to a delegate that has the method, unless the connection was cancelled.
void send_failure(Environment& env, GuestAddr connection) {
  // The checks are made at delivery and not at scheduling, so a cancel between start and the
  // delayed perform still silences the failure.
  NsUrlConnectionState* s = connection_state(env, connection);
  if (!s || s->cancelled || !s->delegate) return;
  const GuestAddr delegate = s->delegate;
  const GuestAddr error = ns_url_offline_error(env);
  const GuestAddr sel = objc_intern_selector(env, "connection:didFailWithError:");
  const uint32_t args[] = {error};
  // The method is looked up in the delegate's class directly, without sending the delegate
  // respondsToSelector:. Only the error is passed in args, because ns_url_connection_send_delegate
  // puts the connection in front.
  if (objc_cached_method_lookup(objc_runtime(env), isa_of(env, delegate), sel))
    ns_url_connection_send_delegate(env, connection, delegate, sel, args);
}

// The delegate operations queued and not yet freed, each with its connection.
struct UrlDelegateOperations {
  // Operation to connection, both as bare ids without references. An entry lives until
  // forget_delegate_operation sees its operation freed.
  std::map<GuestAddr, GuestAddr> connection_of;
  bool observing = false;
};
// Runs for freed objects of every kind, so the common cases leave early: no state yet, no
// operations recorded, or an object that is not one of them.
void forget_delegate_operation(Environment& env, GuestAddr obj) {
  UrlDelegateOperations* ops = env_state_if<UrlDelegateOperations>(env);
  if (!ops || ops->connection_of.empty()) return;
  auto it = ops->connection_of.find(obj);
  if (it == ops->connection_of.end()) return;
  // Cleared only if this operation is still the newest one. If a later operation has taken its
  // place, that one must stay as the link for the next message; without the clearing, the next
  // message would wait on a freed id.
  if (NsUrlConnectionState* c = connection_state(env, it->second); c && c->last_delegate_operation == obj)
    c->last_delegate_operation = 0;
  ops->connection_of.erase(it);
}

void start_connection(Environment& env, GuestAddr connection) {
  NsUrlConnectionState* s = connection_state(env, connection);
  const GuestAddr request = s ? s->request : 0;
  // The class may be a guest class whose answer decides, so this has to come before any offline
  // failure. A protocol that takes the request is responsible for the loading from here on.
  if (std::optional<GuestAddr> protocol = ns_url_protocol_class_for_request(env, request)) {
    ns_url_protocol_start_loading(env, connection, *protocol, request);
    return;
  }
  // With a delegate queue the failure is an operation of the queue at once, which needs no run
  // loop of the caller.
  s = connection_state(env, connection);  // the protocols' answers ran guest code
  if (s && s->delegate_queue) return send_failure(env, connection);
  // Even with a delay of 0 the message comes from the run loop and not from within this call, so a
  // delegate is not called back before the initialiser has returned the connection to its caller.
  ns_schedule_perform_after_delay(env, connection, objc_intern_selector(env, kDeliverFailure), 0, 0.0);
}

GuestAddr init_connection(Environment& env, GuestAddr self, GuestAddr request, GuestAddr delegate, bool start) {
  // The state must be in place before start_connection, which reads the request from it. The
  // connection keeps its delegate retained until its own dealloc, so the delegate is still there
  // when a delayed failure arrives. A new connection starts uncancelled and without a delegate
  // queue.
  objc_host_object_insert_nsurlconnection(
      objc_runtime(env), self, NsUrlConnectionState{objc_retain(env, request), objc_retain(env, delegate), false, 0, 0});
  if (start) start_connection(env, self);
  return self;
}

GuestAddr NSURLConnection_connectionWithRequest(Environment& env, GuestAddr cls, GuestAddr, GuestAddr request,
                                                GuestAddr delegate) {
  return objc_autorelease(env, init_connection(env, objc_alloc_instance(env, cls), request, delegate, true));
}
GuestAddr NSURLConnection_initWithRequest(Environment& env, GuestAddr self, GuestAddr, GuestAddr request,
                                          GuestAddr delegate) {
  return init_connection(env, self, request, delegate, true);
}
GuestAddr NSURLConnection_initWithRequest_startImmediately(Environment& env, GuestAddr self, GuestAddr,
                                                           GuestAddr request, GuestAddr delegate, bool start) {
  // With start false nothing is scheduled until the app sends start, which leaves it time to set a
  // delegate queue first.
  return init_connection(env, self, request, delegate, start);
}
void NSURLConnection_start(Environment& env, GuestAddr self, GuestAddr) { start_connection(env, self); }
// Without a network nothing redirects a request: the one the connection was made with is both.
GuestAddr NSURLConnection_request(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlConnectionState* s = connection_state(env, self);
  return s ? s->request : 0;
}
// A cancelled connection's delegate messages still queued never run.
void NSURLConnection_cancel(Environment& env, GuestAddr self, GuestAddr) {
  // Three things can still produce delegate messages, and each is stopped in turn: the loading
  // protocol instance, a scheduled failure, which tests the cancelled flag, and operations already
  // queued.
  ns_url_protocol_stop_loading(env, self);
  if (NsUrlConnectionState* s = connection_state(env, self)) s->cancelled = true;
  // The operations are collected before any is cancelled. Sending cancel can lead to an operation
  // being freed, and the free observer would then erase from the map while it is being walked.
  std::vector<GuestAddr> queued;
  if (UrlDelegateOperations* ops = env_state_if<UrlDelegateOperations>(env))
    for (auto [op, connection] : ops->connection_of)
      if (connection == self) queued.push_back(op);
  for (GuestAddr op : queued) objc_send_message(env, op, objc_intern_selector(env, "cancel"));
}
// Scheduling in a run loop or removing from one has no effect: delivery depends only on the
// delegate queue or on the perform that start_connection schedules.
void NSURLConnection_nothing(Environment&, GuestAddr, GuestAddr, GuestAddr, GuestAddr) {}
// The queue is read anew for each message, so a change applies to messages sent afterwards and
// leaves operations already queued where they are.
void NSURLConnection_setDelegateQueue(Environment& env, GuestAddr self, GuestAddr, GuestAddr queue) {
  NsUrlConnectionState* s = connection_state(env, self);
  if (!s) return;
  objc_retain(env, queue);
  objc_release(env, std::exchange(s->delegate_queue, queue));
}

void NSURLConnection_deliverFailure(Environment& env, GuestAddr self, GuestAddr, GuestAddr) { send_failure(env, self); }

}  // namespace

void ns_url_connection_send_delegate(Environment& env, GuestAddr connection, GuestAddr delegate, GuestAddr selector,
                                     std::span<const uint32_t> args) {
  // A delegate method takes the connection as its first argument, so it goes before the caller's
  // words: for a failure the list is connection, error.
  std::vector<uint32_t> words{connection};
  words.insert(words.end(), args.begin(), args.end());
  const NsUrlConnectionState* s = connection_state(env, connection);
  if (!s || !s->delegate_queue) {
    // Without a queue the message is sent at once, on the caller's thread, and has returned before
    // this function does.
    objc_send_message(env, delegate, selector, words);
    return;
  }
  // In their order: each waits for the one before it, however many threads the queue runs.
  GuestAddr op = ns_operation_queue_send_message(env, s->delegate_queue, delegate, selector, words,
                                                 s->last_delegate_operation);
  if (!op) return;
  UrlDelegateOperations& ops = env_state<UrlDelegateOperations>(env);
  // exchange gives back the earlier value, so the observer is registered with the first operation
  // only.
  if (!std::exchange(ops.observing, true)) objc_add_free_observer(env, &forget_delegate_operation);
  // The entry is made before the release below. If that release drops the last reference, the
  // observer finds the entry and removes it.
  ops.connection_of[op] = connection;
  // The state is looked up again because queueing may have run guest code. The id is stored
  // without a reference, and forget_delegate_operation resets it.
  if (NsUrlConnectionState* now = connection_state(env, connection)) now->last_delegate_operation = op;
  objc_release(env, op);  // the queue holds it
}

namespace {

void NSURLConnection_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The protocol instance is found through the connection's id, so it is detached while the
  // connection and its state still exist.
  ns_url_protocol_detach_connection(env, self);
  if (NsUrlConnectionState* s = connection_state(env, self)) {
    // Read from a copy, as releasing the delegate may run its dealloc. last_delegate_operation is
    // not released because the connection never owned it.
    const NsUrlConnectionState st = *s;
    objc_release(env, st.request);
    objc_release(env, st.delegate);
    objc_release(env, st.delegate_queue);
  }
  objc_free_object(env, self);
}

bool NSURLConnection_canHandleRequest(Environment& env, GuestAddr, GuestAddr, GuestAddr request) {
  NsUrlRequestState* s = request_state(env, request);
  if (!s) return false;
  const std::string text = ns_url_string(env, s->url);
  return text.starts_with("http:") || text.starts_with("https:") || text.starts_with("file:");
}

GuestAddr NSURLConnection_sendSynchronousRequest(Environment& env, GuestAddr, GuestAddr, GuestAddr request,
                                                 GuestAddr response_out, GuestAddr error_out) {
  if (ns_url_protocol_class_for_request(env, request))
    env_guest_crash(env,
                    "+[NSURLConnection sendSynchronousRequest:returningResponse:error:] through a registered "
                    "NSURLProtocol is not implemented");
  GuestMemory& mem = env_cpu(env).memory();
  // Either out address may be 0 when the caller does not want that result, and then nothing is
  // written. The nil return value stands for the missing data.
  if (response_out) mem.write_u32(response_out, 0);
  if (error_out) mem.write_u32(error_out, ns_url_offline_error(env));
  return 0;
}

void NSURLConnection_sendAsynchronousRequest(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr queue,
                                             GuestAddr handler) {
  // The request is not looked at, as the outcome is the same for all of them, so without a handler
  // there is nobody to tell and no error is created.
  if (!handler) return;
  const GuestAddr error = ns_url_offline_error(env);
  // The handler's arguments in order: no response, no data, the error.
  const uint32_t words[] = {0, 0, error};
  ns_operation_queue_call_block(env, queue, handler, words, {&error, 1});
}

constexpr HostMethod kRequestClassMethods[] = {
    {"requestWithURL:", host_fn<&NSURLRequest_requestWithURL>},
    {"requestWithURL:cachePolicy:timeoutInterval:", host_fn<&NSURLRequest_requestWithURL_cachePolicy>},
};
// The entries marked leaf are those whose function only reads a state field. HTTPMethod and the
// header getters create guest objects, so they do not carry the mark.
constexpr HostMethod kRequestInstanceMethods[] = {
    {"initWithURL:", host_fn<&NSURLRequest_initWithURL>},
    {"initWithURL:cachePolicy:timeoutInterval:", host_fn<&NSURLRequest_initWithURL_cachePolicy>},
    {"URL", host_fn<&request_field<&NsUrlRequestState::url, 0>>, HostCallKind::leaf},
    {"HTTPMethod", host_fn<&NSURLRequest_HTTPMethod>},
    {"HTTPBody", host_fn<&request_field<&NsUrlRequestState::body, 0>>, HostCallKind::leaf},
    {"HTTPBodyStream", host_fn<&request_field<&NsUrlRequestState::body_stream, 0>>, HostCallKind::leaf},
    {"allHTTPHeaderFields", host_fn<&NSURLRequest_allHTTPHeaderFields>},
    {"valueForHTTPHeaderField:", host_fn<&NSURLRequest_valueForHTTPHeaderField>},
    {"cachePolicy", host_fn<&request_field<&NsUrlRequestState::cache_policy, 0>>, HostCallKind::leaf},
    {"timeoutInterval", host_fn<&request_field<&NsUrlRequestState::timeout, 60.0>>, HostCallKind::leaf},
    {"HTTPShouldHandleCookies", host_fn<&request_field<&NsUrlRequestState::handle_cookies, true>>,
     HostCallKind::leaf},
    {"HTTPShouldUsePipelining", host_fn<&request_field<&NsUrlRequestState::use_pipelining, false>>,
     HostCallKind::leaf},
    {"networkServiceType", host_fn<&request_field<&NsUrlRequestState::network_service_type, 0>>,
     HostCallKind::leaf},
    {"mainDocumentURL", host_fn<&request_field<&NsUrlRequestState::main_document_url, 0>>, HostCallKind::leaf},
    {"copyWithZone:", host_fn<&NSURLRequest_copyWithZone>},
    {"mutableCopyWithZone:", host_fn<&NSURLRequest_mutableCopyWithZone>},
    {"encodeWithCoder:", host_fn<&NSURLRequest_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSURLRequest_initWithCoder>},
    {"dealloc", host_fn<&NSURLRequest_dealloc>},
};
constexpr HostMethod kMutableRequestInstanceMethods[] = {
    {"setURL:", host_fn<&set_object_field<&NsUrlRequestState::url>>},
    {"setMainDocumentURL:", host_fn<&set_object_field<&NsUrlRequestState::main_document_url>>},
    {"setHTTPMethod:", host_fn<&NSMutableURLRequest_setHTTPMethod>},
    {"setHTTPBody:", host_fn<&set_body_field<&NsUrlRequestState::body, &NsUrlRequestState::body_stream>>},
    {"setHTTPBodyStream:", host_fn<&set_body_field<&NsUrlRequestState::body_stream, &NsUrlRequestState::body>>},
    {"setValue:forHTTPHeaderField:", host_fn<&NSMutableURLRequest_setValue_forHTTPHeaderField>},
    {"addValue:forHTTPHeaderField:", host_fn<&NSMutableURLRequest_addValue_forHTTPHeaderField>},
    {"setTimeoutInterval:", host_fn<&set_plain_field<&NsUrlRequestState::timeout, double>>, HostCallKind::leaf},
    {"setCachePolicy:", host_fn<&set_plain_field<&NsUrlRequestState::cache_policy, uint32_t>>, HostCallKind::leaf},
    {"setNetworkServiceType:", host_fn<&set_plain_field<&NsUrlRequestState::network_service_type, uint32_t>>,
     HostCallKind::leaf},
    {"setHTTPShouldHandleCookies:", host_fn<&set_plain_field<&NsUrlRequestState::handle_cookies, bool>>,
     HostCallKind::leaf},
    {"setHTTPShouldUsePipelining:", host_fn<&set_plain_field<&NsUrlRequestState::use_pipelining, bool>>,
     HostCallKind::leaf},
};
constexpr HostMethod kConnectionClassMethods[] = {
    {"connectionWithRequest:delegate:", host_fn<&NSURLConnection_connectionWithRequest>},
    {"canHandleRequest:", host_fn<&NSURLConnection_canHandleRequest>},
    {"sendSynchronousRequest:returningResponse:error:", host_fn<&NSURLConnection_sendSynchronousRequest>},
    {"sendAsynchronousRequest:queue:completionHandler:", host_fn<&NSURLConnection_sendAsynchronousRequest>},
};
// originalRequest and currentRequest share one function. The private failure selector has to stay
// in this table, as the delayed perform reaches send_failure only through it.
constexpr HostMethod kConnectionInstanceMethods[] = {
    {"initWithRequest:delegate:", host_fn<&NSURLConnection_initWithRequest>},
    {"initWithRequest:delegate:startImmediately:", host_fn<&NSURLConnection_initWithRequest_startImmediately>},
    {"start", host_fn<&NSURLConnection_start>},
    {"originalRequest", host_fn<&NSURLConnection_request>},
    {"currentRequest", host_fn<&NSURLConnection_request>},
    {"cancel", host_fn<&NSURLConnection_cancel>},
    {"scheduleInRunLoop:forMode:", host_fn<&NSURLConnection_nothing>, HostCallKind::leaf},
    {"unscheduleFromRunLoop:forMode:", host_fn<&NSURLConnection_nothing>, HostCallKind::leaf},
    {"setDelegateQueue:", host_fn<&NSURLConnection_setDelegateQueue>},
    {kDeliverFailure, host_fn<&NSURLConnection_deliverFailure>},
    {"dealloc", host_fn<&NSURLConnection_dealloc>},
};
// NSMutableURLRequest lists nothing but setters: its initialisers, getters, coding and dealloc
// come from its superclass NSURLRequest, and both classes keep the same kind of state.
constexpr HostClassDescriptor kUrlRequestClasses[] = {
    {"NSURLRequest", kRequestClassMethods, kRequestInstanceMethods, "NSObject"},
    {"NSMutableURLRequest", {}, kMutableRequestInstanceMethods, "NSURLRequest"},
    {"NSURLConnection", kConnectionClassMethods, kConnectionInstanceMethods, "NSObject"},
};

}  // namespace

// The single source of the failure for delegates, synchronous requests and completion handlers, so
// all of them report the same domain, code and message.
GuestAddr ns_url_offline_error(Environment& env) {
  return ns_error_new(env, "NSURLErrorDomain", -1009, "The Internet connection appears to be offline.");
}

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const HostClassDescriptor> foundation_url_request_classes() { return kUrlRequestClasses; }

}  // namespace vh
