#include "runtime/foundation/url_categories.h"

#include <charconv>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/foundation/url.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

std::optional<std::string_view> ns_url_text_authority(std::string_view url) {
  size_t sep = url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  std::string_view rest = url.substr(sep + 3);
  return rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
}

std::optional<size_t> ns_url_text_path_start(std::string_view url) {
  size_t sep = url.find("://");
  if (sep == std::string_view::npos) {
    size_t slash = url.find('/');
    return slash == std::string_view::npos ? std::nullopt : std::optional<size_t>(slash);
  }
  size_t from = sep + 3 + ns_url_text_authority(url)->size();
  if (from < url.size() && url[from] == '/') return from;
  return std::nullopt;
}

std::optional<std::string> ns_url_text_user_info_part(std::string_view url, bool password) {
  std::optional<std::string_view> authority = ns_url_text_authority(url);
  if (!authority) return std::nullopt;
  size_t at = authority->rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view info = authority->substr(0, at);
  size_t colon = info.find(':');
  std::string_view piece;
  if (password) {
    if (colon == std::string_view::npos) return std::nullopt;
    piece = info.substr(colon + 1);
  } else {
    piece = info.substr(0, std::min(colon, info.size()));
  }
  std::optional<std::string> decoded = ns_percent_decode(piece);
  return decoded ? *decoded : std::string(piece);
}

std::optional<int64_t> ns_url_text_port(std::string_view url) {
  std::string_view part = ns_url_text_authority(url).value_or(std::string_view{});
  size_t at = part.rfind('@');
  if (at != std::string_view::npos) part.remove_prefix(at + 1);
  size_t bracket = part.rfind(']');
  if (bracket != std::string_view::npos) part.remove_prefix(bracket + 1);
  size_t colon = part.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view digits = part.substr(colon + 1);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  // Parsed as the magnitude so that the most negative value fits as well.
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  constexpr uint64_t kMax = uint64_t(INT64_MAX);
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

std::optional<std::string> ns_url_text_parameter_string(std::string_view url) {
  std::string_view text = url;
  if (url.find("://") != std::string_view::npos) {
    std::optional<size_t> start = ns_url_text_path_start(url);
    if (!start) return std::nullopt;
    text = url.substr(*start);
  }
  text = text.substr(0, std::min(text.find_first_of("?#"), text.size()));
  size_t semi = text.find(';');
  if (semi == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(semi + 1));
}

std::string ns_url_text_resource_specifier(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return std::string(url);
  for (char c : url.substr(0, colon)) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                    c == '-' || c == '.';
    if (!ok) return std::string(url);
  }
  return std::string(url.substr(colon + 1));
}

std::string ns_url_standardized_path(std::string_view path) {
  std::vector<std::string_view> pieces;
  size_t i = 0;
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view piece = path.substr(i, slash - i);
    if (piece == "..") {
      if (!pieces.empty()) pieces.pop_back();
    } else if (!piece.empty() && piece != ".") {
      pieces.push_back(piece);
    }
    i = slash + 1;
  }
  std::string out = "/";
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (k) out += '/';
    out += pieces[k];
  }
  if (!path.empty() && path.back() == '/' && out != "/") out += '/';
  return out;
}

std::string ns_url_path_without_last_component(std::string_view path) {
  std::string d = ns_path_delete_last_component(path);
  if (d.empty()) return "/";
  if (d.back() != '/') d += '/';
  return d;
}

namespace {

constexpr std::string_view kOffline = "The Internet connection appears to be offline.";

GuestAddr send_url_class(Environment& env, std::string_view selector, std::initializer_list<uint32_t> args) {
  return objc_send_class_message(env, "NSURL", selector, std::span<const uint32_t>(args.begin(), args.size())).first;
}
// The text a URL answers to a message (absoluteString, path); nil gives the empty text.
std::string text_answer(Environment& env, GuestAddr url, std::string_view selector) {
  return ns_string_to_utf8(env, objc_send_named(env, url, selector));
}
GuestAddr optional_string(Environment& env, const std::optional<std::string>& text) {
  return text ? ns_string_new_autoreleased(env, *text) : 0;
}

// A URL of the receiver's kind and origin carrying the new path (query and fragment dropped).
GuestAddr ns_url_with_new_path(Environment& env, GuestAddr self, const std::string& path) {
  if (objc_send_named(env, self, "isFileURL") & 0xff) {
    const uint32_t directory = !path.empty() && path.back() == '/';
    return send_url_class(env, "fileURLWithPath:isDirectory:", {ns_string_new_autoreleased(env, path), directory});
  }
  std::string absolute = text_answer(env, self, "absoluteString");
  std::optional<size_t> start = ns_url_text_path_start(absolute);
  std::string text = absolute.substr(0, start.value_or(absolute.size())) + path;
  return send_url_class(env, "URLWithString:", {ns_string_new_autoreleased(env, text)});
}

GuestAddr NSURL_class_fileURLWithPathComponents(Environment& env, GuestAddr, GuestAddr, GuestAddr components) {
  std::string path;
  bool first = true;
  for (GuestAddr c : ns_array_to_vec(env, components)) {
    std::string piece = ns_string_to_utf8(env, c);
    path = first ? piece : ns_path_join(path, piece);
    first = false;
  }
  return send_url_class(env, "fileURLWithPath:", {ns_string_new_autoreleased(env, path)});
}
GuestAddr NSURL_URLByAppendingPathComponent_isDirectory(Environment& env, GuestAddr self, GuestAddr,
                                                        GuestAddr component, bool directory) {
  GuestAddr url = objc_send_named(env, self, "URLByAppendingPathComponent:", {component});
  if (!directory) return url;
  std::string absolute = text_answer(env, url, "absoluteString");
  if (!absolute.empty() && absolute.back() == '/') return url;
  return send_url_class(env, "URLWithString:", {ns_string_new_autoreleased(env, absolute + "/")});
}
// [self path], with the "/" that the path getter drops put back when the URL's own path ends with
// one, so that a directory URL stays a directory URL.
std::string path_answer(Environment& env, GuestAddr self) {
  std::string path = text_answer(env, self, "path");
  if (path.empty() || path.back() == '/') return path;
  const std::string absolute = text_answer(env, self, "absoluteString");
  std::optional<size_t> start = ns_url_text_path_start(absolute);
  if (!start) return path;
  std::string_view own = std::string_view(absolute).substr(*start);
  own = own.substr(0, std::min(own.find_first_of("?#"), own.size()));
  if (own.size() > 1 && own.back() == '/') path += '/';
  return path;
}
GuestAddr NSURL_URLByDeletingLastPathComponent(Environment& env, GuestAddr self, GuestAddr) {
  return ns_url_with_new_path(env, self, ns_url_path_without_last_component(path_answer(env, self)));
}
GuestAddr NSURL_URLByStandardizingPath(Environment& env, GuestAddr self, GuestAddr) {
  return ns_url_with_new_path(env, self, ns_url_standardized_path(path_answer(env, self)));
}
GuestAddr NSURL_port(Environment& env, GuestAddr self, GuestAddr) {
  std::optional<int64_t> port = ns_url_text_port(text_answer(env, self, "absoluteString"));
  return port ? ns_number_new_autoreleased(env, NumberValue::of_int(*port)) : 0;
}
GuestAddr NSURL_user(Environment& env, GuestAddr self, GuestAddr) {
  return optional_string(env, ns_url_text_user_info_part(text_answer(env, self, "absoluteString"), false));
}
GuestAddr NSURL_password(Environment& env, GuestAddr self, GuestAddr) {
  return optional_string(env, ns_url_text_user_info_part(text_answer(env, self, "absoluteString"), true));
}
GuestAddr NSURL_parameterString(Environment& env, GuestAddr self, GuestAddr) {
  return optional_string(env, ns_url_text_parameter_string(text_answer(env, self, "absoluteString")));
}
GuestAddr NSURL_resourceSpecifier(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, ns_url_text_resource_specifier(text_answer(env, self, "absoluteString")));
}
bool NSURL_checkResourceIsReachable(Environment& env, GuestAddr self, GuestAddr, GuestAddr error_out) {
  if (!(objc_send_named(env, self, "isFileURL") & 0xff)) {
    env_guest_crash(env, "-[NSURL checkResourceIsReachableAndReturnError:] for the non-file URL " +
                             text_answer(env, self, "absoluteString") + " is not implemented");
  }
  GuestAddr manager = objc_send_class_message(env, "NSFileManager", "defaultManager", {}).first;
  const bool exists = objc_send_named(env, manager, "fileExistsAtPath:", {objc_send_named(env, self, "path")}) & 0xff;
  if (!exists && error_out) {
    GuestAddr error = ns_error_new(env, "NSCocoaErrorDomain", 260, "The file couldn't be opened because there is no such file.");
    env_cpu(env).memory().write_u32(error_out, error);
  }
  return exists;
}

GuestAddr NSURL_initWithScheme_host_path(Environment& env, GuestAddr self, GuestAddr, GuestAddr scheme, GuestAddr host,
                                         GuestAddr path) {
  const std::string p = ns_string_to_utf8(env, path);
  if (p.empty() || p[0] != '/') {
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSURL initWithScheme:host:path:]: path " + p + " should be absolute");
  }
  const std::string text = ns_string_to_utf8(env, scheme) + "://" + ns_string_to_utf8(env, host) + p;
  return objc_send_named(env, self, "initWithString:", {objc_autorelease(env, ns_string_from_utf8(env, text))});
}

constexpr HostMethod kUrlClassMethods[] = {
    {"fileURLWithPathComponents:", host_fn<&NSURL_class_fileURLWithPathComponents>},
};
constexpr HostMethod kUrlMethods[] = {
    {"URLByAppendingPathComponent:isDirectory:", host_fn<&NSURL_URLByAppendingPathComponent_isDirectory>},
    {"URLByDeletingLastPathComponent", host_fn<&NSURL_URLByDeletingLastPathComponent>},
    {"URLByStandardizingPath", host_fn<&NSURL_URLByStandardizingPath>},
    {"port", host_fn<&NSURL_port>},
    {"user", host_fn<&NSURL_user>},
    {"password", host_fn<&NSURL_password>},
    {"parameterString", host_fn<&NSURL_parameterString>},
    {"resourceSpecifier", host_fn<&NSURL_resourceSpecifier>},
    {"checkResourceIsReachableAndReturnError:", host_fn<&NSURL_checkResourceIsReachable>},
    {"initWithScheme:host:path:", host_fn<&NSURL_initWithScheme_host_path>},
};
constexpr HostCategoryDescriptor kUrlCategories[] = {
    {"NSURL", kUrlClassMethods, kUrlMethods},
};

}  // namespace

std::optional<GuestAddr> ns_url_require_file_path(Environment& env, GuestAddr url, GuestAddr error_out) {
  if (ns_url_string(env, url).starts_with("file:")) return objc_send_named(env, url, "path");
  if (error_out) env_cpu(env).memory().write_u32(error_out, ns_error_new(env, "NSURLErrorDomain", -1009, kOffline));
  return std::nullopt;
}

std::span<const HostCategoryDescriptor> foundation_url_categories() { return kUrlCategories; }

}  // namespace vh
