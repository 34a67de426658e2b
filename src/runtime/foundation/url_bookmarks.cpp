// NSURL's bookmarks and file reference URLs. File URLs here are path URLs: a file's reference URL
// is its path URL, and bookmark data records the file's path (with the resource values asked for
// when it was made) as a binary property list {"NSURLBookmarkPath": path,
// "NSURLBookmarkResourceValues": {...}}. Resolving it finds the file at that path again; a file
// moved or removed since resolves to nothing (NSFileNoSuchFileError), never to a stale copy.
#include <filesystem>
#include <system_error>

#include "common/plist.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/plist_bridge.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/url.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

constexpr std::string_view kBookmarkPathKey = "NSURLBookmarkPath";
constexpr std::string_view kBookmarkValuesKey = "NSURLBookmarkResourceValues";
constexpr int32_t kNoSuchFile = 4;              // NSFileNoSuchFileError
constexpr int32_t kReadNoSuchFile = 260;        // NSFileReadNoSuchFileError
constexpr int32_t kReadCorruptFile = 259;       // NSFileReadCorruptFileError
constexpr int32_t kReadUnsupportedScheme = 262;  // NSFileReadUnsupportedSchemeError

void put_error(Environment& env, GuestAddr error_out, int32_t code, std::string_view text) {
  if (error_out) env_memory(env).write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", code, text));
}

// Whether a file or folder is at the guest path.
bool bookmark_target_exists(Environment& env, std::string_view path) {
  std::optional<MappedPath> host = fs_host_path(env.fs, path);
  std::error_code ec;
  return host && std::filesystem::exists(host->host, ec);
}

// The path a bookmark records and its resource values, or nothing for bytes that are no bookmark.
struct Bookmark {
  std::string path;
  PlistValue values;
};
std::optional<Bookmark> read_bookmark(Environment& env, GuestAddr data) {
  if (!data || !objc_is_kind_of_class_named(env, data, "NSData")) return std::nullopt;
  PlistResult plist = plist_parse(std::span<const uint8_t>(ns_data_bytes(env, data)));
  const PlistDict* dict = plist.ok() ? plist.value.as_dict() : nullptr;
  const PlistValue* path = dict ? dict->find(kBookmarkPathKey) : nullptr;
  if (!path || !path->as_string() || path->as_string()->empty() || path->as_string()->front() != '/')
    return std::nullopt;
  const PlistValue* values = dict->find(kBookmarkValuesKey);
  return Bookmark{*path->as_string(), values && values->as_dict() ? *values : PlistValue(PlistDict{})};
}

GuestAddr NSURL_fileReferenceURL(Environment& env, GuestAddr self, GuestAddr) {
  std::optional<std::string> path = ns_url_file_path(env, self);
  if (!path || !bookmark_target_exists(env, *path)) return 0;
  return ns_url_from_file_path(env, *path);
}

GuestAddr NSURL_bookmarkData(Environment& env, GuestAddr self, GuestAddr, uint32_t, GuestAddr keys, GuestAddr,
                             GuestAddr error_out) {
  std::optional<std::string> path = ns_url_file_path(env, self);
  if (!path) {
    put_error(env, error_out, kReadUnsupportedScheme, "The file couldn’t be opened because the specified URL type isn’t supported.");
    return 0;
  }
  if (!bookmark_target_exists(env, *path)) {
    put_error(env, error_out, kReadNoSuchFile, "The file couldn’t be opened because there is no such file.");
    return 0;
  }
  PlistDict dict;
  dict.set(std::string(kBookmarkPathKey), PlistValue(*path));
  if (keys) {
    GuestAddr values = objc_send_named(env, self, "resourceValuesForKeys:error:", {keys, 0});
    std::optional<PlistValue> tree = values ? ns_object_to_plist_value(env, values) : std::nullopt;
    if (tree && tree->as_dict()) dict.set(std::string(kBookmarkValuesKey), std::move(*tree));
  }
  PlistWriteResult bytes = plist_write_binary(PlistValue(std::move(dict)));
  if (!bytes.ok()) {
    put_error(env, error_out, kReadCorruptFile, "The bookmark data couldn’t be made.");
    return 0;
  }
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), bytes.bytes));
}

// The file the bookmark names as a path URL; *stale is always NO, since a path names the file
// only while it is there.
GuestAddr resolve(Environment& env, GuestAddr data, GuestAddr stale_out, GuestAddr error_out) {
  std::optional<Bookmark> b = read_bookmark(env, data);
  if (!b) {
    put_error(env, error_out, kReadCorruptFile, "The file couldn’t be opened because it isn’t in the correct format.");
    return 0;
  }
  if (!bookmark_target_exists(env, b->path)) {
    put_error(env, error_out, kNoSuchFile, "The file doesn’t exist.");
    return 0;
  }
  if (stale_out) env_memory(env).write_u8(stale_out, 0);
  return ns_url_from_file_path(env, b->path);
}
GuestAddr NSURL_class_URLByResolvingBookmarkData(Environment& env, GuestAddr, GuestAddr, GuestAddr data, uint32_t,
                                                 GuestAddr, GuestAddr stale_out, GuestAddr error_out) {
  return resolve(env, data, stale_out, error_out);
}
GuestAddr NSURL_initByResolvingBookmarkData(Environment& env, GuestAddr self, GuestAddr, GuestAddr data, uint32_t,
                                            GuestAddr, GuestAddr stale_out, GuestAddr error_out) {
  GuestAddr url = resolve(env, data, stale_out, error_out);
  objc_release(env, self);
  return url ? objc_retain(env, url) : 0;
}
// The resource values recorded when the bookmark was made, of the keys asked for.
GuestAddr NSURL_class_resourceValuesForKeys_fromBookmarkData(Environment& env, GuestAddr, GuestAddr, GuestAddr keys,
                                                             GuestAddr data) {
  std::optional<Bookmark> b = read_bookmark(env, data);
  if (!b) return 0;
  GuestAddr all = objc_autorelease(env, ns_object_from_plist_value(env, b->values, false));
  if (!keys) return all;
  GuestAddr out = objc_send_class_message(env, "NSMutableDictionary", "dictionary", {}).first;
  const uint32_t n = objc_send_named(env, keys, "count");
  for (uint32_t i = 0; i < n; ++i) {
    GuestAddr key = objc_send_named(env, keys, "objectAtIndex:", {i});
    GuestAddr value = objc_send_named(env, all, "objectForKey:", {key});
    if (value) objc_send_named(env, out, "setObject:forKey:", {value, key});
  }
  return out;
}
// The bookmark data a bookmark file written by +writeBookmarkData:toURL:options:error: holds.
GuestAddr NSURL_class_bookmarkDataWithContentsOfURL(Environment& env, GuestAddr, GuestAddr, GuestAddr url,
                                                    GuestAddr error_out) {
  std::optional<std::string> path = ns_url_file_path(env, url);
  std::optional<MappedPath> host = path ? fs_host_path(env.fs, *path) : std::nullopt;
  std::optional<std::vector<uint8_t>> bytes = host ? env_read_guest_file(env, host->host) : std::nullopt;
  if (!bytes) {
    put_error(env, error_out, kReadNoSuchFile, "The file couldn’t be opened because there is no such file.");
    return 0;
  }
  GuestAddr data = objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), *bytes));
  if (!read_bookmark(env, data)) {
    put_error(env, error_out, kReadCorruptFile, "The file couldn’t be opened because it isn’t in the correct format.");
    return 0;
  }
  return data;
}

// Writes the bookmark data to the file (through NSData, so the file's place is checked as any
// write's); NO for data that is no bookmark.
bool NSURL_class_writeBookmarkData(Environment& env, GuestAddr, GuestAddr, GuestAddr data, GuestAddr url, uint32_t,
                                   GuestAddr error_out) {
  if (!read_bookmark(env, data)) {
    put_error(env, error_out, kReadCorruptFile, "The file couldn’t be opened because it isn’t in the correct format.");
    return false;
  }
  return objc_send_named(env, data, "writeToURL:options:error:", {url, 1, error_out}) & 0xFF;
}

constexpr HostMethod kBookmarkClassMethods[] = {
    {"writeBookmarkData:toURL:options:error:", host_fn<&NSURL_class_writeBookmarkData>},
    {"URLByResolvingBookmarkData:options:relativeToURL:bookmarkDataIsStale:error:",
     host_fn<&NSURL_class_URLByResolvingBookmarkData>},
    {"resourceValuesForKeys:fromBookmarkData:", host_fn<&NSURL_class_resourceValuesForKeys_fromBookmarkData>},
    {"bookmarkDataWithContentsOfURL:error:", host_fn<&NSURL_class_bookmarkDataWithContentsOfURL>},
};
constexpr HostMethod kBookmarkInstanceMethods[] = {
    {"fileReferenceURL", host_fn<&NSURL_fileReferenceURL>},
    {"bookmarkDataWithOptions:includingResourceValuesForKeys:relativeToURL:error:", host_fn<&NSURL_bookmarkData>},
    {"initByResolvingBookmarkData:options:relativeToURL:bookmarkDataIsStale:error:",
     host_fn<&NSURL_initByResolvingBookmarkData>},
};
constexpr HostCategoryDescriptor kBookmarkCategories[] = {
    {"NSURL", kBookmarkClassMethods, kBookmarkInstanceMethods},
};

}  // namespace

std::span<const HostCategoryDescriptor> foundation_url_bookmark_categories() { return kBookmarkCategories; }

}  // namespace vh
