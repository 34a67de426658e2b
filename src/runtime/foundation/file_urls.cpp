/*
 * Implements the URL-taking methods of NSFileManager, NSData, NSArray and NSDictionary by reducing
 * a file URL to its path and handing that to the path method or file operation that does the work.
 * Methods reach the path in one of two ways: a strict one that raises on nil and stops the
 * emulation on another scheme, and a quiet one that yields nothing, so the caller can answer nil
 * or NO. Attribute changes, item replacement and the iCloud answers are worked out here. The
 * tables at the end bind selectors to these functions and are exported as categories.
 */
#include "runtime/foundation/file_urls.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/fileman.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/foundation/url.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

constexpr std::string_view kCocoaDomain = "NSCocoaErrorDomain";
// Seconds from the start of 1970 to the start of 2001, 11323 days of 86400: added to an NSDate
// reference time it gives Unix time.
constexpr double kUnixToReference = 978307200.0;

bool send_bool(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args) {
  // An Objective-C BOOL fills one byte, so only the low byte of the returned word counts; a word
  // such as 0x100 means NO.
  return (objc_send_named(env, obj, selector, args) & 0xff) != 0;
}
void store_error(Environment& env, GuestAddr error_out, std::string_view domain, int32_t code, std::string_view text) {
  // A null error pointer is legal in Cocoa and means that the app does not want the details, so no
  // error object is made.
  if (error_out) env_cpu(env).memory().write_u32(error_out, ns_error_new(env, domain, code, text));
}

// [url path] of a file URL; a nil URL raises and a URL of another scheme stops the emulation.
GuestAddr ns_url_file_path_or_fail(Environment& env, GuestAddr url, std::string_view selector) {
  if (!url) objc_raise_exception(env, "NSInvalidArgumentException", std::string(selector) + ": nil URL");
  if (!send_bool(env, url, "isFileURL", {})) {
    env_guest_crash(env, std::string(selector) + " with the non-file URL " +
                             ns_string_to_utf8(env, objc_send_named(env, url, "absoluteString")) + " is not implemented");
  }
  return objc_send_named(env, url, "path");
}
// Where a file URL's path lies on the host; nothing for nil, other schemes and unmapped paths.
std::optional<MappedPath> ns_url_host_path(Environment& env, GuestAddr url) {
  if (!url || !send_bool(env, url, "isFileURL", {})) return std::nullopt;
  return fs_host_path(env_fs(env), ns_string_to_utf8(env, objc_send_named(env, url, "path")));
}
GuestAddr file_url_below(Environment& env, GuestAddr path, GuestAddr name) {
  GuestAddr joined = objc_send_named(env, path, "stringByAppendingPathComponent:", {name});
  return objc_send_class_message(env, "NSURL", "fileURLWithPath:", std::initializer_list<uint32_t>{joined}).first;
}

// ---- NSFileManager ----

// The two-URL operations: both must be file URLs, whose paths the operation takes.
bool perform_on_url_pair(Environment& env, GuestAddr self, NsFileOp op, std::string_view sel, GuestAddr from,
                         GuestAddr to, GuestAddr error_out) {
  // Both URLs are turned into paths before the operation starts, so a bad second URL raises while
  // the files are still untouched.
  GuestAddr a = ns_url_file_path_or_fail(env, from, sel);
  GuestAddr b = ns_url_file_path_or_fail(env, to, sel);
  // The paths do the work; the URLs go along so that the delegate can be asked in the URL form of
  // its methods.
  return ns_file_manager_perform(env, self, op, {a, b, from, to}, error_out);
}
bool NSFileManager_copyItemAtURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr from, GuestAddr to,
                                 GuestAddr error_out) {
  return perform_on_url_pair(env, self, NsFileOp::copy, "copyItemAtURL:toURL:error:", from, to, error_out);
}
bool NSFileManager_moveItemAtURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr from, GuestAddr to,
                                 GuestAddr error_out) {
  return perform_on_url_pair(env, self, NsFileOp::move, "moveItemAtURL:toURL:error:", from, to, error_out);
}
bool NSFileManager_linkItemAtURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr from, GuestAddr to,
                                 GuestAddr error_out) {
  return perform_on_url_pair(env, self, NsFileOp::link, "linkItemAtURL:toURL:error:", from, to, error_out);
}
bool NSFileManager_removeItemAtURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, GuestAddr error_out) {
  GuestAddr path = ns_url_file_path_or_fail(env, url, "removeItemAtURL:error:");
  // The zeros mark a one-item operation: the delegate's selector then gets no second item part and
  // its call no second argument.
  return ns_file_manager_perform(env, self, NsFileOp::remove, {path, 0, url, 0}, error_out);
}
bool NSFileManager_createDirectoryAtURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, uint32_t intermediate,
                                        GuestAddr attributes, GuestAddr error_out) {
  GuestAddr path = ns_url_file_path_or_fail(env, url, "createDirectoryAtURL:withIntermediateDirectories:attributes:error:");
  // Sent as a message, so an app's override of the path method runs too. The BOOL is masked
  // because only its low byte is defined when it arrives in a 32-bit argument.
  return send_bool(env, self, "createDirectoryAtPath:withIntermediateDirectories:attributes:error:",
                   {path, intermediate & 0xff, attributes, error_out});
}
GuestAddr NSFileManager_contentsOfDirectoryAtURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, GuestAddr,
                                                 uint32_t options, GuestAddr error_out) {
  GuestAddr path = ns_url_file_path_or_fail(env, url, "contentsOfDirectoryAtURL:includingPropertiesForKeys:options:error:");
  GuestAddr names = objc_send_named(env, self, "contentsOfDirectoryAtPath:error:", {path, error_out});
  if (!names) return 0;
  std::vector<GuestAddr> urls;
  for (GuestAddr name : ns_array_to_vec(env, names)) {
    // Bit value 4 is NSDirectoryEnumerationSkipsHiddenFiles; hidden means that the name starts
    // with a dot.
    if ((options & 4) && ns_string_to_utf8(env, name).starts_with('.')) continue;
    urls.push_back(file_url_below(env, path, name));
  }
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), urls));
}
// Tests the first character of each path component. For "a/.b/c" the index goes from 0 to 2, where
// the dot answers true; "a.b/c" is tested at 0 and 4 and answers false.
bool has_hidden_component(std::string_view subpath) {
  size_t i = 0;
  while (i <= subpath.size()) {
    // A trailing slash leaves the index equal to the size, which this bound keeps from being read.
    if (i < subpath.size() && subpath[i] == '.') return true;
    size_t slash = subpath.find('/', i);
    if (slash == std::string_view::npos) break;
    i = slash + 1;
  }
  return false;
}
// The whole tree is read at the call and then filtered, so the enumerator walks a fixed list and
// later changes on disk do not show in it. A folder that cannot be listed gives an enumerator
// without entries, not nil. The property keys and the error handler are not used.
GuestAddr NSFileManager_enumeratorAtURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, GuestAddr,
                                        uint32_t options, GuestAddr) {
  GuestAddr path = ns_url_file_path_or_fail(env, url, "enumeratorAtURL:includingPropertiesForKeys:options:errorHandler:");
  std::vector<GuestAddr> urls;
  if (GuestAddr subpaths = objc_send_named(env, self, "subpathsAtPath:", {path})) {
    for (GuestAddr sub : ns_array_to_vec(env, subpaths)) {
      const std::string text = ns_string_to_utf8(env, sub);
      // Bit value 1 is NSDirectoryEnumerationSkipsSubdirectoryDescendants: "a" is kept and "a/b",
      // which lies in a subfolder, is dropped.
      if ((options & 1) && text.find('/') != std::string::npos) continue;
      // Every component counts here, not the last alone, because the files inside a hidden folder
      // have to go with it.
      if ((options & 4) && has_hidden_component(text)) continue;
      urls.push_back(file_url_below(env, path, sub));
    }
  }
  return ns_enumerator_new_autoreleased(env, std::move(urls));
}
GuestAddr NSFileManager_URLsForDirectory(Environment& env, GuestAddr self, GuestAddr, uint32_t directory, uint32_t domains) {
  // Asks for the single-directory form without creating the folder; a directory or domain it does
  // not offer comes back nil and leaves the array empty.
  GuestAddr url = objc_send_named(env, self, "URLForDirectory:inDomain:appropriateForURL:create:error:", {directory, domains, 0, 0, 0});
  std::vector<GuestAddr> ids;
  if (url) ids.push_back(url);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
GuestAddr NSFileManager_fileSystemRepresentationWithPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  return objc_send_named(env, path, "fileSystemRepresentation");
}
GuestAddr NSFileManager_stringWithFileSystemRepresentation(Environment& env, GuestAddr, GuestAddr, GuestAddr bytes,
                                                           uint32_t length) {
  return ns_string_from_file_system_representation(env, bytes, length);
}
// Sets the last-modification time of the mapped file alone: no opening, so nothing can truncate
// it, and a file of the read-only app bundle is refused.
bool set_modification_time(Environment& env, const MappedPath& host, GuestAddr date) {
  // For a reference time of 100.25 this gives 978307300.25, which is stored below as 978307300
  // seconds and 250000000 nanoseconds.
  double unix_seconds = ns_date_reference_seconds(env, date) + kUnixToReference;
  // Written as a negation so that a NaN, for which every ordering comparison is false, becomes 0
  // as well as the times before 1970.
  if (!(unix_seconds > 0)) unix_seconds = 0;
  if (!host.writable) return false;
  const double whole = std::floor(unix_seconds);
  timespec times[2] = {};
  // The first entry is the access time, which UTIME_OMIT keeps as it is.
  times[0].tv_nsec = UTIME_OMIT;
  // The cap keeps the value inside a 64-bit time_t, since converting a double that does not fit is
  // undefined in C++.
  times[1].tv_sec = static_cast<time_t>(std::min(whole, 9.0e15));
  // utimensat refuses nanoseconds outside 0 to 999999999, hence the upper bound on the rounded
  // product.
  times[1].tv_nsec = static_cast<long>(std::min((unix_seconds - whole) * 1e9, 999999999.0));
  return utimensat(AT_FDCWD, host.host.c_str(), times, 0) == 0;
}
// Of the attributes only the modification date has an effect on the file. The ownership,
// permission, protection and extended-attribute keys are accepted and skipped, so the call still
// answers YES, while an unknown key stops the emulation with its name.
bool NSFileManager_setAttributes(Environment& env, GuestAddr, GuestAddr, GuestAddr attributes, GuestAddr path,
                                 GuestAddr error_out) {
  std::optional<MappedPath> host = fs_host_path(env_fs(env), ns_string_to_utf8(env, path));
  struct stat st{};
  if (!host || ::lstat(host->host.c_str(), &st) != 0) {
    store_error(env, error_out, kCocoaDomain, 4, "The file doesn't exist.");
    return false;
  }
  for (const NsPair& entry : ns_dictionary_keys(env, attributes)) {
    const std::string key = ns_string_to_utf8(env, entry.first);
    if (key == "NSFileProtectionKey" || key == "NSFilePosixPermissions" || key == "NSFileOwnerAccountName" ||
        key == "NSFileGroupOwnerAccountName" || key == "NSFileExtendedAttributes") {
      continue;
    }
    if (key != "NSFileModificationDate") {
      env_guest_crash(env, "-[NSFileManager setAttributes:ofItemAtPath:error:] with the attribute " + key +
                               " is not implemented");
    }
    if (!set_modification_time(env, *host, entry.second)) {
      store_error(env, error_out, kCocoaDomain, 513, "You don't have permission to modify the file.");
      return false;
    }
  }
  return true;
}
// A link at a file URL's path to the other URL's path (relative as the app gave it).
bool NSFileManager_createSymbolicLinkAtURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, GuestAddr dest,
                                           GuestAddr error_out) {
  constexpr std::string_view kSel = "createSymbolicLinkAtURL:withDestinationURL:error:";
  GuestAddr link = ns_url_file_path_or_fail(env, url, kSel);
  // Called for its checks alone: the returned path is dropped because the link stores the relative
  // form fetched next.
  ns_url_file_path_or_fail(env, dest, kSel);
  GuestAddr dest_path = objc_send_named(env, dest, "relativePath");
  return send_bool(env, self, "createSymbolicLinkAtPath:withDestinationPath:error:", {link, dest_path, error_out});
}

// The new item takes the original's place; the original goes to the backup name beside it (or a
// name of the system's own without one) until the new item is there, and stays there only with
// NSFileManagerItemReplacementWithoutDeletingBackupItem (2). Nothing is lost on a failure: the
// original comes back from the backup name.
bool NSFileManager_replaceItemAtURL(Environment& env, GuestAddr, GuestAddr, GuestAddr original, GuestAddr replacement,
                                    GuestAddr backup_name, uint32_t options, GuestAddr result_out,
                                    GuestAddr error_out) {
  constexpr std::string_view kSel = "replaceItemAtURL:withItemAtURL:backupItemName:options:resultingItemURL:error:";
  const std::string target = ns_string_to_utf8(env, ns_url_file_path_or_fail(env, original, kSel));
  const std::string source = ns_string_to_utf8(env, ns_url_file_path_or_fail(env, replacement, kSel));
  auto failed = [&] {
    store_error(env, error_out, kCocoaDomain, 512, "The file couldn't be saved.");
    return false;
  };
  GuestFileSystem& fs = env_fs(env);
  std::optional<MappedPath> to = fs_host_path(fs, target), from = fs_host_path(fs, source);
  struct stat st;
  if (!to || !from || !to->writable || !from->writable || ::lstat(from->host.c_str(), &st) != 0) return failed();
  std::string backup;
  // Without an item at the target there is nothing to set aside: backup stays empty, and the
  // restore and clean-up steps below are skipped.
  if (::lstat(to->host.c_str(), &st) == 0) {
    // The counter is part of the name so that one replacement does not meet the set-aside file of
    // another in the same run.
    std::string name = backup_name ? ns_string_to_utf8(env, backup_name)
                                   : ".replaced-" + std::to_string(ns_io_next_counter(env));
    // The backup has to be a single name in the target's folder; a slash, "." or ".." would send
    // it elsewhere.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return failed();
    size_t slash = target.rfind('/');
    // For the target "/d/a.txt" and the name "old" this is "/d/" plus "old", so "/d/old".
    backup = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + name;
    // The original has to move away first because ns_file_move_item refuses a destination that
    // exists. For the same reason a backup name already in use ends the call here, with both items
    // still in place.
    if (!ns_file_move_item(env, target, backup)) return failed();
  }
  if (!ns_file_move_item(env, source, target)) {
    if (!backup.empty()) ns_file_move_item(env, backup, target);
    return failed();
  }
  // The backup survives only when the app named it and also set option 2; a name made here is
  // cleaned up whatever the options say.
  if (!backup.empty() && (!backup_name || !(options & 2))) ns_file_remove_item(env, backup);
  // The new item lies where the original was, so the original URL still names it and no new object
  // is needed.
  if (result_out) env_memory(env).write_u32(result_out, original);
  return true;
}

// A phone without an iCloud account: nothing is in the cloud, and nothing can be put there.
constexpr int32_t kUbiquitousFileUnavailable = 4353;
constexpr std::string_view kNoCloud = "The operation couldn't be completed because iCloud is not available.";
bool NSFileManager_isUbiquitousItemAtURL(Environment&, GuestAddr, GuestAddr, GuestAddr) { return false; }
bool NSFileManager_setUbiquitous(Environment& env, GuestAddr, GuestAddr, uint32_t, GuestAddr, GuestAddr,
                                 GuestAddr error_out) {
  store_error(env, error_out, kCocoaDomain, kUbiquitousFileUnavailable, kNoCloud);
  return false;
}
bool NSFileManager_ubiquitousItemAtURL(Environment& env, GuestAddr, GuestAddr, GuestAddr, GuestAddr error_out) {
  store_error(env, error_out, kCocoaDomain, kUbiquitousFileUnavailable, kNoCloud);
  return false;
}
GuestAddr NSFileManager_URLForPublishingUbiquitousItem(Environment& env, GuestAddr, GuestAddr, GuestAddr,
                                                       GuestAddr date_out, GuestAddr error_out) {
  // The date is cleared too, so that the app does not read whatever its variable held before the
  // call.
  if (date_out) env_memory(env).write_u32(date_out, 0);
  store_error(env, error_out, kCocoaDomain, kUbiquitousFileUnavailable, kNoCloud);
  return 0;
}

// A nil ubiquityIdentityToken is how an app learns that no iCloud account is active.
GuestAddr FileManager_nil(Environment&, GuestAddr, GuestAddr) { return 0; }
GuestAddr FileManager_nil_1(Environment&, GuestAddr, GuestAddr, GuestAddr) { return 0; }

// ---- NSData ----

bool NSData_writeToURL_atomically(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, uint32_t atomically) {
  GuestAddr path = ns_url_file_path_or_fail(env, url, "writeToURL:atomically:");
  return send_bool(env, self, "writeToFile:atomically:", {path, atomically & 0xff});
}
bool NSData_writeToURL_options(Environment& env, GuestAddr self, GuestAddr, GuestAddr url, uint32_t options,
                               GuestAddr error_out) {
  GuestAddr path = ns_url_file_path_or_fail(env, url, "writeToURL:options:error:");
  return send_bool(env, self, "writeToFile:options:error:", {path, options, error_out});
}
GuestAddr NSData_initWithContentsOfFile_options(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, uint32_t,
                                                GuestAddr error_out) {
  // By the init convention the called method takes over self, so a nil result leaves nothing to
  // release here. Whatever made the read fail is reported as 260.
  GuestAddr result = objc_send_named(env, self, "initWithContentsOfFile:", {path});
  if (!result) store_error(env, error_out, kCocoaDomain, 260, "The file couldn't be opened because there is no such file.");
  return result;
}
// Two failures are told apart: a file URL that cannot be read gives Cocoa error 260, while nil or
// another scheme gives the offline error -1009 without trying the network.
GuestAddr NSData_class_dataWithContentsOfURL_options(Environment& env, GuestAddr, GuestAddr, GuestAddr url, uint32_t,
                                                     GuestAddr error_out) {
  if (std::optional<MappedPath> host = ns_url_host_path(env, url)) {
    if (std::optional<std::vector<uint8_t>> bytes = ns_data_read_file(env, objc_send_named(env, url, "path"))) {
      return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), *bytes));
    }
  }
  if (url && send_bool(env, url, "isFileURL", {})) {
    store_error(env, error_out, kCocoaDomain, 260, "The file couldn\u2019t be opened because there is no such file.");
  } else {
    store_error(env, error_out, "NSURLErrorDomain", -1009, "The Internet connection appears to be offline.");
  }
  return 0;
}

// Any failure is a plain nil, as this form has no error to fill. The data is made in the
// receiver's class, so a subclass gets its own kind.
GuestAddr NSData_class_dataWithContentsOfURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  std::optional<std::vector<uint8_t>> bytes = ns_read_file_url(env, url);
  if (!bytes) return 0;
  return objc_autorelease(env, ns_data_new_with_bytes(env, ns_receiver_class(env, self), *bytes));
}
GuestAddr NSData_initWithContentsOfURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  std::optional<std::vector<uint8_t>> bytes = ns_read_file_url(env, url);
  // The class word is read before the release, which may free self; the object returned is a new
  // one of the same class.
  GuestAddr cls = env_cpu(env).memory().read_u32(self);
  objc_release(env, self);
  if (!bytes) return 0;
  return ns_data_new_with_bytes(env, cls, *bytes);
}

// Replaces self: the class form reads the file and fills error_out, then its bytes go into a new
// object of self's class, which the caller owns.
GuestAddr NSData_initWithContentsOfURL_options(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr url,
                                               uint32_t options, GuestAddr error_out) {
  GuestAddr cls = env_cpu(env).memory().read_u32(self);
  objc_release(env, self);
  GuestAddr read = NSData_class_dataWithContentsOfURL_options(env, cls, cmd, url, options, error_out);
  return read ? ns_data_new_with_bytes(env, cls, ns_data_bytes(env, read)) : 0;
}

// ---- NSArray and NSDictionary ----

// A property list read from a file URL; nil for other schemes (the device is offline).
GuestAddr NSArray_class_arrayWithContentsOfURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  // Used as a test only; a nil URL, another scheme or an unmapped path ends in nil before the path
  // method is asked.
  if (!ns_url_host_path(env, url)) return 0;
  return objc_send_named(env, self, "arrayWithContentsOfFile:", {objc_send_named(env, url, "path")});
}
GuestAddr init_with_contents_of_url(Environment& env, GuestAddr self, GuestAddr url) {
  if (!ns_url_host_path(env, url)) {
    // A failing init has to give up the object it was called on, or it would leak.
    objc_release(env, self);
    return 0;
  }
  // From here self belongs to the path initialiser, which may return another object.
  return objc_send_named(env, self, "initWithContentsOfFile:", {objc_send_named(env, url, "path")});
}
GuestAddr NSCollection_initWithContentsOfURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  return init_with_contents_of_url(env, self, url);
}
// Only a file URL can be written: any other answers NO, as with no network.
bool NSCollection_writeToURL_atomically(Environment& env, GuestAddr self, GuestAddr, GuestAddr url,
                                        uint32_t atomically) {
  if (!url || !send_bool(env, url, "isFileURL", {})) return false;
  return send_bool(env, self, "writeToFile:atomically:", {objc_send_named(env, url, "path"), atomically & 0xff});
}


GuestAddr NSDictionary_class_dictionaryWithContentsOfURL(Environment& env, GuestAddr self, GuestAddr, GuestAddr url) {
  if (!ns_url_host_path(env, url)) return 0;
  return objc_send_named(env, self, "dictionaryWithContentsOfFile:", {objc_send_named(env, url, "path")});
}

// The three entries marked leaf answer with a constant and send no message.
constexpr HostMethod kFileManagerMethods[] = {
    {"copyItemAtURL:toURL:error:", host_fn<&NSFileManager_copyItemAtURL>},
    {"moveItemAtURL:toURL:error:", host_fn<&NSFileManager_moveItemAtURL>},
    {"removeItemAtURL:error:", host_fn<&NSFileManager_removeItemAtURL>},
    {"linkItemAtURL:toURL:error:", host_fn<&NSFileManager_linkItemAtURL>},
    {"createDirectoryAtURL:withIntermediateDirectories:attributes:error:", host_fn<&NSFileManager_createDirectoryAtURL>},
    {"contentsOfDirectoryAtURL:includingPropertiesForKeys:options:error:",
     host_fn<&NSFileManager_contentsOfDirectoryAtURL>},
    {"enumeratorAtURL:includingPropertiesForKeys:options:errorHandler:", host_fn<&NSFileManager_enumeratorAtURL>},
    {"URLsForDirectory:inDomains:", host_fn<&NSFileManager_URLsForDirectory>},
    {"fileSystemRepresentationWithPath:", host_fn<&NSFileManager_fileSystemRepresentationWithPath>},
    {"stringWithFileSystemRepresentation:length:", host_fn<&NSFileManager_stringWithFileSystemRepresentation>},
    {"setAttributes:ofItemAtPath:error:", host_fn<&NSFileManager_setAttributes>},
    {"URLForUbiquityContainerIdentifier:", host_fn<&FileManager_nil_1>, HostCallKind::leaf},
    {"createSymbolicLinkAtURL:withDestinationURL:error:", host_fn<&NSFileManager_createSymbolicLinkAtURL>},
    {"replaceItemAtURL:withItemAtURL:backupItemName:options:resultingItemURL:error:",
     host_fn<&NSFileManager_replaceItemAtURL>},
    {"isUbiquitousItemAtURL:", host_fn<&NSFileManager_isUbiquitousItemAtURL>, HostCallKind::leaf},
    {"setUbiquitous:itemAtURL:destinationURL:error:", host_fn<&NSFileManager_setUbiquitous>},
    {"startDownloadingUbiquitousItemAtURL:error:", host_fn<&NSFileManager_ubiquitousItemAtURL>},
    {"evictUbiquitousItemAtURL:error:", host_fn<&NSFileManager_ubiquitousItemAtURL>},
    {"URLForPublishingUbiquitousItemAtURL:expirationDate:error:", host_fn<&NSFileManager_URLForPublishingUbiquitousItem>},
    {"ubiquityIdentityToken", host_fn<&FileManager_nil>, HostCallKind::leaf},
};
constexpr HostMethod kDataClassMethods[] = {
    {"dataWithContentsOfURL:options:error:", host_fn<&NSData_class_dataWithContentsOfURL_options>},
    {"dataWithContentsOfURL:", host_fn<&NSData_class_dataWithContentsOfURL>},
};
constexpr HostMethod kDataMethods[] = {
    {"writeToURL:atomically:", host_fn<&NSData_writeToURL_atomically>},
    {"writeToURL:options:error:", host_fn<&NSData_writeToURL_options>},
    {"initWithContentsOfFile:options:error:", host_fn<&NSData_initWithContentsOfFile_options>},
    {"initWithContentsOfURL:", host_fn<&NSData_initWithContentsOfURL>},
    {"initWithContentsOfURL:options:error:", host_fn<&NSData_initWithContentsOfURL_options>},
};
constexpr HostMethod kArrayClassMethods[] = {
    {"arrayWithContentsOfURL:", host_fn<&NSArray_class_arrayWithContentsOfURL>},
};
// Shared by NSArray and NSDictionary: both functions work through path messages to self, so each
// class's own path method does the reading or writing.
constexpr HostMethod kCollectionMethods[] = {
    {"initWithContentsOfURL:", host_fn<&NSCollection_initWithContentsOfURL>},
    {"writeToURL:atomically:", host_fn<&NSCollection_writeToURL_atomically>},
};
constexpr HostMethod kDictionaryClassMethods[] = {
    {"dictionaryWithContentsOfURL:", host_fn<&NSDictionary_class_dictionaryWithContentsOfURL>},
};
constexpr HostCategoryDescriptor kFileUrlsCategories[] = {
    {"NSFileManager", {}, kFileManagerMethods},
    {"NSData", kDataClassMethods, kDataMethods},
    {"NSDictionary", kDictionaryClassMethods, kCollectionMethods},
    {"NSArray", kArrayClassMethods, kCollectionMethods},
};

}  // namespace

// Tests the URL's text for the "file:" prefix, so no other scheme gets as far as the file system.
std::optional<std::vector<uint8_t>> ns_read_file_url(Environment& env, GuestAddr url) {
  const std::string text = ns_url_string(env, url);
  if (text.size() < 5 || text.compare(0, 5, "file:") != 0) return std::nullopt;
  GuestAddr path = objc_send_named(env, url, "path");
  if (!path) return std::nullopt;
  return ns_data_read_file(env, path);
}

std::span<const HostCategoryDescriptor> foundation_file_url_categories() { return kFileUrlsCategories; }

}  // namespace vh
