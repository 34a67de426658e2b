#include "runtime/foundation/url_response.h"

#include <string>
#include <utility>
#include <vector>

#include "runtime/abi/adapter.h"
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

NsUrlResponseState* response_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_nsurlresponse(objc_runtime(env), obj) : nullptr;
}

GuestAddr NSURLResponse_init(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, GuestAddr mime,
                             int32_t length, GuestAddr encoding) {
  NsUrlResponseState st;
  st.expected_content_length = length;
  st.url = objc_retain(env, url);
  st.mime_type = objc_send_message(env, mime, objc_intern_selector(env, "copy")).first;
  st.text_encoding_name = objc_send_message(env, encoding, objc_intern_selector(env, "copy")).first;
  if (NsUrlResponseState* old = response_state(env, self)) {
    const NsUrlResponseState earlier = *old;
    objc_host_object_insert_nsurlresponse(objc_runtime(env), self, st);
    for (GuestAddr obj : {earlier.url, earlier.mime_type, earlier.text_encoding_name, earlier.header_fields})
      objc_release(env, obj);
    return self;
  }
  objc_host_object_insert_nsurlresponse(objc_runtime(env), self, st);
  return self;
}

template <auto Field>
GuestAddr response_object(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlResponseState* s = response_state(env, self);
  return s ? s->*Field : 0;
}
int64_t NSURLResponse_expectedContentLength(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlResponseState* s = response_state(env, self);
  return s ? s->expected_content_length : -1;
}
GuestAddr NSURLResponse_suggestedFilename(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlResponseState* s = response_state(env, self);
  if (s && s->url) return objc_send_message(env, s->url, objc_intern_selector(env, "lastPathComponent")).first;
  return objc_autorelease(env, ns_string_from_utf8(env, "Unknown"));
}
void NSURLResponse_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (NsUrlResponseState* s = response_state(env, self)) {
    const NsUrlResponseState st = *s;
    for (GuestAddr obj : {st.url, st.mime_type, st.text_encoding_name, st.header_fields}) objc_release(env, obj);
  }
  objc_free_object(env, self);
}

int32_t NSHTTPURLResponse_statusCode(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlResponseState* s = response_state(env, self);
  return s ? s->status_code : 0;
}
GuestAddr NSHTTPURLResponse_allHeaderFields(Environment& env, GuestAddr self, GuestAddr) {
  NsUrlResponseState* s = response_state(env, self);
  if (s && s->header_fields) return objc_autorelease(env, objc_retain(env, s->header_fields));
  return objc_autorelease(env, ns_dictionary_from_pairs(env, {}));
}
GuestAddr NSHTTPURLResponse_localizedStringForStatusCode(Environment& env, GuestAddr, GuestAddr, int32_t code) {
  return objc_autorelease(env, ns_string_from_utf8(env, http_status_text(code)));
}

// Each pair in the dictionary's order replaces the headers of its name (ASCII case ignored) and
// goes to the end; other headers stay where they are.
void NSMutableURLRequest_setAllHTTPHeaderFields(Environment& env, GuestAddr self, GuestAddr, GuestAddr fields) {
  HttpHeaderFields texts;
  for (auto [k, v] : ns_dictionary_keys(env, fields)) texts.emplace_back(ns_string_to_utf8(env, k), ns_string_to_utf8(env, v));
  NsUrlRequestState* s = self ? objc_host_object_get_nsurlrequest(objc_runtime(env), self) : nullptr;
  if (!s) return;
  for (const auto& [name, value] : texts) http_header_set(s->headers, name, &value);
}

constexpr HostMethod kResponseInstanceMethods[] = {
    {"initWithURL:MIMEType:expectedContentLength:textEncodingName:", host_fn<&NSURLResponse_init>},
    {"URL", host_fn<&response_object<&NsUrlResponseState::url>>, HostCallKind::leaf},
    {"MIMEType", host_fn<&response_object<&NsUrlResponseState::mime_type>>, HostCallKind::leaf},
    {"textEncodingName", host_fn<&response_object<&NsUrlResponseState::text_encoding_name>>, HostCallKind::leaf},
    {"expectedContentLength", host_fn<&NSURLResponse_expectedContentLength>, HostCallKind::leaf},
    {"suggestedFilename", host_fn<&NSURLResponse_suggestedFilename>},
    {"dealloc", host_fn<&NSURLResponse_dealloc>},
};
constexpr HostMethod kHttpResponseClassMethods[] = {
    {"localizedStringForStatusCode:", host_fn<&NSHTTPURLResponse_localizedStringForStatusCode>},
};
constexpr HostMethod kHttpResponseInstanceMethods[] = {
    {"statusCode", host_fn<&NSHTTPURLResponse_statusCode>, HostCallKind::leaf},
    {"allHeaderFields", host_fn<&NSHTTPURLResponse_allHeaderFields>},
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
