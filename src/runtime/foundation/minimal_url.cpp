/*
 * Backs a small NSURL with a single host string per object, its absolute text. The two class
 * constructors funnel into make_url, which allocates the object, attaches the text and
 * autoreleases the result. The getters fetch the text again through ns_url_string on each call and
 * build a new autoreleased string, so an object without URL state answers nil.
 */
#include "runtime/foundation/minimal_url.h"

#include "runtime/abi/adapter.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

GuestAddr make_url(Environment& env, GuestAddr receiver, std::string text) {
  // The class comes from the receiver, so a constructor sent to a subclass makes an instance of
  // that subclass.
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, receiver));
  objc_host_object_insert_nsurl(objc_runtime(env), obj, NsUrlState{std::move(text)});
  return objc_autorelease(env, obj);
}

GuestAddr NSURL_class_fileURLWithPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return make_url(env, self, "file://localhost" + ns_percent_encode(ns_string_to_utf8(env, path)));
}
GuestAddr NSURL_class_URLWithString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  std::string text = ns_string_to_utf8(env, string);
  // A nil argument also ends here, because ns_string_to_utf8 gives "" for it.
  if (text.empty()) return 0;
  return make_url(env, self, std::move(text));
}
GuestAddr NSURL_absoluteString(Environment& env, GuestAddr self, GuestAddr) {
  std::optional<std::string> text = ns_url_string(env, self);
  return text ? objc_autorelease(env, ns_string_from_utf8(env, *text)) : 0;
}
// The path: after "scheme://authority", up to a query or fragment, percent-decoded.
GuestAddr NSURL_path(Environment& env, GuestAddr self, GuestAddr) {
  std::optional<std::string> text = ns_url_string(env, self);
  if (!text) return 0;
  std::string_view t = *text;
  size_t colon = t.find(':');
  if (colon != std::string_view::npos) t.remove_prefix(colon + 1);
  if (t.substr(0, 2) == "//") {
    t.remove_prefix(2);
    size_t slash = t.find('/');
    t = slash == std::string_view::npos ? std::string_view() : t.substr(slash);
  }
  t = t.substr(0, t.find_first_of("?#"));
  std::optional<std::string> path = ns_percent_decode(t);
  // Text that cannot be decoded gives nil rather than a partial path.
  return path ? objc_autorelease(env, ns_string_from_utf8(env, *path)) : 0;
}
// No method here changes the text after creation, so a copy can share the object; the retain gives
// the caller its own reference.
GuestAddr NSURL_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) { return objc_retain(env, self); }

constexpr HostMethod kClassMethods[] = {
    {"fileURLWithPath:", host_fn<&NSURL_class_fileURLWithPath>},
    {"URLWithString:", host_fn<&NSURL_class_URLWithString>},
};
constexpr HostMethod kMethods[] = {
    {"absoluteString", host_fn<&NSURL_absoluteString>},
    {"path", host_fn<&NSURL_path>},
    {"copyWithZone:", host_fn<&NSURL_copyWithZone>},
};
constexpr HostClassDescriptor kClasses[] = {
    {"NSURL", kClassMethods, kMethods, "NSObject"},
};

}  // namespace

std::optional<std::string> ns_url_string(Environment& env, GuestAddr obj) {
  NsUrlState* s = obj ? objc_host_object_get_nsurl(objc_runtime(env), obj) : nullptr;
  if (!s) return std::nullopt;
  return s->text;
}

std::span<const HostClassDescriptor> foundation_minimal_url_classes() { return kClasses; }

}  // namespace vh
