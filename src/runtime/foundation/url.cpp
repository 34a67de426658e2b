/*
 * Implements the guest class NSURL on the host: an object carries its whole text as host state,
 * and components are parsed out of that text on request. Constructors either test the text or
 * build it percent-encoded from a file path, then attach it to the object. Methods that change the
 * path ask the receiver by message, edit the answer and build a new URL, leaving the receiver as
 * it was. Resource values come from the file behind a file URL, unless a value set earlier is
 * found in a table kept in the environment.
 */
#include "runtime/foundation/url.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/alloc/heap.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/foundation/string_text.h"
#include "runtime/foundation/timezone_ops.h"
#include "runtime/foundation/url_parse.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

namespace fs = std::filesystem;

// The state lives in the environment and not in the URL objects, so a resource value set through
// one URL is seen through another URL of the same file.
UrlState& url_state(Environment& env) { return env_state<UrlState>(env); }

// An NSURL (whatever class received the constructor) with the text, autoreleased; nil when the
// text fails the validity test.
GuestAddr new_checked(Environment& env, const std::string& text) {
  // The test has to come first, because ns_url_new_autoreleased attaches whatever text it is
  // given.
  return ns_url_text_is_valid(text) ? ns_url_new_autoreleased(env, text) : 0;
}

// The directory rule: with the flag, one '/' is appended to a path that does not end with one.
std::string directory_path(std::string path, bool is_directory) {
  // The slash goes on before the text is made absolute and encoded: "/a" with the flag gives
  // "/a/", "/a/" stays as it is, and an empty path becomes "/".
  if (is_directory && (path.empty() || path.back() != '/')) path.push_back('/');
  return path;
}

GuestAddr NSURL_URLWithString(Environment& env, GuestAddr, GuestAddr, GuestAddr string) {
  return new_checked(env, ns_string_to_utf8(env, string));
}
GuestAddr NSURL_URLWithString_relativeToURL(Environment& env, GuestAddr, GuestAddr, GuestAddr string, GuestAddr base) {
  // The reference is resolved at once and the validity test sees the combined text. The base is
  // not remembered, which is why baseURL can answer nil for every URL.
  return new_checked(env, ns_url_resolve(ns_string_to_utf8(env, string), ns_url_string(env, base)));
}
// The file-path constructors without a directory flag refuse a nil path.
void refuse_nil_path(Environment& env, GuestAddr path, const char* method) {
  // The method name is passed in so that the exception names the selector the guest called; the
  // class and the instance constructor share this check.
  if (!path) objc_raise_exception(env, "NSInvalidArgumentException", std::string(method) + ": nil string parameter");
}

GuestAddr NSURL_fileURLWithPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  refuse_nil_path(env, path, "+[NSURL fileURLWithPath:]");
  return ns_url_from_file_path(env, ns_string_to_utf8(env, path));
}
GuestAddr NSURL_fileURLWithPath_isDirectory(Environment& env, GuestAddr, GuestAddr, GuestAddr path, bool dir) {
  // A nil path is not refused here, unlike in the constructor without the flag.
  return ns_url_from_file_path(env, directory_path(ns_string_to_utf8(env, path), dir));
}

GuestAddr NSURL_initWithString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  std::string text = ns_string_to_utf8(env, string);
  if (!ns_url_text_is_valid(text)) {
    // A failing initializer gives up the object it was handed: the caller replaces its reference
    // with the returned nil and could no longer release it.
    objc_release(env, self);
    return 0;
  }
  // Attaching the state is what turns the allocated object into a usable URL; until then
  // ns_url_string reads it as empty text.
  objc_host_object_insert_nsurl(objc_runtime(env), self, NsUrlState{std::move(text)});
  return self;
}
GuestAddr NSURL_initFileURLWithPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  refuse_nil_path(env, path, "-[NSURL initFileURLWithPath:]");
  objc_host_object_insert_nsurl(objc_runtime(env), self,
                                NsUrlState{ns_url_file_url_text(env, ns_string_to_utf8(env, path))});
  return self;
}
GuestAddr NSURL_initFileURLWithPath_isDirectory(Environment& env, GuestAddr self, GuestAddr, GuestAddr path,
                                                bool dir) {
  // Same steps as the class constructor with the flag, but the text is attached to the object the
  // caller allocated, so a subclass instance keeps its class.
  std::string text = ns_url_file_url_text(env, directory_path(ns_string_to_utf8(env, path), dir));
  objc_host_object_insert_nsurl(objc_runtime(env), self, NsUrlState{std::move(text)});
  return self;
}

// Serves absoluteURL: the stored text was already resolved when the URL was made, so the receiver
// is its own absolute form. It is returned without a retain.
GuestAddr NSURL_self(Environment&, GuestAddr self, GuestAddr) { return self; }
GuestAddr NSURL_nil(Environment&, GuestAddr, GuestAddr) { return 0; }

// The components, each from the receiver's text; nothing is an absent component (nil).
using Component = std::optional<std::string> (*)(std::string_view text);
std::optional<std::string> whole_text(std::string_view t) { return std::string(t); }
// The parsed parts are plain strings, so an empty part and a missing one look the same here and
// both become nil for the guest.
std::optional<std::string> non_empty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}
std::optional<std::string> scheme_of(std::string_view t) { return non_empty(ns_url_parse(t).scheme); }
// The optional comes straight from ns_url_host_name, so that function decides when a host is
// absent, not the non_empty rule used for the scheme, query and fragment.
std::optional<std::string> host_of(std::string_view t) { return ns_url_host_name(ns_url_parse(t).host); }
// A file URL's path is a file's path whole; other URLs end theirs before the last segment's
// parameters.
std::optional<std::string> path_of(std::string_view t) {
  const std::string path = ns_url_parse(t).path;
  return ns_url_path_text(ns_url_text_is_file(t) ? path : ns_url_path_without_parameters(path));
}
std::optional<std::string> query_of(std::string_view t) { return non_empty(ns_url_parse(t).query); }
std::optional<std::string> fragment_of(std::string_view t) { return non_empty(ns_url_parse(t).fragment); }
std::optional<std::string> last_component_of(std::string_view t) {
  return ns_path_last_component(ns_url_parse(t).path);
}

// The one body of every component getter: a new autoreleased string, or nil.
template <Component component>
GuestAddr ns_url_component_method(Environment& env, GuestAddr self, GuestAddr) {
  // The component function is a template argument, so each getter becomes a function of its own
  // with the signature the method table needs. A new getter takes one parsing function and one
  // table row.
  std::optional<std::string> value = component(ns_url_string(env, self));
  return value ? objc_autorelease(env, ns_string_from_utf8(env, *value)) : 0;
}

bool NSURL_isFileURL(Environment& env, GuestAddr self, GuestAddr) {
  return ns_url_text_is_file(ns_url_string(env, self));
}

GuestAddr NSURL_URLByAppendingPathComponent(Environment& env, GuestAddr self, GuestAddr, GuestAddr component) {
  std::string text(ns_path_strip_trailing_slashes(ns_url_string(env, self)));
  text += "/" + ns_url_percent_encode(ns_string_to_utf8(env, component));
  return ns_url_new_autoreleased(env, text);
}

bool NSURL_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) return false;
  // An object without NSURL state yields null here, so comparing with some other class answers
  // false. Two URLs are equal when their texts match byte for byte; differently spelled URLs of
  // one file are not.
  NsUrlState* theirs = objc_host_object_get_nsurl(objc_runtime(env), other);
  return theirs && theirs->text == ns_url_string(env, self);
}
uint32_t NSURL_hash(Environment& env, GuestAddr self, GuestAddr) {
  // Hashes the same text that isEqual: compares, so equal URLs have equal hashes, as sets and
  // dictionaries require. Change the two together.
  return ns_string_hash(ns_url_string(env, self));
}
GuestAddr NSURL_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // The text is set by the initializers and not edited by the other methods here, so a copy can
  // share the object. The retain gives the caller the reference it expects from a copy.
  return objc_retain(env, self);
}

// The normalised guest path of a file URL whose item exists, with its directory test; nothing
// when the receiver is no file URL (absent) and an empty path when the item does not exist.
struct FileItem {
  // Normalised guest path, also the first half of the key for stored resource values. It is filled
  // in even when the item does not exist.
  std::string path;
  bool exists = false;
  bool is_dir = false;
  // The host file behind the guest path; absent when the guest path maps to none, which a
  // directory may do and still exist.
  std::optional<fs::path> host;
};
std::optional<FileItem> file_item(Environment& env, GuestAddr url) {
  std::optional<std::string> path = ns_url_file_path(env, url);
  if (!path) return std::nullopt;
  GuestFileSystem& gfs = env_fs(env);
  FileItem item;
  // Normalising before any lookup makes different spellings of one path share the same stored
  // values.
  item.path = fs_normalize_path(gfs, *path);
  item.is_dir = fs_is_dir(gfs, item.path);
  if (std::optional<MappedPath> mapped = fs_host_path(gfs, item.path)) item.host = mapped->host;
  std::error_code ec;
  // A guest directory exists even without a host path. For the rest the host decides: status
  // follows symbolic links, so a dangling link counts as missing, and the error code form reports
  // failures without throwing.
  item.exists = item.is_dir || (item.host && fs::exists(fs::status(*item.host, ec)));
  return item;
}

// Computes a value from the file itself, for keys with nothing stored. Nil means the key is
// unknown or has no value for this item; the caller still reports success then.
GuestAddr resource_value(Environment& env, const FileItem& item, std::string_view key) {
  if (key == "NSURLNameKey") {
    const size_t slash = item.path.rfind('/');
    // For "/a/b.txt" the last slash is at 2, so the name starts at 3: "b.txt". Without a slash,
    // npos + 1 wraps to 0 and the whole path is the name.
    return objc_autorelease(env, ns_string_from_utf8(env, item.path.substr(slash + 1)));
  }
  if (key == "NSURLFileSizeKey") {
    std::error_code ec;
    // Directories, items without a host file and special files have no size. A failure between
    // this test and the size query also ends as nil, through the error code.
    if (item.is_dir || !item.host || !fs::is_regular_file(*item.host, ec)) return 0;
    const uintmax_t size = fs::file_size(*item.host, ec);
    return ec ? 0 : ns_number_new_autoreleased(env, NumberValue::of_uint(size));
  }
  if (key == "NSURLIsDirectoryKey") return ns_number_new_autoreleased(env, NumberValue::of_bool(item.is_dir));
  if (key == "NSURLIsRegularFileKey") return ns_number_new_autoreleased(env, NumberValue::of_bool(!item.is_dir));
  if (key == "NSURLIsExcludedFromBackupKey") return ns_number_new_autoreleased(env, NumberValue::of_bool(false));
  if (key == "NSURLContentModificationDateKey" || key == "NSURLCreationDateKey") {
    // The creation time where the host's file system keeps one, else the last modification.
    struct statx sx {};
    if (!item.host || ::statx(AT_FDCWD, item.host->c_str(), 0, STATX_MTIME | STATX_BTIME, &sx) != 0) return 0;
    // The returned mask tells whether the file system supplied a creation time; the request alone
    // does not guarantee one.
    statx_timestamp t = key == "NSURLCreationDateKey" && (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    double unix_seconds = double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    // Times before 1970 are raised to the epoch, then moved to the 2001 reference: Unix time
    // 1000000000 becomes 21692800.
    return objc_autorelease(env, ns_date_new(env, std::max(unix_seconds, 0.0) - double(kReferenceDateUnixSeconds)));
  }
  return 0;
}

bool NSURL_getResourceValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr value_out, GuestAddr key,
                            GuestAddr error_out) {
  std::optional<FileItem> item = file_item(env, self);
  if (!item) {
    // A URL that is no file URL has no resource values, which counts as success with nil and not
    // as an error.
    if (value_out) env_memory(env).write_u32(value_out, 0);
    return true;
  }
  if (!item->exists) {
    if (error_out)
      env_memory(env).write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", 260,
                                                    "The file couldn't be opened because there is no such file."));
    return false;
  }
  const std::string key_text = ns_string_to_utf8(env, key);
  const auto& store = url_state(env).resource_values;
  auto stored = store.find({item->path, key_text});
  // A stored value wins over the file's own attribute. The test is for the entry and not for its
  // value, so a stored nil also hides the computed one.
  const GuestAddr value = stored != store.end() ? stored->second : resource_value(env, *item, key_text);
  if (value_out) env_memory(env).write_u32(value_out, value);
  return true;
}

bool NSURL_setResourceValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr value, GuestAddr key,
                            GuestAddr error_out) {
  std::optional<FileItem> item = file_item(env, self);
  // Stricter than the getter: here a URL that is no file URL fails in the same way as a missing
  // file.
  if (!item || !item->exists) {
    if (error_out) env_memory(env).write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", 4, "The file doesn't exist."));
    return false;
  }
  // The table owns a reference to each value. Retaining the new one before releasing the old keeps
  // the object alive when the same value is set twice.
  objc_retain(env, value);
  GuestAddr& slot = url_state(env).resource_values[{item->path, ns_string_to_utf8(env, key)}];
  // The slot is updated before the release, since a release can run guest code that comes back to
  // this table. A slot just created holds 0, so the old value is then nil.
  const GuestAddr old = std::exchange(slot, value);
  objc_release(env, old);
  return true;
}

// ---- building, path components and the pieces of the text ----

constexpr std::string_view kOffline = "The Internet connection appears to be offline.";

GuestAddr send_url_class(Environment& env, std::string_view selector, std::initializer_list<uint32_t> args) {
  // The span points into the initializer list, which lives until the call ends; the callee's
  // arguments must not be kept beyond that.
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
  // A BOOL answer occupies the low byte of the returned word, hence the mask before the test.
  if (objc_send_named(env, self, "isFileURL") & 0xff) {
    // The trailing slash becomes the directory flag: "/a/b/" passes 1, and the constructor then
    // keeps the URL a directory URL.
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
    // The first piece is taken as it is, so a leading "/" component stays the root; the later
    // pieces are joined to it. An empty array leaves an empty path.
    path = first ? piece : ns_path_join(path, piece);
    first = false;
  }
  return send_url_class(env, "fileURLWithPath:", {ns_string_new_autoreleased(env, path)});
}
GuestAddr NSURL_URLByAppendingPathComponent_isDirectory(Environment& env, GuestAddr self, GuestAddr,
                                                        GuestAddr component, bool directory) {
  // The plain append is sent as a message, so an overriding class takes part; this method adds
  // just the final slash, and skips it when the text already ends with one.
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
  // Starts from path_answer and not the plain path getter, so the helper that drops the last
  // component sees whether the path named a directory.
  return ns_url_with_new_path(env, self, ns_url_path_without_last_component(path_answer(env, self)));
}
GuestAddr NSURL_URLByStandardizingPath(Environment& env, GuestAddr self, GuestAddr) {
  return ns_url_with_new_path(env, self, ns_url_standardized_path(path_answer(env, self)));
}
// The path's pieces, extension and forms with an extension added or dropped, as NSString's path
// methods read the URL's path.
// Each key's value as getResourceValue:forKey:error: reads it (a key without one is left out);
// nil, with its error, when the resource cannot be read.
GuestAddr NSURL_resourceValuesForKeys(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr keys,
                                      GuestAddr error_out) {
  // The getter writes through a guest address, so a four-byte guest cell receives each value in
  // turn. It is freed below on success and on failure alike.
  GuestAddr cell = env_heap(env).alloc(4);
  std::vector<NsPair> pairs;
  bool ok = true;
  for (GuestAddr key : ns_array_to_vec(env, keys)) {
    env_memory(env).write_u32(cell, 0);
    // One failing key drops the whole result, and the getter has already written the error. For a
    // URL that is no file URL each key succeeds with nil, so the result is an empty dictionary.
    if (!NSURL_getResourceValue(env, self, cmd, cell, key, error_out)) {
      ok = false;
      break;
    }
    if (GuestAddr value = env_memory(env).read_u32(cell)) pairs.push_back({key, value});
  }
  env_heap(env).free(cell);
  if (!ok) return 0;
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}
// Each entry set as setResourceValue:forKey:error: sets it, stopping at the first that fails.
bool NSURL_setResourceValues(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr values, GuestAddr error_out) {
  // Values set before the failing entry stay set. An empty dictionary succeeds without the file
  // being looked at.
  for (auto [key, value] : ns_dictionary_keys(env, values))
    if (!NSURL_setResourceValue(env, self, cmd, value, key, error_out)) return false;
  return true;
}
GuestAddr NSURL_pathComponents(Environment& env, GuestAddr self, GuestAddr) {
  const std::string path = text_answer(env, self, "path");
  // An empty path gives nil instead of an empty array. The splitting itself is left to the guest
  // string's own method.
  if (path.empty()) return 0;
  return objc_send_named(env, ns_string_new_autoreleased(env, path), "pathComponents");
}
GuestAddr NSURL_pathExtension(Environment& env, GuestAddr self, GuestAddr) {
  const std::string path = text_answer(env, self, "path");
  return objc_send_named(env, ns_string_new_autoreleased(env, path), "pathExtension");
}
GuestAddr path_with(Environment& env, GuestAddr self, std::string_view selector, std::initializer_list<uint32_t> args) {
  std::string path = path_answer(env, self);
  // The final slash is taken off so that the string method works on the last name, then put back:
  // "/a/b/" with "txt" goes through "/a/b" and "/a/b.txt" to "/a/b.txt/". The length test keeps a
  // lone "/" from becoming empty.
  const bool directory = path.size() > 1 && path.back() == '/';
  if (directory) path.pop_back();
  GuestAddr changed = objc_send_named(env, ns_string_new_autoreleased(env, path), selector, args);
  std::string text = ns_string_to_utf8(env, changed);
  if (directory) text += '/';
  return ns_url_with_new_path(env, self, text);
}
GuestAddr NSURL_URLByAppendingPathExtension(Environment& env, GuestAddr self, GuestAddr, GuestAddr extension) {
  return path_with(env, self, "stringByAppendingPathExtension:", {extension});
}
GuestAddr NSURL_URLByDeletingPathExtension(Environment& env, GuestAddr self, GuestAddr) {
  return path_with(env, self, "stringByDeletingPathExtension", {});
}
// A file URL's path with its symbolic links resolved; other URLs answer themselves.
GuestAddr NSURL_URLByResolvingSymlinksInPath(Environment& env, GuestAddr self, GuestAddr) {
  if (!(objc_send_named(env, self, "isFileURL") & 0xff)) return self;
  return path_with(env, self, "stringByResolvingSymlinksInPath", {});
}
GuestAddr NSURL_standardizedURL(Environment& env, GuestAddr self, GuestAddr) {
  // Does the same as URLByStandardizingPath, so the two must stay in step.
  return ns_url_with_new_path(env, self, ns_url_standardized_path(path_answer(env, self)));
}
// File URLs here are path-based: the path URL is the URL itself, and none is a reference URL.
GuestAddr NSURL_filePathURL(Environment& env, GuestAddr self, GuestAddr) {
  return (objc_send_named(env, self, "isFileURL") & 0xff) ? self : 0;
}
bool NSURL_isFileReferenceURL(Environment&, GuestAddr, GuestAddr) { return false; }
GuestAddr NSURL_initWithString_relativeToURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr string,
                                             GuestAddr base) {
  // A nil base reads as empty text, which is how initWithCoder: uses this function. The resolved
  // text is then treated as in initWithString:, including the release on failure.
  std::string text = ns_url_resolve(ns_string_to_utf8(env, string), ns_url_string(env, base));
  if (!ns_url_text_is_valid(text)) {
    objc_release(env, self);
    return 0;
  }
  objc_host_object_insert_nsurl(objc_runtime(env), self, NsUrlState{std::move(text)});
  return self;
}
// Keyed coding: the URL's text under NS.relative (with no base, as every URL here is absolute).
void NSURL_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  objc_send_named(env, coder, "encodeObject:forKey:",
                  {ns_string_new_autoreleased(env, ns_url_string(env, self)), ns_string_intern(env, "NS.relative")});
}
GuestAddr NSURL_initWithCoder(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr coder) {
  // Must use the same key as encodeWithCoder:. Decoded text passes the validity test again, so an
  // archive with unusable text gives nil.
  GuestAddr text = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NS.relative")});
  return NSURL_initWithString_relativeToURL(env, self, cmd, text, 0);
}
GuestAddr NSURL_port(Environment& env, GuestAddr self, GuestAddr) {
  // Works on the text the object answers to absoluteString, not on its state, so a subclass that
  // overrides that getter is respected. The getters below do the same.
  std::optional<int64_t> port = ns_url_text_port(text_answer(env, self, "absoluteString"));
  return port ? ns_number_new_autoreleased(env, NumberValue::of_int(*port)) : 0;
}
GuestAddr NSURL_user(Environment& env, GuestAddr self, GuestAddr) {
  // The flag picks the half of the user info: false for the user, true for the password. An absent
  // half is nil.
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
    // Reachability is answered for file URLs; other URLs stop with a guest crash that names the
    // URL, instead of a made-up answer.
    env_guest_crash(env, "-[NSURL checkResourceIsReachableAndReturnError:] for the non-file URL " +
                             text_answer(env, self, "absoluteString") + " is not implemented");
  }
  GuestAddr manager = objc_send_class_message(env, "NSFileManager", "defaultManager", {}).first;
  // The file manager is asked by message, with the path getter's answer as its argument. The BOOL
  // is again the low byte of the result.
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
  // The path follows the host directly in the text, so without a leading slash it would run into
  // the host name: "h" and "a" would read as "ha".
  if (p.empty() || p[0] != '/') {
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "-[NSURL initWithScheme:host:path:]: path " + p + " should be absolute");
  }
  const std::string text = ns_string_to_utf8(env, scheme) + "://" + ns_string_to_utf8(env, host) + p;
  // Ends in initWithString:, so the combined text is tested there and a rejected one releases the
  // receiver and gives nil.
  return objc_send_named(env, self, "initWithString:", {objc_autorelease(env, ns_string_from_utf8(env, text))});
}

// Selectors and the functions that answer them; the colons in a selector must match the guest
// arguments its function takes after the receiver and the selector.
constexpr HostMethod kUrlClassMethods[] = {
    {"URLWithString:", host_fn<&NSURL_URLWithString>},
    {"URLWithString:relativeToURL:", host_fn<&NSURL_URLWithString_relativeToURL>},
    {"fileURLWithPath:", host_fn<&NSURL_fileURLWithPath>},
    {"fileURLWithPath:isDirectory:", host_fn<&NSURL_fileURLWithPath_isDirectory>},
    {"fileURLWithPathComponents:", host_fn<&NSURL_class_fileURLWithPathComponents>},
};
// absoluteString, relativeString and description share one getter because no URL here keeps a
// base, and path and relativePath share another for the same reason. The entries marked leaf name
// functions that create no guest object and send no message.
constexpr HostMethod kUrlInstanceMethods[] = {
    {"initWithString:", host_fn<&NSURL_initWithString>},
    {"initFileURLWithPath:", host_fn<&NSURL_initFileURLWithPath>},
    {"initFileURLWithPath:isDirectory:", host_fn<&NSURL_initFileURLWithPath_isDirectory>},
    {"absoluteURL", host_fn<&NSURL_self>, HostCallKind::leaf},
    {"baseURL", host_fn<&NSURL_nil>, HostCallKind::leaf},
    {"absoluteString", host_fn<&ns_url_component_method<&whole_text>>},
    {"relativeString", host_fn<&ns_url_component_method<&whole_text>>},
    {"description", host_fn<&ns_url_component_method<&whole_text>>},
    {"scheme", host_fn<&ns_url_component_method<&scheme_of>>},
    {"host", host_fn<&ns_url_component_method<&host_of>>},
    {"path", host_fn<&ns_url_component_method<&path_of>>},
    {"relativePath", host_fn<&ns_url_component_method<&path_of>>},
    {"query", host_fn<&ns_url_component_method<&query_of>>},
    {"fragment", host_fn<&ns_url_component_method<&fragment_of>>},
    {"lastPathComponent", host_fn<&ns_url_component_method<&last_component_of>>},
    {"isFileURL", host_fn<&NSURL_isFileURL>, HostCallKind::leaf},
    {"URLByAppendingPathComponent:", host_fn<&NSURL_URLByAppendingPathComponent>},
    {"isEqual:", host_fn<&NSURL_isEqual>, HostCallKind::leaf},
    {"hash", host_fn<&NSURL_hash>, HostCallKind::leaf},
    {"copyWithZone:", host_fn<&NSURL_copyWithZone>},
    {"getResourceValue:forKey:error:", host_fn<&NSURL_getResourceValue>},
    {"setResourceValue:forKey:error:", host_fn<&NSURL_setResourceValue>},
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
    {"pathComponents", host_fn<&NSURL_pathComponents>},
    {"resourceValuesForKeys:error:", host_fn<&NSURL_resourceValuesForKeys>},
    {"setResourceValues:error:", host_fn<&NSURL_setResourceValues>},
    {"pathExtension", host_fn<&NSURL_pathExtension>},
    {"URLByAppendingPathExtension:", host_fn<&NSURL_URLByAppendingPathExtension>},
    {"URLByDeletingPathExtension", host_fn<&NSURL_URLByDeletingPathExtension>},
    {"URLByResolvingSymlinksInPath", host_fn<&NSURL_URLByResolvingSymlinksInPath>},
    {"standardizedURL", host_fn<&NSURL_standardizedURL>},
    {"filePathURL", host_fn<&NSURL_filePathURL>},
    {"isFileReferenceURL", host_fn<&NSURL_isFileReferenceURL>},
    {"initWithString:relativeToURL:", host_fn<&NSURL_initWithString_relativeToURL>},
    {"encodeWithCoder:", host_fn<&NSURL_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSURL_initWithCoder>},
};
// Static storage matters here: foundation_url_classes hands out a span over this table, not a
// copy.
constexpr HostClassDescriptor kUrlClasses[] = {
    {"NSURL", kUrlClassMethods, kUrlInstanceMethods, "NSObject"},
};

}  // namespace

// Nil and objects without NSURL state read as empty text, which lets callers pass an optional base
// directly. The result is a copy, so it stays good if the object goes away.
std::string ns_url_string(Environment& env, GuestAddr obj) {
  NsUrlState* s = obj ? objc_host_object_get_nsurl(objc_runtime(env), obj) : nullptr;
  return s ? s->text : std::string();
}

// No validity test is made here: the caller must have tested the text or built it encoded. The
// result is autoreleased, so a caller that keeps it must retain it.
GuestAddr ns_url_new_autoreleased(Environment& env, std::string_view text) {
  GuestAddr url = objc_alloc_instance(env, objc_class_by_name(env, "NSURL"));
  objc_host_object_insert_nsurl(objc_runtime(env), url, NsUrlState{std::string(text)});
  return objc_autorelease(env, url);
}

std::string ns_url_file_url_text(Environment& env, std::string_view path) {
  std::string absolute = path.empty() || path.front() == '/' ? std::string(path)
                                                             : ns_path_join(env_fs(env).current_dir, path);
  return "file://localhost" + ns_url_percent_encode(absolute);
}

GuestAddr ns_url_from_file_path(Environment& env, std::string_view path) {
  return ns_url_new_autoreleased(env, ns_url_file_url_text(env, path));
}

std::optional<std::string> ns_url_file_path(Environment& env, GuestAddr obj) {
  const std::string text = ns_url_string(env, obj);
  if (!ns_url_text_is_file(text)) return std::nullopt;
  // Undoes the percent-encoding of the file constructors, so callers get a path fit for file
  // lookups and not URL text.
  return ns_percent_decode(ns_url_parse(text).path);
}

std::optional<GuestAddr> ns_url_require_file_path(Environment& env, GuestAddr url, GuestAddr error_out) {
  // A filled result can still hold a nil path, if that is what the URL answers; an empty result
  // means the URL is no file URL, and then the error has been written if the caller gave a place
  // for it.
  if (ns_url_string(env, url).starts_with("file:")) return objc_send_named(env, url, "path");
  if (error_out) env_cpu(env).memory().write_u32(error_out, ns_error_new(env, "NSURLErrorDomain", -1009, kOffline));
  return std::nullopt;
}

std::span<const HostClassDescriptor> foundation_url_classes() { return kUrlClasses; }

}  // namespace vh
