// CFHTTPMessage: request and response messages held as host state (start line, ordered header
// fields, the URL and body objects), made whole or read from bytes as they arrive (the head
// bounded), read back as new strings and serialised byte for byte. Nothing is ever sent: the
// device has no network.
#include <cstdio>

#include "runtime/abi/adapter.h"
#include "common/text.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/cf/internal.h"
#include "runtime/cf/cfnetwork/cfnetwork.h"
#include "runtime/cf/cfnetwork/http_state.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

using namespace cf_detail;

// The lookup of host state doubles as the type check. Code that must tolerate other objects, such
// as Message_dealloc, uses this form instead of the fatal one.
CfHttpMessageState* cf_http_message_state_or_null(Environment& env, GuestAddr message) {
  return message ? objc_host_object_get_cfhttpmessage(objc_runtime(env), message) : nullptr;
}

// Callers use the result without a test, which relies on env_guest_crash not returning: the null
// pointer would otherwise be dereferenced below. "_CFHTTPMessageIsRequest" is reported as
// "CFHTTPMessageIsRequest".
CfHttpMessageState& cf_http_message_state(Environment& env, GuestAddr message) {
  CfHttpMessageState* s = cf_http_message_state_or_null(env, message);
  if (!s) {
    // Named by the function the app called, as the app's source names it.
    std::string function = env_current_host_call_name(env);
    while (function.starts_with("_")) function.erase(0, 1);
    // Covers a name that is empty or made of underscores only, so that the message still has a
    // subject.
    if (function.empty()) function = "a CFHTTPMessage function";
    env_guest_crash(env, function + " called with " + hex_text(message) + ", which is not a CFHTTPMessage");
  }
  return *s;
}

namespace {


// Takes over the references in the state: the caller must already have retained url and body,
// because Message_dealloc releases both. The caller gets the new object's own reference.
GuestAddr new_message(Environment& env, CfHttpMessageState s) {
  GuestAddr message = objc_alloc_instance(env, objc_class_by_name(env, "__CFHTTPMessage"));
  objc_host_object_insert_cfhttpmessage(objc_runtime(env), message, std::move(s));
  return message;
}

GuestAddr CFHTTPMessageCreateRequest(Environment& env, GuestAddr, GuestAddr method, GuestAddr url, GuestAddr version) {
  CfHttpMessageState s;
  s.method = ns_string_to_utf8(env, method);
  s.version = version ? ns_string_to_utf8(env, version) : "HTTP/1.1";
  // This reference belongs to the message and is given back in Message_dealloc. A NULL url is kept
  // as 0, and serialising then falls back to the target "/" with no Host of its own.
  if (url) objc_retain(env, url);
  s.url = url;
  return new_message(env, std::move(s));
}

// The start line is composed once and kept as text beside the version and the code. Code 404 with
// "Not Found" and no version gives "HTTP/1.1 404 Not Found"; without a description it ends after
// the code, with no trailing space.
GuestAddr CFHTTPMessageCreateResponse(Environment& env, GuestAddr, int32_t status_code, GuestAddr description,
                                      GuestAddr version) {
  CfHttpMessageState s;
  s.is_request = false;
  s.version = version ? ns_string_to_utf8(env, version) : "HTTP/1.1";
  s.status_code = status_code;
  std::string line = s.version + " " + std::to_string(status_code);
  if (description) line += " " + ns_string_to_utf8(env, description);
  s.status_line = line;
  return new_message(env, std::move(s));
}

// A message whose head comes with CFHTTPMessageAppendBytes.
GuestAddr CFHTTPMessageCreateEmpty(Environment& env, GuestAddr, bool is_request) {
  CfHttpMessageState s;
  s.is_request = is_request;
  // Until CFHTTPMessageAppendBytes sets this, the method, the status line and the serialised
  // message are all answered as NULL.
  s.header_complete = false;
  return new_message(env, std::move(s));
}

// The copy holds its own references to the URL and the body.
GuestAddr CFHTTPMessageCreateCopy(Environment& env, GuestAddr, GuestAddr message) {
  // The state is copied by value, with the bytes still pending and the malformed mark, so a copy
  // of a half-read message goes on reading independently of the first.
  CfHttpMessageState s = cf_http_message_state(env, message);
  if (s.url) objc_retain(env, s.url);
  if (s.body) objc_retain(env, s.body);
  return new_message(env, std::move(s));
}

bool CFHTTPMessageIsRequest(Environment& env, GuestAddr message) {
  return cf_http_message_state(env, message).is_request;
}

// The body's bytes: the body object's, or those read after the head.
std::vector<uint8_t> body_bytes(Environment& env, GuestAddr message) {
  // A body object takes precedence over read_body. The result is a copy, so later changes to the
  // message do not reach it.
  GuestAddr body = cf_http_message_state(env, message).body;
  return body ? ns_data_bytes(env, body) : cf_http_message_state(env, message).read_body;
}

// A request read from bytes names its URL by its target: an absolute target as it is, a path
// joined to the Host field's name.
GuestAddr url_of_target(Environment& env, const std::string& target, const HttpHeaderFields& fields) {
  std::string text = target;
  // A target without a scheme needs the Host field: "/a" with Host "h:80" becomes "h:80/a" behind
  // the http scheme. Without that field there is no URL, yet the message is still accepted and
  // keeps its target.
  if (target.find("://") == std::string::npos) {
    const std::string* host = http_header_find(fields, "host");
    if (!host) return 0;
    text = "http://" + *host + target;
  }
  return send(env, objc_class_by_name(env, "NSURL"), "URLWithString:", {ns_string_new_autoreleased(env, text)});
}

// Bytes of a message that arrives in pieces: the head is read once its empty line has come, and
// every later byte belongs to the body. False for bytes that are no HTTP message (then and for
// every later call) and for a negative count.
bool CFHTTPMessageAppendBytes(Environment& env, GuestAddr message, GuestAddr bytes, int32_t count) {
  CfHttpMessageState& first = cf_http_message_state(env, message);
  // A negative count leaves no mark, so a later call can carry on. Malformed bytes are remembered,
  // and each later call fails before it looks at its bytes.
  if (count < 0 || first.malformed) return false;
  // With a count of 0 the pointer is not read, so it may be NULL.
  std::span<const uint8_t> in = count ? mem(env).bytes(bytes, uint32_t(count)) : std::span<const uint8_t>();
  if (first.header_complete) {
    // A body set as an object is first turned into plain bytes. Otherwise the appended bytes would
    // stay hidden, since body_bytes prefers the object. Body "ab" followed by an append of "c"
    // reads back as "abc".
    if (GuestAddr body = std::exchange(first.body, 0)) {
      first.read_body = ns_data_bytes(env, body);
      objc_release(env, body);
    }
    CfHttpMessageState& s = cf_http_message_state(env, message);
    s.read_body.insert(s.read_body.end(), in.begin(), in.end());
    return true;
  }
  // The head is parsed from everything gathered so far, so it may be split anywhere, even inside
  // the start line. An incomplete head leaves the bytes pending, and the next call parses them
  // again from the beginning.
  first.pending.insert(first.pending.end(), in.begin(), in.end());
  HttpHead head;
  size_t used = 0;
  switch (http_read_head(first.pending, first.is_request, head, used)) {
    case HttpHeadRead::incomplete:
      return true;
    case HttpHeadRead::malformed:
      // The gathered bytes are dropped and header_complete stays false, so the message never
      // yields a status line or a serialised form.
      first.malformed = true;
      first.pending.clear();
      return false;
    case HttpHeadRead::complete:
      break;
  }
  // Done before any field is changed, as making the URL sends a message to NSURL. The result is
  // not owned here, hence the retain that follows.
  GuestAddr url = first.is_request ? url_of_target(env, head.target, head.fields) : 0;
  if (url) objc_retain(env, url);
  // Looked up again after the send rather than relying on the reference taken at the start.
  CfHttpMessageState& s = cf_http_message_state(env, message);
  // Bytes after the head that came in the same piece start the body. For "HTTP/1.1 200 OK", its
  // line end, the empty line and "abc", used is 19 and the body begins as "abc". This must come
  // before pending is cleared.
  s.read_body.assign(s.pending.begin() + std::ptrdiff_t(used), s.pending.end());
  s.pending.clear();
  s.pending.shrink_to_fit();
  // From here on, appended bytes take the body path at the top of the function.
  s.header_complete = true;
  s.version = head.version;
  s.header_fields = std::move(head.fields);
  if (s.is_request) {
    s.method = head.method;
    s.target = head.target;
    // The message takes over the reference retained above and gives up the one it held. url is 0
    // when the target could not be made into one.
    if (GuestAddr old = std::exchange(s.url, url)) objc_release(env, old);
  } else {
    s.status_code = head.status_code;
    s.status_line = head.status_line;
  }
  return true;
}

GuestAddr CFHTTPMessageCopyBody(Environment& env, GuestAddr message) {
  const CfHttpMessageState& s = cf_http_message_state(env, message);
  // NULL means no body at all. A body object that was set but is empty still gives an empty data
  // object.
  if (!s.body && s.read_body.empty()) return 0;
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), body_bytes(env, message));
}

void CFHTTPMessageSetHeaderFieldValue(Environment& env, GuestAddr message, GuestAddr name, GuestAddr value) {
  // Called only for its check, so a wrong message is reported before the other arguments are
  // touched. The state is fetched again once the strings have been converted.
  cf_http_message_state(env, message);
  std::string n = ns_string_to_utf8(env, name);
  // NULL and an empty string stay distinct: NULL reaches http_header_set as a null pointer, an
  // empty string as a value of no length.
  std::optional<std::string> v;
  if (value) v = ns_string_to_utf8(env, value);
  http_header_set(cf_http_message_state(env, message).header_fields, n, v ? &*v : nullptr);
}

GuestAddr CFHTTPMessageCopyHeaderFieldValue(Environment& env, GuestAddr message, GuestAddr name) {
  // The check comes first here too, and the state is looked up again after the name is converted.
  cf_http_message_state(env, message);
  std::string n = ns_string_to_utf8(env, name);
  const std::string* v = http_header_find(cf_http_message_state(env, message).header_fields, n);
  return v ? ns_string_from_utf8(env, *v) : 0;
}

GuestAddr CFHTTPMessageCopyAllHeaderFields(Environment& env, GuestAddr message) {
  // A copy of the list, so the loop does not depend on the message while strings are being
  // created.
  HttpHeaderFields fields = cf_http_message_state(env, message).header_fields;
  std::vector<NsPair> pairs;
  for (const auto& [name, value] : fields)
    pairs.emplace_back(objc_autorelease(env, ns_string_from_utf8(env, name)),
                       objc_autorelease(env, ns_string_from_utf8(env, value)));
  return ns_dictionary_from_pairs(env, pairs);
}

// A response has no method.
GuestAddr CFHTTPMessageCopyRequestMethod(Environment& env, GuestAddr message) {
  const CfHttpMessageState& s = cf_http_message_state(env, message);
  return s.is_request && s.header_complete ? ns_string_from_utf8(env, s.method) : 0;
}
GuestAddr CFHTTPMessageCopyRequestURL(Environment& env, GuestAddr message) {
  GuestAddr url = cf_http_message_state(env, message).url;
  // The caller gets a reference to the message's own URL object, not a new one. NULL when the
  // message has none, as for a path target read without a Host field.
  if (url) objc_retain(env, url);
  return url;
}
GuestAddr CFHTTPMessageCopyVersion(Environment& env, GuestAddr message) {
  return ns_string_from_utf8(env, cf_http_message_state(env, message).version);
}

void CFHTTPMessageSetBody(Environment& env, GuestAddr message, GuestAddr data) {
  // Retained before the old body is released, so setting the same object again cannot free it in
  // between.
  if (data) objc_retain(env, data);
  CfHttpMessageState& s = cf_http_message_state(env, message);
  // Bytes read earlier are replaced as well. With NULL data neither source remains, and
  // CFHTTPMessageCopyBody answers NULL.
  s.read_body.clear();
  GuestAddr old = std::exchange(s.body, data);
  if (old) objc_release(env, old);
}

int32_t CFHTTPMessageGetResponseStatusCode(Environment& env, GuestAddr message) {
  return cf_http_message_state(env, message).status_code;
}
// A response's start line as made or read; a request's version and status code 0. NULL while
// the head is incomplete.
GuestAddr CFHTTPMessageCopyResponseStatusLine(Environment& env, GuestAddr message) {
  const CfHttpMessageState& s = cf_http_message_state(env, message);
  if (!s.header_complete) return 0;
  // A message with a stored line answers it word for word, so the wording of a response that was
  // read is kept. Others get version and code joined by a space.
  if (s.status_line) return ns_string_from_utf8(env, *s.status_line);
  return ns_string_from_utf8(env, s.version + " " + std::to_string(s.status_code));
}
bool CFHTTPMessageIsHeaderComplete(Environment& env, GuestAddr message) {
  return cf_http_message_state(env, message).header_complete;
}

// The answer of a selector sent to the URL as text, nothing when the URL is NULL or answers nil.
std::optional<std::string> url_text(Environment& env, GuestAddr url, std::string_view selector) {
  // With a NULL URL nothing is sent, so callers need no test of their own.
  GuestAddr answer = url ? send(env, url, selector) : 0;
  if (!answer) return std::nullopt;
  return ns_string_to_utf8(env, answer);
}

// A response: its status line, its fields and its body. A request read from bytes keeps the
// target it came with. NULL while the head is incomplete.
GuestAddr CFHTTPMessageCopySerializedMessage(Environment& env, GuestAddr message) {
  if (!cf_http_message_state(env, message).header_complete) return 0;
  if (!cf_http_message_state(env, message).is_request) {
    // The body is fetched first and the state looked up afterwards, so no reference is held across
    // the call. Nothing is added to the stored fields here, unlike the Host of a request.
    std::vector<uint8_t> body = body_bytes(env, message);
    const CfHttpMessageState& s = cf_http_message_state(env, message);
    return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"),
                                  http_serialize(s.status_line.value_or(""), s.header_fields, body));
  }
  GuestAddr url = cf_http_message_state(env, message).url;
  std::string target;
  // The target is kept only for requests read from bytes. For others it is built from the URL:
  // path "/a" and query "x=1" give "/a?x=1", and an empty path becomes "/".
  if (auto read = cf_http_message_state(env, message).target) {
    target = *read;
  } else {
    target = url_text(env, url, "path").value_or("");
    if (target.empty()) target = "/";
    if (auto query = url_text(env, url, "query")) target += "?" + *query;
  }
  std::optional<std::string> host;
  // A Host field in the message takes precedence. Otherwise the URL supplies it, with the port
  // only if the URL names one: "h" and 8080 give "h:8080". It goes to the serialiser separately,
  // so the message's own fields do not change.
  if (!http_header_find(cf_http_message_state(env, message).header_fields, "host")) {
    host = url_text(env, url, "host");
    if (host) {
      if (GuestAddr port = send(env, url, "port")) host = *host + ":" + std::to_string(send(env, port, "intValue"));
    }
  }
  // All sends to the URL are finished by now. The body is copied next and the state reference
  // taken last, after the calls that could disturb it.
  std::vector<uint8_t> body = body_bytes(env, message);
  const CfHttpMessageState& s = cf_http_message_state(env, message);
  std::vector<uint8_t> bytes = http_serialize_request(s.method, target, s.version, s.header_fields, host, body);
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes);
}

// The fields are zeroed before the releases, so nothing that runs during a release finds a
// reference already given up. An object without state is simply freed, and freeing comes last
// because self is gone afterwards.
void Message_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (CfHttpMessageState* s = cf_http_message_state_or_null(env, self)) {
    GuestAddr url = std::exchange(s->url, 0), body = std::exchange(s->body, 0);
    if (url) objc_release(env, url);
    if (body) objc_release(env, body);
  }
  objc_free_object(env, self);
}

// The app's symbol names have a leading underscore, which cf_http_message_state strips when it
// names the calling function in an error.
constexpr HostFunctionEntry kHttpMessageFunctions[] = {
    {"_CFHTTPMessageCreateRequest", host_fn<&CFHTTPMessageCreateRequest>},
    {"_CFHTTPMessageSetHeaderFieldValue", host_fn<&CFHTTPMessageSetHeaderFieldValue>},
    {"_CFHTTPMessageCopyHeaderFieldValue", host_fn<&CFHTTPMessageCopyHeaderFieldValue>},
    {"_CFHTTPMessageCopyAllHeaderFields", host_fn<&CFHTTPMessageCopyAllHeaderFields>},
    {"_CFHTTPMessageCopyRequestMethod", host_fn<&CFHTTPMessageCopyRequestMethod>},
    {"_CFHTTPMessageCopyRequestURL", host_fn<&CFHTTPMessageCopyRequestURL>},
    {"_CFHTTPMessageCopyVersion", host_fn<&CFHTTPMessageCopyVersion>},
    {"_CFHTTPMessageSetBody", host_fn<&CFHTTPMessageSetBody>},
    {"_CFHTTPMessageGetResponseStatusCode", host_fn<&CFHTTPMessageGetResponseStatusCode>},
    {"_CFHTTPMessageCopyResponseStatusLine", host_fn<&CFHTTPMessageCopyResponseStatusLine>},
    {"_CFHTTPMessageIsHeaderComplete", host_fn<&CFHTTPMessageIsHeaderComplete>},
    {"_CFHTTPMessageCopySerializedMessage", host_fn<&CFHTTPMessageCopySerializedMessage>},
    {"_CFHTTPMessageCreateResponse", host_fn<&CFHTTPMessageCreateResponse>},
    {"_CFHTTPMessageCreateEmpty", host_fn<&CFHTTPMessageCreateEmpty>},
    {"_CFHTTPMessageCreateCopy", host_fn<&CFHTTPMessageCreateCopy>},
    {"_CFHTTPMessageIsRequest", host_fn<&CFHTTPMessageIsRequest>},
    {"_CFHTTPMessageAppendBytes", host_fn<&CFHTTPMessageAppendBytes>},
    {"_CFHTTPMessageCopyBody", host_fn<&CFHTTPMessageCopyBody>},
    {"_CFHTTPMessageGetTypeID", host_fn<&cf_type_id<kCfHttpMessageTypeId>>, HostCallKind::leaf},
};
// Needed because the state holds counted references to the URL and the body, which nothing else
// here would release.
constexpr HostMethod kHttpMessageMethods[] = {
    {"dealloc", host_fn<&Message_dealloc>},
};
// The class name must match the one new_message looks up.
constexpr HostClassDescriptor kHttpMessageClasses[] = {
    {"__CFHTTPMessage", {}, kHttpMessageMethods, "NSObject"},
};

}  // namespace

// The span refers to a constant table with static storage, so it stays valid for the life of the
// program.
std::span<const HostFunctionEntry> cfnetwork_http_message_functions() { return kHttpMessageFunctions; }
std::span<const HostClassDescriptor> cfnetwork_http_message_classes() { return kHttpMessageClasses; }

}  // namespace vh
