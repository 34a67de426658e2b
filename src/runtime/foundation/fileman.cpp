/*
 * Implements NSFileManager's path methods and NSDirectoryEnumerator on top of the guest file
 * system, in which a guest path is mapped to a host path and symbolic links live in a table of
 * their own. Copy, move, link and remove run through ns_file_manager_perform, which asks the
 * delegate, does the work and asks again on failure. Listings, item kinds and attributes come from
 * the shared ns_ functions near the end. An enumerator takes its whole listing when it is made and
 * then moves a cursor through it; level, fileAttributes and skipDescendants refer to the entry
 * just before that cursor.
 */
#include "runtime/foundation/fileman.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/fs.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/enumeration.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/io.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_path.h"
#include "runtime/libc/libc_env.h"
#include "common/text.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {
namespace fsys = std::filesystem;

namespace {

constexpr std::string_view kCocoaDomain = "NSCocoaErrorDomain";
constexpr double kUnixToReference = 978307200.0;

std::string text_of(Environment& env, GuestAddr str) { return ns_string_to_utf8(env, str); }

// NO (0) after writing a new NSCocoaErrorDomain error through the app's pointer, when it gave one.
uint32_t fail(Environment& env, GuestAddr error_out, int32_t code, std::string_view text) {
  if (error_out) env_memory(env).write_u32(error_out, ns_error_new(env, kCocoaDomain, code, text));
  // The 0 reads as NO in the BOOL methods and as nil in those that return an object, so both kinds
  // can end with this call.
  return 0;
}

// The host side of a path that maps writable.
std::optional<fsys::path> writable_host(Environment& env, std::string_view path) {
  std::optional<MappedPath> m = fs_host_path(env_fs(env), path);
  // An unmapped path and a read-only one, such as a file of the app bundle, look the same to
  // callers: nothing.
  if (!m || !m->writable) return std::nullopt;
  return std::move(m->host);
}

// lstat does not follow a host link, so a link whose target is gone still counts as existing and
// is not overwritten by a copy or move.
bool host_exists(const fsys::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Whether the path, after the mapping, is the app's home folder itself.
bool is_home(Environment& env, const fsys::path& host) {
  return host.lexically_normal() == env_fs(env).sandbox_folder.lexically_normal();
}

// The stored paths of the table's links below a guest folder (its own links applied).
std::vector<std::string> links_below(const GuestFileSystem& fs, std::string_view folder) {
  std::string dir = fs_resolve_symlinks(fs, fs_normalize_path(fs, folder));
  std::vector<std::string> out;
  // The character after the folder's name has to be a slash: below "/a" the link "/a/x" counts,
  // while "/ab" and "/a" itself do not.
  for (const auto& [link, dest] : fs.symlinks)
    if (link.size() > dir.size() && link.starts_with(dir) && link[dir.size()] == '/') out.push_back(link);
  return out;
}

GuestAddr autoreleased_array_of(Environment& env, const std::vector<std::string>& texts) {
  std::vector<GuestAddr> strings = ns_autoreleased_strings(env, texts);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), strings));
}

GuestAddr uint_number(Environment& env, uint64_t v) { return ns_number_new_autoreleased(env, NumberValue::of_uint(v)); }

GuestAddr dictionary_autoreleased(Environment& env, std::span<const NsPair> pairs) {
  return objc_autorelease(env, ns_dictionary_new_with_pairs(env, objc_class_by_name(env, "NSDictionary"), pairs));
}

// Walks below root+prefix; `on_path` holds the folders between root and here, by the host
// folder (or the resolved guest path of a virtual one) they stand for.
void collect(Environment& env, std::string_view root, std::string_view prefix, std::vector<std::string>& out,
             std::vector<std::string>& on_path) {
  // The order is what the enumerator relies on: each entry is followed at once by everything below
  // it, so skipping a folder means skipping one unbroken run. Entries keep the prefix, so "b" in
  // the folder "a" is stored as "a/b".
  std::string folder = prefix.empty() ? std::string(root) : ns_path_join(root, prefix);
  std::optional<std::vector<std::string>> names = ns_directory_listing(env, folder);
  if (!names) return;
  GuestFileSystem& fs = env_fs(env);
  for (const std::string& name : *names) {
    std::string entry = prefix.empty() ? name : ns_path_join(prefix, name);
    // Stored before the folder tests, so a folder that is not entered, such as a link back up the
    // tree, is still listed.
    out.push_back(entry);
    std::string full = ns_path_join(root, entry);
    if (!fs_is_dir(fs, full)) continue;
    std::optional<MappedPath> m = fs_host_path(fs, full);
    // Two guest paths that stand for the same folder get the same identity here. With a link
    // "/r/a/up" to "/r", the identity of "up" is that of "/r", already on the path, so the walk
    // does not go round for ever.
    std::string identity = m ? m->host.lexically_normal().string() : fs_resolve_symlinks(fs, fs_normalize_path(fs, full));
    if (std::find(on_path.begin(), on_path.end(), identity) != on_path.end()) continue;
    on_path.push_back(identity);
    collect(env, root, entry, out, on_path);
    // Only ancestors stay on the list, so a folder reached by two separate links is walked under
    // each of them.
    on_path.pop_back();
  }
}

// ---- NSFileManager ----

GuestAddr NSFileManager_class_defaultManager(Environment& env, GuestAddr self, GuestAddr) {
  FoundationIoState& io = env_foundation_io(env);
  if (!io.file_manager) {
    GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
    objc_make_permanent(env, obj);
    env_foundation_io(env).file_manager = obj;
  }
  return env_foundation_io(env).file_manager;
}

bool NSFileManager_fileExistsAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  return ns_file_kind(env, text_of(env, path)) != NsFileKind::absent;
}

bool NSFileManager_fileExistsAtPathIsDirectory(Environment& env, GuestAddr, GuestAddr, GuestAddr path,
                                               GuestAddr is_dir) {
  NsFileKind kind = ns_file_kind(env, text_of(env, path));
  if (kind == NsFileKind::absent) return false;
  // A Cocoa BOOL is one byte, so a wider write would spill into whatever lies next to the app's
  // variable. For an absent item the variable is left as it was.
  if (is_dir) env_memory(env).write_u8(is_dir, kind == NsFileKind::directory ? 1 : 0);
  return true;
}

bool NSFileManager_isWritableFileAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  return writable_host(env, text_of(env, path)).has_value();
}

bool create_directory(Environment& env, GuestAddr path, bool intermediates) {
  std::optional<fsys::path> host = writable_host(env, text_of(env, path));
  if (!host) return false;
  std::error_code ec;
  // std::filesystem answers false when the folder already exists, so without intermediates an
  // existing folder is a failure.
  if (!intermediates) return fsys::create_directory(*host, ec) && !ec;
  // Here the return value is of no use, as it is false for a folder that was there already.
  // Success is judged by a folder standing at the path afterwards, so repeating the call answers
  // YES.
  fsys::create_directories(*host, ec);
  return !ec && fsys::is_directory(*host, ec);
}
bool NSFileManager_createDirectoryWithIntermediates(Environment& env, GuestAddr, GuestAddr, GuestAddr path,
                                                    bool intermediates, GuestAddr, GuestAddr error_out) {
  if (create_directory(env, path, intermediates)) return true;
  return fail(env, error_out, 513, "You don't have permission to save the file.");
}
bool NSFileManager_createDirectoryAtPathAttributes(Environment& env, GuestAddr, GuestAddr, GuestAddr path, GuestAddr) {
  return create_directory(env, path, false);
}

bool NSFileManager_createFileAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path, GuestAddr contents,
                                    GuestAddr) {
  if (!writable_host(env, text_of(env, path))) return false;
  return ns_write_guest_file(env, path, ns_data_bytes(env, contents), false);
}

// Each operation answers whether it worked; ns_file_manager_perform turns a failure into the error.
bool remove_item(Environment& env, const std::string& p) {
  GuestFileSystem& fs = env_fs(env);
  // A link of the guest's table is removed by itself and the call ends there: what it points to is
  // left alone. For that reason it is tried before the mapping to a host item.
  if (!p.empty() && fs_remove_symlink(fs, p)) return true;
  std::optional<fsys::path> host = writable_host(env, p);
  // The home holds the whole sandbox (and the link table's file): it is never removed.
  if (!host || is_home(env, *host) || !host_exists(*host)) return false;
  std::error_code ec;
  // symlink_status looks at a host link itself, so a link to a folder is deleted as a single item
  // and the folder behind it keeps its contents.
  if (!fsys::is_directory(fsys::symlink_status(*host, ec))) return fsys::remove(*host, ec) && !ec;
  bool removed = fsys::remove_all(*host, ec) != static_cast<std::uintmax_t>(-1) && !ec;
  // The folder's links go with it: left in the table they would reappear in a new folder of
  // the same name and send its writes elsewhere.
  if (removed)
    for (const std::string& link : links_below(fs, p)) fs_remove_symlink(fs, link);
  return removed;
}

// The source only has to map, so files can be copied out of the read-only bundle, but the
// destination has to be writable and free. A source that is not a regular file makes the call fail
// before anything is written.
bool copy_item(Environment& env, const std::string& from, const std::string& to) {
  std::optional<MappedPath> src = fs_host_path(env_fs(env), from);
  std::optional<fsys::path> dst = writable_host(env, to);
  std::error_code ec;
  return src && dst && !host_exists(*dst) && fsys::is_regular_file(src->host, ec) &&
         fsys::copy_file(src->host, *dst, fsys::copy_options::none, ec) && !ec;
}

bool move_item(Environment& env, const std::string& from_path, const std::string& to_path) {
  std::optional<fsys::path> src = writable_host(env, from_path);
  std::optional<fsys::path> dst = writable_host(env, to_path);
  GuestFileSystem& fs = env_fs(env);
  // Collected as a list of its own, because the loop after the rename changes the table it was
  // gathered from.
  std::vector<std::string> links = src ? links_below(fs, from_path) : std::vector<std::string>{};
  // The free destination is tested first because rename would silently replace a file there. The
  // home itself is never moved.
  bool ok = src && dst && !is_home(env, *src) && host_exists(*src) && !host_exists(*dst) &&
            ::rename(src->c_str(), dst->c_str()) == 0;
  if (!ok) return false;
  // A moved folder takes its links along, each keeping its destination text.
  std::string old_dir = fs_resolve_symlinks(fs, fs_normalize_path(fs, from_path));
  std::string new_dir = fs_resolve_symlinks(fs, fs_normalize_path(fs, to_path));
  for (const std::string& link : links) {
    std::string dest = fs.symlinks[link];
    fs_remove_symlink(fs, link);
    // Swaps the folder part and keeps the rest: on a move from "/d/a" to "/d/b", the link
    // "/d/a/x/l" becomes "/d/b" plus "/x/l".
    fs_create_symlink(fs, new_dir + link.substr(old_dir.size()), dest);
  }
  return true;
}

// Whether the host path is the folder or lies below it, by whole components.
bool lies_within(const fsys::path& path, const fsys::path& folder) {
  const fsys::path p = path.lexically_normal(), f = folder.lexically_normal();
  // std::mismatch walks both paths component by component and stops at the first difference, so
  // for the folder "/a/b" the path "/a/bc" stops at "b" and does not count, whereas "/a/b/c" uses
  // up the whole folder.
  auto [end, at] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  // A folder written with a trailing slash has an empty last component, which no deeper path
  // matches; stopping exactly there still means inside.
  return end == f.end() || (std::next(end) == f.end() && end->empty());
}

// A hard link of a file, or for a folder a new folder of hard links to everything below it
// (folders made anew, files linked, anything else left out).
bool link_tree(const fsys::path& from, const fsys::path& to) {
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return ::link(from.c_str(), to.c_str()) == 0;
  // mkdir fails on an existing folder, so the tree is always built in a new one and never merged
  // into another.
  if (!S_ISDIR(st.st_mode) || ::mkdir(to.c_str(), 0755) != 0) return false;
  std::error_code ec;
  for (const fsys::directory_entry& entry : fsys::directory_iterator(from, ec)) {
    struct stat child;
    if (::lstat(entry.path().c_str(), &child) != 0 || !(S_ISREG(child.st_mode) || S_ISDIR(child.st_mode))) continue;
    if (!link_tree(entry.path(), to / entry.path().filename())) return false;
  }
  return !ec;
}

// Both ends lie in the sandbox: a hard link of a bundle file would be a writable name for a
// file of the read-only app folder.
// A folder linked to a place inside itself would walk into what it makes without end: refused
// before anything is made.
bool link_item(Environment& env, const std::string& from, const std::string& to) {
  std::optional<fsys::path> src = writable_host(env, from);
  std::optional<fsys::path> dst = writable_host(env, to);
  return src && dst && !is_home(env, *src) && host_exists(*src) && !host_exists(*dst) && !lies_within(*dst, *src) &&
         link_tree(*src, *dst);
}

// The parts of an operation that differ by its kind: the words its delegate selectors are built
// from, and the code and text of the one error it reports for every cause of failure.
struct FileOpWords {
  std::string_view verb, gerund;  // "Copy", "copying"
  int32_t code;
  std::string_view text;
};
FileOpWords words_of(NsFileOp op) {
  switch (op) {
    case NsFileOp::copy: return {"Copy", "copying", 516, "The file couldn't be copied."};
    case NsFileOp::move: return {"Move", "moving", 516, "The file couldn't be moved."};
    case NsFileOp::link: return {"Link", "linking", 516, "The file couldn't be linked."};
    case NsFileOp::remove: break;
  }
  return {"Remove", "removing", 4, "The file doesn't exist."};
}

// "fileManager:<head>ItemAt<Form>:" (+ "to<Form>:" for two items), in the URL form when the app
// called one and the delegate answers it, else in the path form; empty when it answers neither.
std::string delegate_question(Environment& env, GuestAddr delegate, std::string_view head, const NsFileOpItems& items,
                              bool& as_urls) {
  // With the head "shouldProceedAfterError:copying" and the form "URL", two items give
  // "fileManager:shouldProceedAfterError:copyingItemAtURL:toURL:"; a removal, without a to_path,
  // stops after the first item.
  auto name = [&](std::string_view form) {
    std::string sel = "fileManager:" + std::string(head) + "ItemAt" + std::string(form) + ":";
    if (items.to_path) sel += "to" + std::string(form) + ":";
    return sel;
  };
  if (!delegate) return {};
  if (items.from_url) {
    std::string sel = name("URL");
    // The URL form wins only when the app started from URLs and the delegate has that method;
    // otherwise the path form is tried, so a delegate with path methods alone is asked as well.
    if (objc_responds_to_selector_named(env, delegate, sel)) {
      as_urls = true;
      return sel;
    }
  }
  std::string sel = name("Path");
  as_urls = false;
  return objc_responds_to_selector_named(env, delegate, sel) ? sel : std::string{};
}

// The delegate's BOOL answer about the items, a leading argument (the error) first when given.
bool ask_delegate(Environment& env, GuestAddr manager, GuestAddr delegate, const std::string& sel,
                  const NsFileOpItems& items, bool as_urls, std::optional<GuestAddr> error) {
  // The order has to follow the selector's: the manager, then the error if the selector has one,
  // then one or two items.
  std::vector<uint32_t> args{manager};
  if (error) args.push_back(*error);
  args.push_back(as_urls ? items.from_url : items.from_path);
  if (items.to_path) args.push_back(as_urls ? items.to_url : items.to_path);
  return (objc_send_named(env, delegate, sel, args) & 0xff) != 0;
}

bool NSFileManager_removeItemAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, GuestAddr error_out) {
  // Only paths are given here; the URL fields stay 0, which makes the delegate question use the
  // path form.
  return ns_file_manager_perform(env, self, NsFileOp::remove, {path, 0}, error_out);
}

bool NSFileManager_copyItemAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr from, GuestAddr to,
                                  GuestAddr error_out) {
  return ns_file_manager_perform(env, self, NsFileOp::copy, {from, to}, error_out);
}

bool NSFileManager_moveItemAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr from, GuestAddr to,
                                  GuestAddr error_out) {
  return ns_file_manager_perform(env, self, NsFileOp::move, {from, to}, error_out);
}

GuestAddr NSFileManager_contentsOfDirectoryAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path,
                                                  GuestAddr error_out) {
  std::optional<std::vector<std::string>> names = ns_directory_listing(env, text_of(env, path));
  if (!names) return fail(env, error_out, 260, "The folder doesn't exist.");
  return autoreleased_array_of(env, *names);
}
GuestAddr NSFileManager_directoryContentsAtPath(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr path) {
  return NSFileManager_contentsOfDirectoryAtPath(env, self, cmd, path, 0);
}

GuestAddr NSFileManager_subpathsOfDirectoryAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path,
                                                  GuestAddr error_out) {
  std::string root = text_of(env, path);
  // Checked first because the walk returns silently on a folder it cannot list, which would look
  // like an empty folder.
  if (ns_file_kind(env, root) != NsFileKind::directory) return fail(env, error_out, 260, "The folder doesn't exist.");
  std::vector<std::string> entries;
  ns_collect_subpaths(env, root, "", entries);
  return autoreleased_array_of(env, entries);
}
GuestAddr NSFileManager_subpathsAtPath(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr path) {
  return NSFileManager_subpathsOfDirectoryAtPath(env, self, cmd, path, 0);
}

GuestAddr NSFileManager_enumeratorAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  std::string root = text_of(env, path);
  if (ns_file_kind(env, root) != NsFileKind::directory) return 0;
  // A snapshot: the names are gathered now, so items made or deleted during the loop do not change
  // what is handed out.
  NsDirectoryEnumeratorState st;
  st.root = root;
  ns_collect_subpaths(env, root, "", st.entries);
  st.entry_strings.reserve(st.entries.size());
  // entry_strings runs parallel to entries, index for index. Each string is owned by the
  // enumerator and released in dealloc, so nextObject can return it without making a new one.
  for (const std::string& e : st.entries) st.entry_strings.push_back(ns_string_from_utf8(env, e));
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSDirectoryEnumerator"));
  objc_host_object_insert_nsdirectoryenumerator(objc_runtime(env), obj, std::move(st));
  return objc_autorelease(env, obj);
}

GuestAddr NSFileManager_attributesOfItemAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path,
                                               GuestAddr error_out) {
  std::optional<GuestAddr> attrs = ns_file_attributes(env, text_of(env, path));
  return attrs ? *attrs : fail(env, error_out, 260, "The file doesn't exist.");
}

GuestAddr NSFileManager_fileAttributesAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path, bool traverse) {
  std::string p = text_of(env, path);
  // One link is followed. Without traverse the path goes on as it is, and ns_file_attributes then
  // describes the link itself.
  std::optional<std::string> dest = traverse && !p.empty() ? fs_read_link(env_fs(env), p) : std::nullopt;
  // A relative destination counts from the folder that holds the link: for "/a/b/l" with the text
  // "c", the path becomes "/a/b" joined with "c".
  if (dest && !dest->starts_with('/')) {
    size_t slash = p.rfind('/');
    *dest = ns_path_join(slash == std::string::npos ? std::string_view{} : std::string_view(p).substr(0, slash), *dest);
  }
  return ns_file_attributes(env, dest ? *dest : p).value_or(0);
}

GuestAddr NSFileManager_currentDirectoryPath(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_new_autoreleased(env, env_fs(env).current_dir);
}

bool NSFileManager_changeCurrentDirectoryPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  std::string p = text_of(env, path);
  GuestFileSystem& fs = env_fs(env);
  if (!fs_is_dir(fs, p)) return false;
  fs.current_dir = fs_normalize_path(fs, p);
  return true;
}

bool NSFileManager_createSymbolicLink(Environment& env, GuestAddr, GuestAddr, GuestAddr path, GuestAddr dest,
                                      GuestAddr error_out) {
  std::string link = text_of(env, path);
  GuestFileSystem& fs = env_fs(env);
  if (!link.empty() && fs_create_symlink(fs, link, text_of(env, dest))) return true;
  // 516 says that the name is taken and 513 that it could not be written. The link lookup is
  // needed as well as the kind, so that a link whose destination is missing still counts as taken.
  bool taken = !link.empty() && (ns_file_kind(env, link) != NsFileKind::absent || fs_read_link(fs, link));
  return fail(env, error_out, taken ? 516 : 513, "The operation couldn't be completed.");
}

GuestAddr NSFileManager_destinationOfSymbolicLink(Environment& env, GuestAddr, GuestAddr, GuestAddr path,
                                                  GuestAddr error_out) {
  std::string p = text_of(env, path);
  std::optional<std::string> dest = p.empty() ? std::nullopt : fs_read_link(env_fs(env), p);
  if (!dest) return fail(env, error_out, 256, "The operation couldn't be completed. (Cocoa error 256.)");
  return ns_string_new_autoreleased(env, *dest);
}

GuestAddr NSFileManager_displayNameAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  // "/a/b/" loses its last slash and gives "b". For "/" nothing is left, and the slash itself is
  // returned.
  std::string p = text_of(env, path);
  while (!p.empty() && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  return ns_string_new_autoreleased(env, name.empty() ? "/" : name);
}

// The whole file read straight into a fresh guest block, which the new NSData then owns.
GuestAddr NSFileManager_contentsAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  std::optional<MappedPath> m = fs_host_path(env_fs(env), text_of(env, path));
  if (!m) return 0;
  int fd = ::open(m->host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  HostFd file(fd);
  struct stat st;
  // The size has to fit the guest's 32-bit sizes, or the cast below would cut it short. Folders
  // and devices can open as well, so the type is tested on the open descriptor.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > 0xFFFFFFF0u) return 0;
  auto size = GuestSize(st.st_size);
  GuestHeap& heap = env_heap(env);
  if (!heap.can_alloc(std::max<GuestSize>(size, 16))) return 0;  // cannot be held whole: nil
  // At least 16 bytes, so that an empty file has a block of its own too.
  GuestAddr block = heap.alloc(std::max<GuestSize>(size, 16));
  GuestSize got = 0;
  if (size) {
    std::span<uint8_t> dest = env_memory(env).writable(block, size);
    while (got < size) {
      // read may deliver less than asked, so it is repeated until the block is full. EINTR means
      // that a signal came in between and the read is tried again.
      ssize_t r = ::read(fd, dest.data() + got, size - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        heap.free(block);
        return 0;
      }
      if (r == 0) break;
      got += GuestSize(r);
    }
  }
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSData"));
  // The length is got, the bytes really read, while the capacity stays the size of the block.
  objc_host_object_insert_nsdata(objc_runtime(env), obj, NsDataState{block, got, std::max<GuestSize>(size, 16), true});
  return objc_autorelease(env, obj);
}

GuestAddr NSFileManager_attributesOfFileSystem(Environment& env, GuestAddr, GuestAddr, GuestAddr path,
                                               GuestAddr error_out) {
  if (ns_file_kind(env, text_of(env, path)) == NsFileKind::absent)
    return fail(env, error_out, 260, "The file doesn't exist.");
  // Constants whatever the path or the host's disk: 16000000000 bytes in all, half of them free.
  const NsPair pairs[] = {
      {ns_string_intern(env, "NSFileSystemSize"), uint_number(env, 16000000000ull)},
      {ns_string_intern(env, "NSFileSystemFreeSize"), uint_number(env, 8000000000ull)},
      {ns_string_intern(env, "NSFileSystemNodes"), uint_number(env, 1000000)},
      {ns_string_intern(env, "NSFileSystemFreeNodes"), uint_number(env, 900000)},
      {ns_string_intern(env, "NSFileSystemNumber"), uint_number(env, 0x1000004)},
  };
  return dictionary_autoreleased(env, pairs);
}

GuestAddr NSFileManager_URLForDirectory(Environment& env, GuestAddr, GuestAddr, uint32_t directory, uint32_t domains,
                                        GuestAddr, bool create, GuestAddr error_out) {
  std::string_view folder;
  // The numbers are those of NSSearchPathDirectory for the folders named beside them. Any other
  // leaves folder empty, which ends in the error below.
  switch (directory) {
    case 5: folder = "Library"; break;
    case 9: folder = "Documents"; break;
    case 13: folder = "Library/Caches"; break;
    case 14: folder = "Library/Application Support"; break;
    default: break;
  }
  // Bit value 1 of the mask is NSUserDomainMask, the only domain with folders here; a mask with
  // further bits set still passes.
  if (!(domains & 1) || folder.empty()) return fail(env, error_out, 4, "The requested directory is not available.");
  GuestFileSystem& fs = env_fs(env);
  std::string path = ns_path_join(fs.home_path, folder);
  if (create) {
    if (std::optional<MappedPath> m = fs_host_path(fs, path)) {
      std::error_code ec;
      fsys::create_directories(m->host, ec);
    }
  }
  // The slash at the end marks the URL as that of a folder.
  GuestAddr text = ns_string_new_autoreleased(env, path + "/");
  const uint32_t args[] = {text};
  return objc_send_class_message(env, "NSURL", "fileURLWithPath:", args).first;
}

// ---- NSDirectoryEnumerator ----

NsDirectoryEnumeratorState* walk_of(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nsdirectoryenumerator(objc_runtime(env), obj);
}

GuestAddr NSDirectoryEnumerator_nextObject(Environment& env, GuestAddr self, GuestAddr) {
  NsDirectoryEnumeratorState* s = walk_of(env, self);
  if (!s) return 0;
  while (s->cursor < s->entries.size()) {
    // The cursor moves on first, so after a return the entry just handed out is at cursor - 1,
    // where level, fileAttributes and skipDescendants look for it.
    size_t i = s->cursor++;
    const std::string& e = s->entries[i];
    // After skipDescendants on "a", the entries "a/x" and "a/x/y" are passed over, while "ab" is
    // not, as no slash follows the prefix.
    if (s->skip_prefix && e.size() > s->skip_prefix->size() && e.starts_with(*s->skip_prefix) &&
        e[s->skip_prefix->size()] == '/')
      continue;
    s->skip_prefix.reset();
    // The string stays owned by the enumerator, so a caller that outlives it has to retain it.
    return s->entry_strings[i];
  }
  return 0;
}

GuestAddr NSDirectoryEnumerator_allObjects(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> rest;
  if (NsDirectoryEnumeratorState* s = walk_of(env, self)) {
    // Starts at the cursor, so objects already handed out are left out; moving the cursor to the
    // end then uses up the enumerator.
    rest.assign(s->entry_strings.begin() + ptrdiff_t(s->cursor), s->entry_strings.end());
    s->cursor = s->entries.size();
  }
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), rest));
}

void NSDirectoryEnumerator_skipDescendants(Environment& env, GuestAddr self, GuestAddr) {
  NsDirectoryEnumeratorState* s = walk_of(env, self);
  // Before the first nextObject there is no current entry and nothing happens. On a file the
  // prefix matches nothing, so the walk goes on as usual.
  if (s && s->cursor > 0) s->skip_prefix = s->entries[s->cursor - 1];
}

GuestAddr NSDirectoryEnumerator_fileAttributes(Environment& env, GuestAddr self, GuestAddr) {
  NsDirectoryEnumeratorState* s = walk_of(env, self);
  if (!s || s->cursor == 0) return 0;
  std::string path = ns_path_join(s->root, s->entries[s->cursor - 1]);
  return ns_file_attributes(env, path).value_or(0);
}

GuestAddr NSDirectoryEnumerator_directoryAttributes(Environment& env, GuestAddr self, GuestAddr) {
  NsDirectoryEnumeratorState* s = walk_of(env, self);
  if (!s) return 0;
  std::string root = s->root;
  return ns_file_attributes(env, root).value_or(0);
}

uint32_t NSDirectoryEnumerator_level(Environment& env, GuestAddr self, GuestAddr) {
  NsDirectoryEnumeratorState* s = walk_of(env, self);
  if (!s || s->cursor == 0) return 0;
  const std::string& e = s->entries[s->cursor - 1];
  // "a" has no slash and is level 1, "a/b/c" has two and is level 3; 0 is answered before the
  // first nextObject.
  return uint32_t(std::count(e.begin(), e.end(), '/') + 1);
}

// for-in: each call hands out the next object alone (as nextObject would), so a skipDescendants
// in the loop's body takes effect for the entries after it.
uint32_t NSDirectoryEnumerator_countByEnumerating(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr state,
                                                 GuestAddr buffer, uint32_t capacity) {
  GuestAddr next = NSDirectoryEnumerator_nextObject(env, self, cmd);
  // The fill wrote 1 here on the last call; left alone, that index would be past the one-object
  // span and end the loop after a single entry.
  env_memory(env).write_u32(state, 0);  // the batch always starts at the one object
  std::span<const GuestAddr> ids(&next, next ? 1 : 0);
  // Without a collection the fill uses the shared cell that holds 0, so this enumerator has no
  // cell to forget in dealloc. At the end the span is empty, and the returned 0 stops the loop.
  return ns_fast_enumeration_fill(env, 0, ids, 0, state, buffer, capacity);
}

void NSDirectoryEnumerator_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> strings;
  if (NsDirectoryEnumeratorState* s = walk_of(env, self)) strings = std::move(s->entry_strings);
  for (GuestAddr str : strings) objc_release(env, str);
  objc_free_object(env, self);
}

constexpr HostMethod kManagerClass[] = {
    {"defaultManager", host_fn<&NSFileManager_class_defaultManager>},
};
// Readable is answered by existence and deletable by the writable mapping, so each pair shares a
// function.
constexpr HostMethod kManagerInstance[] = {
    {"fileExistsAtPath:", host_fn<&NSFileManager_fileExistsAtPath>, HostCallKind::leaf},
    {"isReadableFileAtPath:", host_fn<&NSFileManager_fileExistsAtPath>, HostCallKind::leaf},
    {"fileExistsAtPath:isDirectory:", host_fn<&NSFileManager_fileExistsAtPathIsDirectory>, HostCallKind::leaf},
    {"isWritableFileAtPath:", host_fn<&NSFileManager_isWritableFileAtPath>, HostCallKind::leaf},
    {"isDeletableFileAtPath:", host_fn<&NSFileManager_isWritableFileAtPath>, HostCallKind::leaf},
    {"createDirectoryAtPath:withIntermediateDirectories:attributes:error:",
     host_fn<&NSFileManager_createDirectoryWithIntermediates>},
    {"createDirectoryAtPath:attributes:", host_fn<&NSFileManager_createDirectoryAtPathAttributes>},
    {"createFileAtPath:contents:attributes:", host_fn<&NSFileManager_createFileAtPath>},
    {"removeItemAtPath:error:", host_fn<&NSFileManager_removeItemAtPath>},
    {"copyItemAtPath:toPath:error:", host_fn<&NSFileManager_copyItemAtPath>},
    {"moveItemAtPath:toPath:error:", host_fn<&NSFileManager_moveItemAtPath>},
    {"contentsOfDirectoryAtPath:error:", host_fn<&NSFileManager_contentsOfDirectoryAtPath>},
    {"directoryContentsAtPath:", host_fn<&NSFileManager_directoryContentsAtPath>},
    {"subpathsOfDirectoryAtPath:error:", host_fn<&NSFileManager_subpathsOfDirectoryAtPath>},
    {"subpathsAtPath:", host_fn<&NSFileManager_subpathsAtPath>},
    {"enumeratorAtPath:", host_fn<&NSFileManager_enumeratorAtPath>},
    {"attributesOfItemAtPath:error:", host_fn<&NSFileManager_attributesOfItemAtPath>},
    {"fileAttributesAtPath:traverseLink:", host_fn<&NSFileManager_fileAttributesAtPath>},
    {"currentDirectoryPath", host_fn<&NSFileManager_currentDirectoryPath>},
    {"changeCurrentDirectoryPath:", host_fn<&NSFileManager_changeCurrentDirectoryPath>},
    {"createSymbolicLinkAtPath:withDestinationPath:error:", host_fn<&NSFileManager_createSymbolicLink>},
    {"destinationOfSymbolicLinkAtPath:error:", host_fn<&NSFileManager_destinationOfSymbolicLink>},
    {"displayNameAtPath:", host_fn<&NSFileManager_displayNameAtPath>},
    {"contentsAtPath:", host_fn<&NSFileManager_contentsAtPath>},
};
GuestAddr NSFileManager_delegate(Environment& env, GuestAddr self, GuestAddr) {
  NsFileManagerState* st = objc_host_object_get_nsfilemanager(objc_runtime(env), self);
  return st ? st->delegate : 0;
}
// The delegate is stored without a retain, as Cocoa delegates are, so the app has to clear it
// before the delegate dies. A manager gets its state record with the first delegate that is not
// nil.
void NSFileManager_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  ObjcRuntime& rt = objc_runtime(env);
  if (NsFileManagerState* st = objc_host_object_get_nsfilemanager(rt, self)) st->delegate = delegate;
  else if (delegate) objc_host_object_insert_nsfilemanager(rt, self, NsFileManagerState{delegate});
}

bool NSFileManager_linkItemAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr from, GuestAddr to,
                                  GuestAddr error_out) {
  return ns_file_manager_perform(env, self, NsFileOp::link, {from, to}, error_out);
}

// The older forms without an error argument, through the newer ones so the app's overrides run.
bool NSFileManager_createSymbolicLinkPathContent(Environment& env, GuestAddr self, GuestAddr, GuestAddr path,
                                                 GuestAddr dest) {
  return objc_send_named(env, self, "createSymbolicLinkAtPath:withDestinationPath:error:", {path, dest, 0}) & 0xff;
}
GuestAddr NSFileManager_pathContentOfSymbolicLink(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return objc_send_named(env, self, "destinationOfSymbolicLinkAtPath:error:", {path, 0});
}
bool NSFileManager_changeFileAttributes(Environment& env, GuestAddr self, GuestAddr, GuestAddr attributes,
                                        GuestAddr path) {
  return objc_send_named(env, self, "setAttributes:ofItemAtPath:error:", {attributes, path, 0}) & 0xff;
}
GuestAddr NSFileManager_fileSystemAttributesAtPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return objc_send_named(env, self, "attributesOfFileSystemForPath:error:", {path, 0});
}

// Something is there and the host would let it be run (a folder: searched).
bool NSFileManager_isExecutableFileAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  std::string p = text_of(env, path);
  if (ns_file_kind(env, p) == NsFileKind::absent) return false;
  // Tested before the mapping, because the virtual folders have no host path and would otherwise
  // count as not executable.
  if (fs_is_dir(env_fs(env), p)) return true;
  std::optional<MappedPath> m = fs_host_path(env_fs(env), p);
  return m && ::access(m->host.c_str(), X_OK) == 0;
}

bool same_file_bytes(const fsys::path& a, const fsys::path& b) {
  HostFd fa(::open(a.c_str(), O_RDONLY | O_CLOEXEC)), fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
  if (fa.get() < 0 || fb.get() < 0) return false;
  char ba[16384], bb[16384];
  for (;;) {
    ssize_t ra = ::read(fa.get(), ba, sizeof ba);
    if (ra < 0 && errno == EINTR) continue;
    if (ra < 0) return false;
    ssize_t rb = 0;
    // The second file may come in smaller pieces than the first, so it is read on until both
    // buffers hold the same count.
    while (rb < ra) {
      ssize_t r = ::read(fb.get(), bb + rb, size_t(ra - rb));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      rb += r;
    }
    // The first file is at its end; the files are equal only if the second has not one byte more.
    if (ra == 0) {
      char extra;
      return ::read(fb.get(), &extra, 1) == 0;
    }
    if (std::memcmp(ba, bb, size_t(ra)) != 0) return false;
  }
}

// Links are compared as links (the same destination text), files by their bytes, folders by
// their names and then item by item; a tree deeper than the limit counts as different.
bool contents_equal(Environment& env, const std::string& a, const std::string& b, int depth) {
  GuestFileSystem& fs = env_fs(env);
  std::optional<std::string> la = fs_read_link(fs, a), lb = fs_read_link(fs, b);
  // A link matches only another link with the same text, even when a file with the same bytes
  // stands on the other side.
  if (la || lb) return la && lb && *la == *lb;
  std::optional<MappedPath> ma = fs_host_path(fs, a), mb = fs_host_path(fs, b);
  struct stat sa, sb;
  if (!ma || !mb || ::stat(ma->host.c_str(), &sa) != 0 || ::stat(mb->host.c_str(), &sb) != 0) return false;
  // The same device and inode mean one and the same item, so hard links and identical paths need
  // no reading.
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
  if (S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode))
    return sa.st_size == sb.st_size && same_file_bytes(ma->host, mb->host);
  if (!S_ISDIR(sa.st_mode) || !S_ISDIR(sb.st_mode) || depth <= 0) return false;
  std::optional<std::vector<std::string>> na = ns_directory_listing(env, a), nb = ns_directory_listing(env, b);
  // The listings come sorted and without duplicates, so comparing them in order compares the sets
  // of names.
  if (!na || !nb || *na != *nb) return false;
  for (const std::string& name : *na)
    if (!contents_equal(env, ns_path_join(a, name), ns_path_join(b, name), depth - 1)) return false;
  return true;
}
bool NSFileManager_contentsEqualAtPath(Environment& env, GuestAddr, GuestAddr, GuestAddr a, GuestAddr b) {
  std::string pa = text_of(env, a), pb = text_of(env, b);
  if (pa.empty() || pb.empty()) return false;
  return contents_equal(env, pa, pb, 64);
}

// The display names of the path's pieces below "/", or nil when nothing is there.
GuestAddr NSFileManager_componentsToDisplayForPath(Environment& env, GuestAddr, GuestAddr, GuestAddr path) {
  std::string p = text_of(env, path);
  if (p.empty() || ns_file_kind(env, p) == NsFileKind::absent) return 0;
  std::string normal = fs_normalize_path(env_fs(env), p);
  std::vector<std::string> parts;
  // Starts at 1 to pass the leading slash. For "/a/bc" the slash is found at 2, giving "a"; the
  // second round finds none, takes the size 5 as the end and gives "bc". "/" alone gives an empty
  // array.
  for (size_t i = 1; i < normal.size();) {
    size_t slash = normal.find('/', i);
    if (slash == std::string::npos) slash = normal.size();
    parts.push_back(normal.substr(i, slash - i));
    i = slash + 1;
  }
  return autoreleased_array_of(env, parts);
}

constexpr HostMethod kManagerMore[] = {
    {"attributesOfFileSystemForPath:error:", host_fn<&NSFileManager_attributesOfFileSystem>},
    {"delegate", host_fn<&NSFileManager_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&NSFileManager_setDelegate>, HostCallKind::leaf},
    {"linkItemAtPath:toPath:error:", host_fn<&NSFileManager_linkItemAtPath>},
    {"createSymbolicLinkAtPath:pathContent:", host_fn<&NSFileManager_createSymbolicLinkPathContent>},
    {"pathContentOfSymbolicLinkAtPath:", host_fn<&NSFileManager_pathContentOfSymbolicLink>},
    {"changeFileAttributes:atPath:", host_fn<&NSFileManager_changeFileAttributes>},
    {"fileSystemAttributesAtPath:", host_fn<&NSFileManager_fileSystemAttributesAtPath>},
    {"isExecutableFileAtPath:", host_fn<&NSFileManager_isExecutableFileAtPath>},
    {"contentsEqualAtPath:andPath:", host_fn<&NSFileManager_contentsEqualAtPath>},
    {"componentsToDisplayForPath:", host_fn<&NSFileManager_componentsToDisplayForPath>},
    {"URLForDirectory:inDomain:appropriateForURL:create:error:", host_fn<&NSFileManager_URLForDirectory>},
};
constexpr HostMethod kEnumeratorInstance[] = {
    {"nextObject", host_fn<&NSDirectoryEnumerator_nextObject>, HostCallKind::leaf},
    {"allObjects", host_fn<&NSDirectoryEnumerator_allObjects>},
    {"skipDescendants", host_fn<&NSDirectoryEnumerator_skipDescendants>, HostCallKind::leaf},
    {"skipDescendents", host_fn<&NSDirectoryEnumerator_skipDescendants>, HostCallKind::leaf},
    {"fileAttributes", host_fn<&NSDirectoryEnumerator_fileAttributes>},
    {"directoryAttributes", host_fn<&NSDirectoryEnumerator_directoryAttributes>},
    {"level", host_fn<&NSDirectoryEnumerator_level>, HostCallKind::leaf},
    {"countByEnumeratingWithState:objects:count:", host_fn<&NSDirectoryEnumerator_countByEnumerating>},
    {"dealloc", host_fn<&NSDirectoryEnumerator_dealloc>},
};
constexpr HostClassDescriptor kFilemanClasses[] = {
    {"NSFileManager", kManagerClass, kManagerInstance, "NSObject"},
    {"NSDirectoryEnumerator", {}, kEnumeratorInstance, "NSEnumerator"},
};
constexpr HostCategoryDescriptor kFilemanCategories[] = {
    {"NSFileManager", {}, kManagerMore},
};

}  // namespace

// Runs one file operation the way Cocoa describes it to delegates: ask whether to start, do the
// work, and on failure ask whether to go on. YES from this function therefore means done, declined
// by the delegate, or failed and waved through, so a caller cannot conclude from it that the files
// changed.
bool ns_file_manager_perform(Environment& env, GuestAddr manager, NsFileOp op, const NsFileOpItems& items,
                             GuestAddr error_out) {
  const FileOpWords words = words_of(op);
  // Looked up each time it is needed, because guest code run by a question may set another
  // delegate.
  auto delegate_of = [&]() -> GuestAddr {
    NsFileManagerState* st = objc_host_object_get_nsfilemanager(objc_runtime(env), manager);
    return st ? st->delegate : 0;
  };
  bool as_urls = false;
  GuestAddr delegate = delegate_of();
  std::string should = delegate_question(env, delegate, "should" + std::string(words.verb), items, as_urls);
  // Declining is not an error: the call answers YES, nothing is touched and error_out stays
  // unwritten.
  if (!should.empty() && !ask_delegate(env, manager, delegate, should, items, as_urls, std::nullopt)) return true;
  const std::string from = text_of(env, items.from_path);
  bool ok = false;
  switch (op) {
    case NsFileOp::copy: ok = copy_item(env, from, text_of(env, items.to_path)); break;
    case NsFileOp::move: ok = move_item(env, from, text_of(env, items.to_path)); break;
    case NsFileOp::link: ok = link_item(env, from, text_of(env, items.to_path)); break;
    case NsFileOp::remove: ok = remove_item(env, from); break;
  }
  if (ok) return true;
  // Made before the second question since the delegate receives it; the same object goes to the
  // app if the delegate does not wave the failure through.
  GuestAddr error = ns_error_new(env, kCocoaDomain, words.code, words.text);
  delegate = delegate_of();  // the should-question ran guest code
  std::string proceed =
      delegate_question(env, delegate, "shouldProceedAfterError:" + std::string(words.gerund), items, as_urls);
  if (!proceed.empty() && ask_delegate(env, manager, delegate, proceed, items, as_urls, error)) return true;
  if (error_out) env_memory(env).write_u32(error_out, error);
  return false;
}

// The move itself, without delegate questions or an error object; replaceItemAtURL uses it for its
// intermediate steps, which the app did not ask for one by one.
bool ns_file_move_item(Environment& env, const std::string& from, const std::string& to) {
  return move_item(env, from, to);
}
bool ns_file_remove_item(Environment& env, const std::string& path) { return remove_item(env, path); }

NsFileKind ns_file_kind(Environment& env, std::string_view path) {
  GuestFileSystem& fs = env_fs(env);
  // One mapping and one host query; only a path that does not map can still be one of the
  // virtual folders ("/" and the home's and bundle's ancestors).
  std::optional<MappedPath> m = fs_host_path(fs, path);
  if (!m) return fs_is_dir(fs, path) ? NsFileKind::directory : NsFileKind::absent;
  struct stat st;
  if (::stat(m->host.c_str(), &st) != 0) return NsFileKind::absent;
  return S_ISDIR(st.st_mode) ? NsFileKind::directory : NsFileKind::file;
}

std::optional<GuestAddr> ns_file_attributes(Environment& env, std::string_view path) {
  if (path.empty()) return std::nullopt;
  GuestFileSystem& fs = env_fs(env);
  GuestAddr size_key = ns_string_intern(env, "NSFileSize");
  GuestAddr type_key = ns_string_intern(env, "NSFileType");
  // Links come first, so that the link is described and not its destination. A link's size is the
  // length of its destination text, so one to "/a/b" reports 4.
  if (std::optional<std::string> dest = fs_read_link(fs, path)) {
    const NsPair pairs[] = {{size_key, uint_number(env, dest->size())},
                            {type_key, ns_string_intern(env, "NSFileTypeSymbolicLink")}};
    return dictionary_autoreleased(env, pairs);
  }
  std::optional<MappedPath> m = fs_host_path(fs, path);
  struct stat st;
  if (!m || ::stat(m->host.c_str(), &st) != 0) return std::nullopt;
  double unix_seconds = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
  // A file modified at Unix time 978307201.5 gets the date 1.5. Times before 1970 are raised to 0
  // and become -978307200.
  GuestAddr date = objc_autorelease(env, ns_date_new(env, std::max(unix_seconds, 0.0) - kUnixToReference));
  const NsPair pairs[] = {
      {size_key, uint_number(env, uint64_t(st.st_size))},
      {type_key, ns_string_intern(env, S_ISDIR(st.st_mode) ? "NSFileTypeDirectory" : "NSFileTypeRegular")},
      {ns_string_intern(env, "NSFileModificationDate"), date},
  };
  return dictionary_autoreleased(env, pairs);
}

std::optional<std::vector<std::string>> ns_directory_listing(Environment& env, std::string_view path) {
  GuestFileSystem& fs = env_fs(env);
  std::optional<MappedPath> m = fs_host_path(fs, path);
  if (!m) return std::nullopt;
  DIR* dir = ::opendir(m->host.c_str());
  if (!dir) return std::nullopt;
  // Ordered by std::string's comparison, which is byte-wise; each name once.
  std::set<std::string> names;
  const bool home = fs_is_home(fs, path);
  while (dirent* d = ::readdir(dir)) {
    std::string_view name = d->d_name;
    // The emulator's own files in the home, such as the one with the link table, are hidden from
    // the app; the same name in another folder is listed.
    if (name == "." || name == ".." || (home && fs_is_own_file_name(name))) continue;
    names.insert(utf8_lossy(name));
  }
  ::closedir(dir);
  // The links exist in the table alone and have to be added to what the host lists. A name found
  // in both places appears once.
  for (std::string& link : fs_symlink_names_in_dir(fs, path)) names.insert(std::move(link));
  return std::vector<std::string>(names.begin(), names.end());
}

void ns_collect_subpaths(Environment& env, std::string_view root, std::string_view prefix,
                         std::vector<std::string>& out) {
  GuestFileSystem& fs = env_fs(env);
  std::string start = prefix.empty() ? std::string(root) : ns_path_join(root, prefix);
  std::optional<MappedPath> m = fs_host_path(fs, start);
  // Begins the list of ancestors with the start folder, in the same identity form that collect
  // compares, so a link straight back to it is listed but not entered.
  std::vector<std::string> on_path{m ? m->host.lexically_normal().string()
                                     : fs_resolve_symlinks(fs, fs_normalize_path(fs, start))};
  collect(env, root, prefix, out, on_path);
}

std::span<const HostClassDescriptor> foundation_fileman_classes() { return kFilemanClasses; }
std::span<const HostCategoryDescriptor> foundation_fileman_categories() { return kFilemanCategories; }

}  // namespace vh
