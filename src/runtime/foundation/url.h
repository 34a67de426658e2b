// NSURL: an object that keeps only its absolute URL text; every getter cuts its component out of
// that text again with the one parser (url_parse.h). File URLs are "file://localhost" and the
// percent-encoded path. Resource values of file URLs come from the guest file system, and the
// values the app sets are kept in memory per (normalised path, key). The URLs built from
// components, from scheme, host and path and by appending, deleting and standardising path
// components are made through NSURL's class methods, so every method works for any NSURL the app
// holds; a file URL's reachability is asked of the file manager.
//
//   GuestAddr u = ns_url_from_file_path(env, "/var/mobile/.../Documents/a b");  // autoreleased
//   std::optional<std::string> p = ns_url_file_path(env, u);                  // ".../Documents/a b"
#pragma once
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host state of an NSURL: its URL text, never changed after creation.
struct NsUrlState {
  std::string text;
};
VH_HOST_STATE_ACCESSORS(NsUrlState, nsurl)

// The URL part of the Environment: the resource values the app set, one
// reference each, per (normalised guest path, key text); entries live until the process ends.
struct UrlState {
  std::map<std::pair<std::string, std::string>, GuestAddr> resource_values;
};

// The URL text of an object; the empty text for nil and for objects without NsUrlState.
std::string ns_url_string(Environment& env, GuestAddr obj);
// A new NSURL holding the text unchanged (no validity test), autoreleased.
GuestAddr ns_url_new_autoreleased(Environment& env, std::string_view text);
// The text of the file URL of a guest path: "file://localhost" and the percent-encoded path. A
// relative path is first joined to the guest current directory; the empty path stays empty.
std::string ns_url_file_url_text(Environment& env, std::string_view path);
// ns_url_new_autoreleased of ns_url_file_url_text.
GuestAddr ns_url_from_file_path(Environment& env, std::string_view path);
// The decoded path of a file URL (trailing slashes kept); nothing for other objects and for a
// path whose escapes do not decode.
std::optional<std::string> ns_url_file_path(Environment& env, GuestAddr obj);

// The path of a file URL: the URL's absolute string must begin with the five bytes "file:";
// otherwise (another scheme, nil, an object that is no URL) the offline error NSURLErrorDomain
// -1009 is stored through error_out when it is not NULL and the answer is nothing.
std::optional<GuestAddr> ns_url_require_file_path(Environment& env, GuestAddr url, GuestAddr error_out);

std::span<const HostClassDescriptor> foundation_url_classes();

}  // namespace vh
