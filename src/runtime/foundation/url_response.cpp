/*
 * Gives NSURLResponse, NSHTTPURLResponse and one NSMutableURLRequest setter their behaviour, over
 * host state looked up by object. NSURLResponse_init builds a response's state; the HTTP
 * initialiser and the decoder both go through it and then write the length, status and header
 * fields into the new state themselves. The object fields hold one reference each, so a state that
 * is replaced or freed is first copied out and its references are then released. Getters look the
 * state up on each call and have a fixed answer for an object without one. The tables near the end
 * bind the functions to their selectors.
 */
#include "runtime/foundation/url_response.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/url_request.h"
#include "runtime/foundation/http_rules.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// Null for nil and for an object without a state, so callers test the result before they use it.
NsUrlResponseState* response_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsurlresponse(objc_runtime(env), obj) : nullptr;
}

// New references are taken before old ones are given up, so a second call with an object the
// response already holds cannot free it midway. The strings are copied, so a later change to a
// mutable string does not reach the response; a nil one stays nil, as a message to nil returns
// nil. Status and header fields go back to their defaults, 200 and nil.
GuestAddr NSURLResponse_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, GuestAddr mime,
                             int32_t length, GuestAddr encoding) {
  NsUrlResponseState st;
  st.expected_content_length = length;
  st.url = objc_retain(env, url);
  st.mime_type = objc_send_message(env, mime, objc_intern_selector(env, "copy")).first;
  st.text_encoding_name = objc_send_message(env, encoding, objc_intern_selector(env, "copy")).first;
  if (NsUrlResponseState* old = response_state(env, self)) {
    // Copied by value, because the insert replaces the state that old points to. The releases come
    // last, when the object already has its new state, so code run by a release finds it complete.
    const NsUrlResponseState earlier = *old;
    objc_host_object_insert_nsurlresponse(objc_runtime(env), self, st);
    for (GuestAddr obj : {earlier.url, earlier.mime_type, earlier.text_encoding_name, earlier.header_fields})
      objc_release(env, obj);
    return self;
  }
  objc_host_object_insert_nsurlresponse(objc_runtime(env), self, st);
  return self;
}

// One getter for the three object fields, chosen by member pointer at compile time. The reference
// is the response's own, neither retained nor autoreleased, so it is good for as long as the
// response holds it.
template <auto Field>
GuestAddr response_object(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlResponseState* s = response_state(env, self);
  return s ? s->*Field : 0;
}
// Without state the answer is -1, the same value that stands for no length.
int64_t NSURLResponse_expectedContentLength(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlResponseState* s = response_state(env, self);
  return s ? s->expected_content_length : -1;
}
// The name comes from the URL alone, not from the MIME type or the header fields: a path ending in
// /files/report.pdf gives report.pdf.
GuestAddr NSURLResponse_suggestedFilename(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlResponseState* s = response_state(env, self);
  if (s && s->url) return objc_send_message(env, s->url, objc_intern_selector(env, "lastPathComponent")).first;
  return objc_autorelease(env, ns_string_from_utf8(env, "Unknown"));
}
void NSURLResponse_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (NsUrlResponseState* s = response_state(env, self)) {
    // Copied first, because a release can run other dealloc methods that may change the store s
    // points into.
    const NsUrlResponseState st = *s;
    for (GuestAddr obj : {st.url, st.mime_type, st.text_encoding_name, st.header_fields}) objc_release(env, obj);
  }
  objc_free_object(env, self);
}

// An object without state gives 0, while one set up by the plain initialiser gives the default
// 200.
int32_t NSHTTPURLResponse_statusCode(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlResponseState* s = response_state(env, self);
  return s ? s->status_code : 0;
}
// A response without header fields gives an empty dictionary, not nil. The stored one is retained
// and autoreleased, so the caller can go on using it if the response is released first.
GuestAddr NSHTTPURLResponse_allHeaderFields(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlResponseState* s = response_state(env, self);
  if (s && s->header_fields) return objc_autorelease(env, objc_retain(env, s->header_fields));
  return objc_autorelease(env, ns_dictionary_from_pairs(env, {}));
}
GuestAddr NSHTTPURLResponse_localizedStringForStatusCode(Environment& env, GuestAddr, GuestAddr, int32_t code) {
  return objc_autorelease(env, ns_string_from_utf8(env, http_status_text(code)));
}

// A response as a server would have sent it: its MIME type and text encoding from Content-Type
// (the type before any parameter, the charset parameter unquoted), its length from
// Content-Length (-1 without a plain number there); the HTTP version is not kept.
GuestAddr NSHTTPURLResponse_initWithURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, int32_t status,
                                        GuestAddr, GuestAddr fields) {
  // Names are compared without regard to case, so a dictionary can hold both Content-Type and
  // content-type; the first in the dictionary's order is kept.
  std::optional<std::string> content_type, content_length;
  for (auto [k, v] : ns_dictionary_keys(env, fields)) {
    std::string name = ns_string_to_utf8(env, k);
    if (http_name_equal(name, "Content-Type") && !content_type) content_type = ns_string_to_utf8(env, v);
    if (http_name_equal(name, "Content-Length") && !content_length) content_length = ns_string_to_utf8(env, v);
  }
  auto trimmed = [](std::string_view t) {
    // Only spaces and tabs are cut off. Text made of nothing else gives an empty string; without
    // that test substr would start at npos and throw.
    size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
    return a == std::string_view::npos ? std::string() : std::string(t.substr(a, b - a + 1));
  };
  GuestAddr mime = 0, encoding = 0;
  if (content_type) {
    std::string_view type(*content_type);
    // For Text/HTML; Charset="UTF-8" the part before the semicolon becomes text/html. With no
    // semicolon find returns npos, and substr takes the whole text.
    mime = ns_string_new_autoreleased(env, http_ascii_lower(trimmed(type.substr(0, type.find(';')))));
    for (size_t at = type.find(';'); at != std::string_view::npos; at = type.find(';', at + 1)) {
      // The text between this semicolon and the next one. For the last parameter the inner find
      // returns npos, and substr cuts the oversized count down to what is left. In the example
      // above the name is trimmed and lowered to charset, and the value ends as UTF-8 with its
      // case kept.
      std::string_view param = type.substr(at + 1, type.find(';', at + 1) - at - 1);
      size_t eq = param.find('=');
      if (eq == std::string_view::npos || http_ascii_lower(trimmed(param.substr(0, eq))) != "charset") continue;
      std::string value = trimmed(param.substr(eq + 1));
      // The size test keeps a single quote mark from being taken as both the opening and the
      // closing one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      encoding = ns_string_new_autoreleased(env, value);
      break;
    }
  }
  int64_t length = -1;
  if (content_length) {
    std::string digits = trimmed(*content_length);
    // Only digits are accepted, so +5, -5 and 1,024 all leave the length at -1. The int64_t
    // maximum has nineteen digits, so with eighteen at most stoll cannot overflow and throw.
    if (!digits.empty() && digits.size() <= 18 && digits.find_first_not_of("0123456789") == std::string::npos)
      length = std::stoll(digits);
  }
  // The length is passed as 0 because this parameter has only 32 bits; the full 64-bit value is
  // written into the state below. The two autoreleased strings are copied there, so the state
  // holds references of its own.
  NSURLResponse_init(env, self, 0, url, mime, 0, encoding);
  // The copy gives this function one reference, which moves into the state or is released when
  // self has none. The state is looked up only after this message, so no pointer to it is held
  // while the copy runs.
  GuestAddr copied = fields ? objc_send_named(env, fields, "copy") : 0;
  if (NsUrlResponseState* s = response_state(env, self)) {
    s->expected_content_length = length;
    s->status_code = status;
    objc_release(env, std::exchange(s->header_fields, copied));
  } else {
    objc_release(env, copied);
  }
  return self;
}

// Keyed coding of a response (an HTTP one with its status and header fields).
void NSURLResponse_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Both classes share this encoder, so a plain response also writes a status and nil header
  // fields. A receiver without state writes the defaults, length -1 and status 200. The keys must
  // stay the same as those read in NSURLResponse_initWithCoder.
  NsUrlResponseState st;
  if (NsUrlResponseState* s = response_state(env, self)) st = *s;
  ns_coder_put_object(env, coder, "NSURL", st.url);
  ns_coder_put_object(env, coder, "NSMIMEType", st.mime_type);
  ns_coder_put_integer(env, coder, "NSExpectedContentLength", st.expected_content_length);
  ns_coder_put_object(env, coder, "NSTextEncodingName", st.text_encoding_name);
  ns_coder_put_integer(env, coder, "NSStatusCode", st.status_code);
  ns_coder_put_object(env, coder, "NSHeaderFields", st.header_fields);
}
GuestAddr NSURLResponse_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr url = ns_coder_get_object(env, coder, "NSURL");
  GuestAddr mime = ns_coder_get_object(env, coder, "NSMIMEType");
  int64_t length = ns_coder_get_integer(env, coder, "NSExpectedContentLength");
  GuestAddr encoding = ns_coder_get_object(env, coder, "NSTextEncodingName");
  int64_t status = ns_coder_get_integer(env, coder, "NSStatusCode");
  // Retained here because the state will own it; the URL, MIME type and encoding get their
  // references inside NSURLResponse_init.
  GuestAddr fields = objc_retain(env, ns_coder_get_object(env, coder, "NSHeaderFields"));
  NSURLResponse_init(env, self, 0, url, mime, 0, encoding);
  if (NsUrlResponseState* s = response_state(env, self)) {
    s->expected_content_length = length;
    s->status_code = int32_t(status);
    objc_release(env, std::exchange(s->header_fields, fields));
  } else {
    objc_release(env, fields);
  }
  return self;
}

// Each pair in the dictionary's order replaces the headers of its name (ASCII case ignored) and
// goes to the end; other headers stay where they are.
void NSMutableURLRequest_setAllHTTPHeaderFields(Environment& env, GuestAddr self, GuestAddr, GuestAddr fields) {
  // All texts are converted before the request's state is looked up, so the pointer to it is not
  // held while the strings are read.
  HttpHeaderFields texts;
  for (auto [k, v] : ns_dictionary_keys(env, fields)) texts.emplace_back(ns_string_to_utf8(env, k), ns_string_to_utf8(env, v));
  NsUrlRequestState* s = self ? objc_host_object_get_nsurlrequest(objc_runtime(env), self) : nullptr;
  if (!s) return;
  for (const auto& [name, value] : texts) http_header_set(s->headers, name, &value);
}

// NSHTTPURLResponse inherits dealloc, copying and coding from this table, which is why those
// functions also handle the status and header fields.
constexpr HostMethod kResponseInstanceMethods[] = {
    {"initWithURL:MIMEType:expectedContentLength:textEncodingName:", host_fn<&NSURLResponse_init>},
    {"URL", host_fn<&response_object<&NsUrlResponseState::url>>, HostCallKind::leaf},
    {"MIMEType", host_fn<&response_object<&NsUrlResponseState::mime_type>>, HostCallKind::leaf},
    {"textEncodingName", host_fn<&response_object<&NsUrlResponseState::text_encoding_name>>, HostCallKind::leaf},
    {"expectedContentLength", host_fn<&NSURLResponse_expectedContentLength>, HostCallKind::leaf},
    {"suggestedFilename", host_fn<&NSURLResponse_suggestedFilename>},
    {"dealloc", host_fn<&NSURLResponse_dealloc>},
    // Immutable: its copy is itself, retained.
    {"copyWithZone:", &host_stub_retain_self},
    {"encodeWithCoder:", host_fn<&NSURLResponse_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSURLResponse_initWithCoder>},
};
constexpr HostMethod kHttpResponseClassMethods[] = {
    {"localizedStringForStatusCode:", host_fn<&NSHTTPURLResponse_localizedStringForStatusCode>},
};
constexpr HostMethod kHttpResponseInstanceMethods[] = {
    {"statusCode", host_fn<&NSHTTPURLResponse_statusCode>, HostCallKind::leaf},
    {"allHeaderFields", host_fn<&NSHTTPURLResponse_allHeaderFields>},
    {"initWithURL:statusCode:HTTPVersion:headerFields:", host_fn<&NSHTTPURLResponse_initWithURL>},
};
constexpr HostMethod kMutableRequestInstanceMethods[] = {
    {"setAllHTTPHeaderFields:", host_fn<&NSMutableURLRequest_setAllHTTPHeaderFields>},
};

constexpr HostClassDescriptor kUrlResponseClasses[] = {
    {"NSURLResponse", {}, {}, "NSObject"},
    {"NSHTTPURLResponse", {}, {}, "NSURLResponse"},
};
constexpr HostCategoryDescriptor kUrlResponseCategories[] = {
    {"NSURLResponse", {}, kResponseInstanceMethods},
    {"NSHTTPURLResponse", kHttpResponseClassMethods, kHttpResponseInstanceMethods},
    {"NSMutableURLRequest", {}, kMutableRequestInstanceMethods},
};

}  // namespace

// Searches for the exact code and does not fall back on its class: 306 and 418 give "server error"
// just as 599 does. The views point to string literals, so they stay valid after the call.
std::string_view http_status_text(int32_t code) {
  static constexpr std::pair<int32_t, std::string_view> kTexts[] = {
      {100, "continue"},
      {101, "switching protocols"},
      {200, "no error"},
      {201, "created"},
      {202, "accepted"},
      {203, "non-authoritative information"},
      {204, "no content"},
      {205, "reset content"},
      {206, "partial content"},
      {300, "multiple choices"},
      {301, "moved permanently"},
      {302, "found"},
      {303, "see other"},
      {304, "not modified"},
      {305, "needs proxy"},
      {307, "temporarily redirected"},
      {400, "bad request"},
      {401, "unauthorized"},
      {402, "payment required"},
      {403, "forbidden"},
      {404, "not found"},
      {405, "method not allowed"},
      {406, "unacceptable"},
      {407, "proxy authentication required"},
      {408, "request timed out"},
      {409, "conflict"},
      {410, "no longer exists"},
      {411, "length required"},
      {412, "precondition failed"},
      {413, "request too large"},
      {414, "requested URL too long"},
      {415, "unsupported media type"},
      {416, "requested range not satisfiable"},
      {417, "expectation failed"},
      {500, "internal server error"},
      {501, "unimplemented"},
      {502, "bad gateway"},
      {503, "service unavailable"},
      {504, "gateway timed out"},
      {505, "unsupported version"},
  };
  for (const auto& [c, text] : kTexts)
    if (c == code) return text;
  return "server error";
}

std::span<const HostClassDescriptor> foundation_url_response_classes() { return kUrlResponseClasses; }
std::span<const HostCategoryDescriptor> foundation_url_response_categories() { return kUrlResponseCategories; }

}  // namespace vh
