// NSString's path methods and percent escapes, as a category on NSString: text work through
// string_path.h; only stringByStandardizingPath uses the guest file system's normaliser, and
// stringByResolvingSymlinksInPath looks at the host file a path maps to.
#include <sys/stat.h>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// The new string is handed to the autorelease pool, so callers return it to the guest without
// owing a release.
GuestAddr new_string(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}

// The operation is a template argument, so each use is a separate plain function whose address can
// go into the method table. The temporary UTF-8 copy lives until the whole expression ends, and op
// must return an owning std::string, not a view into that copy.
template <std::string (*op)(std::string_view)>
GuestAddr path_op(Environment& env, GuestAddr self, GuestAddr) {
  return new_string(env, op(ns_string_to_utf8(env, self)));
}

GuestAddr NSString_stringByAppendingPathComponent(Environment& env, GuestAddr self, GuestAddr, GuestAddr component) {
  return new_string(env, ns_path_append_component(ns_string_to_utf8(env, self), ns_string_to_utf8(env, component)));
}
GuestAddr NSString_stringByAppendingPathExtension(Environment& env, GuestAddr self, GuestAddr, GuestAddr ext) {
  // Kept in a named variable because the stripped view on the next line points into it.
  std::string text = ns_string_to_utf8(env, self);
  // Trailing slashes go first so that the extension lands on the name: "a/b/" with "txt" gives
  // "a/b.txt".
  std::string out(ns_path_strip_trailing_slashes(text));
  out += '.';
  out += ns_string_to_utf8(env, ext);
  return new_string(env, out);
}
// Splits on runs of slashes, and reports a leading and a trailing slash as components of their
// own. "/usr//bin/" gives "/", "usr", "bin", "/".
GuestAddr NSString_pathComponents(Environment& env, GuestAddr self, GuestAddr) {
  std::string text = ns_string_to_utf8(env, self);
  std::vector<std::string> parts;
  if (!text.empty() && text.front() == '/') parts.emplace_back("/");
  for (size_t i = 0; i < text.size();) {
    size_t slash = text.find('/', i);
    if (slash == std::string::npos) slash = text.size();
    // Two slashes in a row give an empty range, which is skipped. After the last piece, i becomes
    // one more than the size and the loop ends.
    if (slash > i) parts.push_back(text.substr(i, slash - i));
    i = slash + 1;
  }
  // The size test keeps a lone "/" from being reported twice, as both the leading and the trailing
  // slash.
  if (text.size() > 1 && text.back() == '/') parts.emplace_back("/");
  std::vector<GuestAddr> ids = ns_autoreleased_strings(env, parts);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
bool NSString_isAbsolutePath(Environment& env, GuestAddr self, GuestAddr) {
  std::string text = ns_string_to_utf8(env, self);
  // Only the first byte is looked at, and a '~' counts as absolute without being expanded.
  return !text.empty() && (text.front() == '/' || text.front() == '~');
}
GuestAddr NSString_stringByStandardizingPath(Environment& env, GuestAddr self, GuestAddr) {
  std::string text = ns_string_to_utf8(env, self);
  // Only paths starting with '/' reach the normaliser. Relative texts, those starting with '~' and
  // the empty text come back with the same content in a new string.
  if (text.empty() || text.front() != '/') return new_string(env, text);
  return new_string(env, fs_normalize_path(env_fs(env), text));
}
GuestAddr NSString_fileSystemRepresentation(Environment& env, GuestAddr self, GuestAddr) {
  // The result is the address of a C buffer made for this string, not a string object, so it does
  // not pass through new_string.
  return ns_string_make_c_buffer(env, self, ns_string_to_utf8(env, self));
}
// The encoding argument is not read: the escapes always stand for the text's UTF-8 bytes.
GuestAddr NSString_addingPercentEscapes(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  return new_string(env, ns_percent_encode(ns_string_to_utf8(env, self)));
}
GuestAddr NSString_replacingPercentEscapes(Environment& env, GuestAddr self, GuestAddr, uint32_t) {
  std::optional<std::string> text = ns_percent_decode(ns_string_to_utf8(env, self));
  // A failed decode gives nil, as for "50%", where no hex digits follow. An empty text decodes
  // successfully and gives an empty string, so the two results stay distinct.
  return text ? new_string(env, *text) : 0;
}

GuestAddr NSString_stringByRemovingPercentEncoding(Environment& env, GuestAddr self, GuestAddr) {
  // Follows the same decoding rules as stringByReplacingPercentEscapesUsingEncoding:, including
  // nil for a malformed escape or a result that is not UTF-8.
  std::optional<std::string> text = ns_percent_decode(ns_string_to_utf8(env, self));
  return text ? ns_string_new_autoreleased(env, *text) : 0;
}
// The answer is the standardised path itself: the guest's own link table applies only inside
// the mapping. A host symbolic link under the app's folders is not followed.
GuestAddr NSString_stringByResolvingSymlinksInPath(Environment& env, GuestAddr self, GuestAddr) {
  // Sent as a message rather than called directly, so the method is looked up on the receiver's
  // own class.
  GuestAddr standardized = objc_send_named(env, self, "stringByStandardizingPath");
  // A path with no host mapping skips the check and is returned as standardised.
  if (std::optional<MappedPath> host = fs_host_path(env_fs(env), ns_string_to_utf8(env, standardized))) {
    struct stat st{};
    // lstat describes the link itself; stat would follow it, and the link test could never be
    // true. When nothing exists at the host path the call fails, and the path is returned as it
    // is.
    if (::lstat(host->host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      env_guest_crash(env, "-[NSString stringByResolvingSymlinksInPath] on the host symbolic link " +
                               ns_string_to_utf8(env, self) + " is not implemented");
    }
  }
  return standardized;
}
GuestAddr NSString_class_pathWithComponents(Environment& env, GuestAddr, GuestAddr, GuestAddr components) {
  std::vector<std::string> texts;
  // The texts are copied into a vector that outlives the call below, which only borrows them as a
  // span.
  for (GuestAddr c : ns_array_to_vec(env, components)) texts.push_back(ns_string_to_utf8(env, c));
  return objc_autorelease(env, ns_string_from_utf8(env, ns_path_from_components(texts)));
}
constexpr HostMethod kStringPathMethodsClassMethods[] = {
    {"pathWithComponents:", host_fn<&NSString_class_pathWithComponents>},
};
// Each key is the selector the guest sends, and its colons match the arguments that follow the
// receiver and selector in the C++ function. The four path_op rows need no wrapper because their
// operations take one text and return one.
constexpr HostMethod kStringPathMethodsInstanceMethods[] = {
    {"stringByAppendingPathComponent:", host_fn<&NSString_stringByAppendingPathComponent>},
    {"stringByAppendingPathExtension:", host_fn<&NSString_stringByAppendingPathExtension>},
    {"stringByDeletingLastPathComponent", host_fn<&path_op<&ns_path_delete_last_component>>},
    {"stringByDeletingPathExtension", host_fn<&path_op<&ns_path_delete_extension>>},
    {"lastPathComponent", host_fn<&path_op<&ns_path_last_component>>},
    {"pathExtension", host_fn<&path_op<&ns_path_extension>>},
    {"pathComponents", host_fn<&NSString_pathComponents>},
    {"isAbsolutePath", host_fn<&NSString_isAbsolutePath>},
    {"stringByStandardizingPath", host_fn<&NSString_stringByStandardizingPath>},
    {"fileSystemRepresentation", host_fn<&NSString_fileSystemRepresentation>},
    {"stringByAddingPercentEscapesUsingEncoding:", host_fn<&NSString_addingPercentEscapes>},
    {"stringByReplacingPercentEscapesUsingEncoding:", host_fn<&NSString_replacingPercentEscapes>},
    {"stringByRemovingPercentEncoding", host_fn<&NSString_stringByRemovingPercentEncoding>},
    {"stringByResolvingSymlinksInPath", host_fn<&NSString_stringByResolvingSymlinksInPath>},
};
// Class methods come before instance methods; both tables have the same element type, so the order
// is what tells them apart.
constexpr HostCategoryDescriptor kStringPathMethodsCategories[] = {
    {"NSString", kStringPathMethodsClassMethods, kStringPathMethodsInstanceMethods},
};

}  // namespace

// The span refers to a table with static storage, so it stays valid after the return.
std::span<const HostCategoryDescriptor> foundation_string_path_categories() { return kStringPathMethodsCategories; }

}  // namespace vh
