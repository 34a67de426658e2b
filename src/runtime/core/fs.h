// The guest file system: the phone's name space as the app sees it (a home folder under
// /var/mobile/Applications, the bundle inside it, a current directory) turned into host paths.
// Paths in the bundle map read-only onto the app folder, other paths in the home map writable onto
// the sandbox folder, "/" and the home's ancestors are directories with no host side, and
// everything else is absent. Symbolic links that the app makes never reach the host: they live in
// the record's table, kept on disk as the journal file "symlinks" in the sandbox folder.
//
// No operation fails with an exception: each answers with an empty result, false or nothing, and
// the calling host function turns that into the guest's own error.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

struct AppBundle;

// The fixed container identifier of the app's home folder.
inline constexpr std::string_view kFsContainerId = "A1B2C3D4-0000-4000-8000-7B35D2F04C18";

// Links followed per lookup before the path reached is taken as it stands (stops link loops).
inline constexpr int kFsMaxLinkSubstitutions = 32;

// The mapping of one guest path onto the host.
struct MappedPath {
  std::filesystem::path host;
  bool writable = false;  // false inside the app folder: no opening for writing, creating, truncating
};

// The guest's file system; one per Environment, made by fs_new.
struct GuestFileSystem {
  std::string home_path;                 // "/var/mobile/Applications/<container id>", no trailing "/"
  std::string bundle_path;               // home_path + "/" + the app folder's name
  std::filesystem::path app_folder;      // host folder behind bundle_path (read-only)
  std::filesystem::path sandbox_folder;  // host folder behind the rest of the home (writable)
  std::string executable_name;           // CFBundleExecutable, or empty
  std::string current_dir = "/";         // always a normalised guest path
  // Link path (in fs_normalize_link_path form) -> destination exactly as the app gave it, in
  // byte-wise ascending order of link path; every walk over the table goes in this order.
  std::map<std::string, std::string> symlinks;
  std::filesystem::path symlinks_file;   // sandbox_folder / "symlinks"
  // The system frameworks' own bundles (Foundation's system bundles write them): the guest's
  // kFsSystemFrameworksPath, read-only, behind this host folder of the work folder; empty when
  // the sandbox does not lie in a work folder's "sandbox" folder (then nothing is mapped there).
  std::filesystem::path system_frameworks_folder;
};

inline constexpr std::string_view kFsSystemFrameworksPath = "/System/Library/Frameworks";
// The work folder's host folder for the system bundles of an app whose sandbox is the given
// folder: <work>/system/Frameworks beside <work>/sandbox/<name>; empty for another layout.
std::filesystem::path fs_system_frameworks_folder(const std::filesystem::path& sandbox_folder);

// The "symlinks" journal read: the table its lines leave, and whether it is already compact (one
// line per link, no removal, nothing after the last line feed; else loading rewrites it so).
struct FsLinkJournal {
  std::map<std::string, std::string> table;
  bool compact = true;
};
FsLinkJournal fs_parse_link_journal(std::string_view text);
// The compact journal of a table: "link<TAB>destination" and a line feed per link, in table order.
std::string fs_link_journal_text(const std::map<std::string, std::string>& table);

// The emulator's own files in the sandbox folder, beside the home's folders: the link table and
// the keychain. The guest can neither see nor touch them (nor the temporaries their rewrites
// make): no guest path maps onto them and listings of the home leave them out.
inline constexpr std::string_view kFsOwnFiles[] = {"symlinks", "keychain.plist"};
bool fs_is_own_file_name(std::string_view name);
// Whether the guest folder is the home, whose listings leave out the names fs_is_own_file_name
// answers true for.
bool fs_is_home(const GuestFileSystem& fs, std::string_view dir_path);
// Removes what interrupted rewrites of the emulator's own files and of the preferences domains
// left behind ("<file>.XXXXXX"), when older than a minute; fs_new does it at start.
void fs_remove_stale_temporaries(const GuestFileSystem& fs);

// Builds the record, creates the sandbox's "Documents", "Library/Caches", "Library/Preferences"
// and "tmp" folders (failures ignored) and loads the link table from the "symlinks" file.
// app_folder_name is the last component of the app folder (e.g. "Game.app"); executable_name is
// CFBundleExecutable when Info.plist holds it as a text, otherwise empty.
GuestFileSystem fs_new(const std::filesystem::path& app_folder,
                       const std::filesystem::path& sandbox_folder,
                       std::string_view app_folder_name, std::string_view executable_name);
// The same from the opened bundle: its folder, sandbox, folder name and CFBundleExecutable.
GuestFileSystem fs_new(const AppBundle& bundle);

// An absolute, clean guest path: relative paths start at current_dir, "/" and "\" both separate
// components, empty and "." components are dropped and ".." removes the previous one (never
// climbing above "/"). Links are not applied.
std::string fs_normalize_path(const GuestFileSystem& fs, std::string_view path);

// The link table applied to a normalised path, re-normalising after every substitution, at most
// kFsMaxLinkSubstitutions times.
std::string fs_resolve_symlinks(const GuestFileSystem& fs, std::string_view path);

// The form in which a link's own path is stored and looked up: normalised, links applied to its
// folder but not to its last component.
std::string fs_normalize_link_path(const GuestFileSystem& fs, std::string_view path);

// The host side of a normalised path whose links are already applied. Nothing for paths outside
// the home, for pieces the host would not read as one plain file name, and for paths that a host
// symbolic link inside the app folder or the sandbox would lead out of it. Host symbolic links
// that stay inside are resolved, so the returned path holds none.
std::optional<MappedPath> fs_map_to_host(const GuestFileSystem& fs, std::string_view path);

// The one entry for opening anything: nothing for an empty path, otherwise normalise, apply the
// links, map.
std::optional<MappedPath> fs_host_path(const GuestFileSystem& fs, std::string_view path);

// Whether the guest path names a directory: "/" and the ancestors of the home and the bundle
// always do; other paths when their host side is a folder.
bool fs_is_dir(const GuestFileSystem& fs, std::string_view path);

// Whether a link and its destination can be stored in the "symlinks" file, whose lines carry no
// escaping: the stored link path holds no tab or line feed, neither it nor the destination ends
// in a carriage return or holds a line feed, and both are UTF-8. The guest's symlink call asks
// this first and answers EINVAL when it is false.
bool fs_symlink_text_storable(const GuestFileSystem& fs, std::string_view link_path,
                              std::string_view destination);

// Adds a link; false when the link exists, its place is not writable or holds a host file or
// folder already, or the texts cannot be stored (fs_symlink_text_storable). The link's line is
// appended to the journal.
bool fs_create_symlink(GuestFileSystem& fs, std::string_view link_path, std::string_view destination);

// Removes a link from the table (the host is not touched); true when one was removed, and then
// the removal is appended to the journal.
bool fs_remove_symlink(GuestFileSystem& fs, std::string_view link_path);

// A link's destination text.
std::optional<std::string> fs_read_link(const GuestFileSystem& fs, std::string_view link_path);

// The names of the links lying directly in a directory, in table order, for merging into
// directory listings.
std::vector<std::string> fs_symlink_names_in_dir(const GuestFileSystem& fs, std::string_view dir_path);

}  // namespace vh
