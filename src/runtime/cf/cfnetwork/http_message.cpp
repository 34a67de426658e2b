// CFHTTPMessage: request messages held as host state (method, version, ordered header fields,
// the URL and body objects), read back as new strings and serialised byte for byte. Nothing is
// ever sent: the device has no network.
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

CfHttpMessageState* cf_http_message_state_or_null(Environment& env, GuestAddr message) {
  return message ? objc_host_object_get_cfhttpmessage(objc_runtime(env), message) : nullptr;
}

CfHttpMessageState& cf_http_message_state(Environment& env, GuestAddr message) {
  CfHttpMessageState* s = cf_http_message_state_or_null(env, message);
  if (!s) {
    // Named by the function the app called, as the app's source names it.
    std::string function = env_current_host_call_name(env);
    while (function.starts_with("_")) function.erase(0, 1);
    if (function.empty()) function = "a CFHTTPMessage function";
    env_guest_crash(env, function + " called with " + hex_text(message) + ", which is not a CFHTTPMessage");
  }
  return *s;
}

namespace {

GuestAddr CFHTTPMessageCreateRequest(Environment& env, GuestAddr, GuestAddr method, GuestAddr url, GuestAddr version) {
  CfHttpMessageState s;
  s.method = ns_string_to_utf8(env, method);
  s.version = version ? ns_string_to_utf8(env, version) : "HTTP/1.1";
  if (url) objc_retain(env, url);
  s.url = url;
  GuestAddr message = objc_alloc_instance(env, objc_class_by_name(env, "__CFHTTPMessage"));
  objc_host_object_insert_cfhttpmessage(objc_runtime(env), message, std::move(s));
  return message;
}

void CFHTTPMessageSetHeaderFieldValue(Environment& env, GuestAddr message, GuestAddr name, GuestAddr value) {
  cf_http_message_state(env, message);
  std::string n = ns_string_to_utf8(env, name);
  std::optional<std::string> v;
  if (value) v = ns_string_to_utf8(env, value);
  http_header_set(cf_http_message_state(env, message).header_fields, n, v ? &*v : nullptr);
}

GuestAddr CFHTTPMessageCopyHeaderFieldValue(Environment& env, GuestAddr message, GuestAddr name) {
  cf_http_message_state(env, message);
  std::string n = ns_string_to_utf8(env, name);
  const std::string* v = http_header_find(cf_http_message_state(env, message).header_fields, n);
  return v ? ns_string_from_utf8(env, *v) : 0;
}

GuestAddr CFHTTPMessageCopyAllHeaderFields(Environment& env, GuestAddr message) {
  HttpHeaderFields fields = cf_http_message_state(env, message).header_fields;
  std::vector<NsPair> pairs;
  for (const auto& [name, value] : fields)
    pairs.emplace_back(objc_autorelease(env, ns_string_from_utf8(env, name)),
                       objc_autorelease(env, ns_string_from_utf8(env, value)));
  return ns_dictionary_from_pairs(env, pairs);
}

GuestAddr CFHTTPMessageCopyRequestMethod(Environment& env, GuestAddr message) {
  return ns_string_from_utf8(env, cf_http_message_state(env, message).method);
}
GuestAddr CFHTTPMessageCopyRequestURL(Environment& env, GuestAddr message) {
  GuestAddr url = cf_http_message_state(env, message).url;
  if (url) objc_retain(env, url);
  return url;
}
GuestAddr CFHTTPMessageCopyVersion(Environment& env, GuestAddr message) {
  return ns_string_from_utf8(env, cf_http_message_state(env, message).version);
}

void CFHTTPMessageSetBody(Environment& env, GuestAddr message, GuestAddr data) {
  if (data) objc_retain(env, data);
  GuestAddr old = std::exchange(cf_http_message_state(env, message).body, data);
  if (old) objc_release(env, old);
}

int32_t CFHTTPMessageGetResponseStatusCode(Environment& env, GuestAddr message) {
  return cf_http_message_state(env, message).status_code;
}
GuestAddr CFHTTPMessageCopyResponseStatusLine(Environment& env, GuestAddr message) {
  const CfHttpMessageState& s = cf_http_message_state(env, message);
  return ns_string_from_utf8(env, s.version + " " + std::to_string(s.status_code));
}
bool CFHTTPMessageIsHeaderComplete(Environment& env, GuestAddr message) {
  cf_http_message_state(env, message);
  return true;
}

// The answer of a selector sent to the URL as text, nothing when the URL is NULL or answers nil.
std::optional<std::string> url_text(Environment& env, GuestAddr url, std::string_view selector) {
  GuestAddr answer = url ? send(env, url, selector) : 0;
  if (!answer) return std::nullopt;
  return ns_string_to_utf8(env, answer);
}

GuestAddr CFHTTPMessageCopySerializedMessage(Environment& env, GuestAddr message) {
  GuestAddr url = cf_http_message_state(env, message).url;
  std::string target = url_text(env, url, "path").value_or("");
  if (target.empty()) target = "/";
  if (auto query = url_text(env, url, "query")) target += "?" + *query;
  std::optional<std::string> host;
  if (!http_header_find(cf_http_message_state(env, message).header_fields, "host")) {
    host = url_text(env, url, "host");
    if (host) {
      if (GuestAddr port = send(env, url, "port")) host = *host + ":" + std::to_string(send(env, port, "intValue"));
    }
  }
  GuestAddr body = cf_http_message_state(env, message).body;
  std::vector<uint8_t> body_bytes = body ? ns_data_bytes(env, body) : std::vector<uint8_t>();
  const CfHttpMessageState& s = cf_http_message_state(env, message);
  std::vector<uint8_t> bytes = http_serialize_request(s.method, target, s.version, s.header_fields, host, body_bytes);
  return ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes);
}

void Message_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (CfHttpMessageState* s = cf_http_message_state_or_null(env, self)) {
    GuestAddr url = std::exchange(s->url, 0), body = std::exchange(s->body, 0);
    if (url) objc_release(env, url);
    if (body) objc_release(env, body);
  }
  objc_free_object(env, self);
}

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
};
constexpr HostMethod kHttpMessageMethods[] = {
    {"dealloc", host_fn<&Message_dealloc>},
};
constexpr HostClassDescriptor kHttpMessageClasses[] = {
    {"__CFHTTPMessage", {}, kHttpMessageMethods, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> cfnetwork_http_message_functions() { return kHttpMessageFunctions; }
std::span<const HostClassDescriptor> cfnetwork_http_message_classes() { return kHttpMessageClasses; }

}  // namespace vh
