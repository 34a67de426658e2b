// NSFileManager and NSDirectoryEnumerator: tests, attributes, listings, walks and the changes the
// app makes to its sandbox. Every path is a guest path and reaches the host only through the
// guest file system (runtime/core/fs.h); the app's symbolic links live in its link table.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

enum class NsFileKind { absent, file, directory };

// What a guest path names; links of the table are followed.
NsFileKind ns_file_kind(Environment& env, std::string_view path);
// The attribute dictionary of a path (autoreleased): a table link's two entries, or the host
// item's size, type and modification date; nothing when the path names nothing.
std::optional<GuestAddr> ns_file_attributes(Environment& env, std::string_view path);
// The names in a folder with its table links merged in, sorted by their UTF-8 bytes, each once;
// nothing when the path is no listable folder.
std::optional<std::vector<std::string>> ns_directory_listing(Environment& env, std::string_view path);
// Appends the relative paths below root (joined to prefix) in pre-order. A folder that is
// already on the way down from root (reached again through a link) is listed but not entered.
void ns_collect_subpaths(Environment& env, std::string_view root, std::string_view prefix,
                         std::vector<std::string>& out);

// The host state of an NSDirectoryEnumerator.
struct NsDirectoryEnumeratorState {
  std::string root;                   // as the app passed it
  std::vector<std::string> entries;   // relative paths, walk order
  std::vector<GuestAddr> entry_strings;  // one owned NSString per entry
  std::optional<std::string> skip_prefix;
  size_t cursor = 0;  // the next entry; cursor - 1 is the current one
};
VH_HOST_STATE_ACCESSORS(NsDirectoryEnumeratorState, nsdirectoryenumerator)

// The host state of an NSFileManager that was given a delegate (not retained, as documented).
struct NsFileManagerState {
  GuestAddr delegate = 0;
};
VH_HOST_STATE_ACCESSORS(NsFileManagerState, nsfilemanager)

// The operations on items that a file manager's delegate is asked about.
enum class NsFileOp { copy, move, link, remove };
// The guest objects an operation names: the paths as NSStrings (to_path 0 for a removal), and the
// URLs when the app called a URL form, whose delegate is then asked the URL questions first.
struct NsFileOpItems {
  GuestAddr from_path = 0, to_path = 0;
  GuestAddr from_url = 0, to_url = 0;
};
// Copies, moves, hard-links or removes an item for the manager: its delegate is asked whether to
// go ahead (NO: nothing is done and the answer is YES) and, after a failure, whether to go on as
// if it had worked; otherwise the failure's NSError goes through error_out when it is given.
bool ns_file_manager_perform(Environment& env, GuestAddr manager, NsFileOp op, const NsFileOpItems& items,
                             GuestAddr error_out);

// The plain moves and removals behind those, which ask no delegate: false when nothing was done.
bool ns_file_move_item(Environment& env, const std::string& from, const std::string& to);
bool ns_file_remove_item(Environment& env, const std::string& path);

std::span<const HostClassDescriptor> foundation_fileman_classes();
// The file-system description, the sandbox folders as URLs, hard links, comparisons, the
// delegate and the older forms: a second record of NSFileManager.
std::span<const HostCategoryDescriptor> foundation_fileman_categories();


}  // namespace vh
