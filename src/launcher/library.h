// The launcher's library: one entry per app, kept in library.plist in the per-user data folder,
// with the file names of the apps' logs and icons beside it. The file is replaced whole through a
// temporary file; a file that cannot be read is kept aside, never overwritten.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/plist.h"

namespace vh {

enum class AppStatusKind { New, Played, Unsupported, Crashed, Damaged };

struct AppStatus {
  AppStatusKind kind = AppStatusKind::New;
  std::string reason;  // Unsupported and Crashed only
  friend bool operator==(const AppStatus&, const AppStatus&) = default;
};

struct LibraryEntry {
  std::filesystem::path path;
  std::string name, bundle_id, version, min_os;
  std::optional<std::filesystem::path> icon;
  uint64_t added = 0, last_played = 0;
  AppStatus status;
  std::string checked_with;
  // The file as it was when the entry was read from it (app_input_stamp); empty when unknown.
  std::string file_stamp;
  friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

// "new", "played", "unsupported:" + reason, "crashed:" + reason, "damaged", and back.
std::string launcher_status_text(const AppStatus& status);
AppStatus launcher_status_read(std::string_view text);

// vornhaven_data_folder(), or ./Vornhaven when it names none.
std::filesystem::path launcher_data_dir();

// Every Unicode scalar value other than ASCII letters, digits, "-" and "." becomes one "_".
std::string launcher_sanitize_file_name(std::string_view text);
std::filesystem::path launcher_log_path(const LibraryEntry& entry, const std::filesystem::path& data_folder);
std::filesystem::path launcher_icon_path(const LibraryEntry& entry, const std::filesystem::path& data_folder);

// The text of a string value, else empty; an integer in 0 to 2^64 - 1, else 0.
std::string launcher_dict_string(const PlistDict& dict, std::string_view key);
uint64_t launcher_dict_integer(const PlistDict& dict, std::string_view key);

// Invalid UTF-8 and characters XML cannot carry become U+FFFD.
std::string launcher_xml_safe(std::string_view text);
// Whether a path can be stored and read back to the same bytes.
bool launcher_path_storable(const std::filesystem::path& path);

// The entry's dictionary in the file's key order.
PlistDict launcher_entry_dictionary(const LibraryEntry& entry);

// What loading found. A file that exists but could not be used whole was kept aside (renamed when
// nothing of it was read, copied when part of it was); `notice` then says so. When that failed,
// `save_blocked` is set and nothing may be saved this session.
struct LibraryLoad {
  std::vector<LibraryEntry> entries;
  std::optional<std::string> notice;
  bool save_blocked = false;
};
LibraryLoad launcher_load_library(const std::filesystem::path& data_folder);

// Writes the whole list as XML through a temporary file renamed over library.plist; the error text.
std::optional<std::string> launcher_save_library(const std::filesystem::path& data_folder,
                                                 const std::vector<LibraryEntry>& entries);

// Replaces a file by new bytes through a temporary file in its folder, flushed and renamed over
// it; the folder is synced. The error text on failure, the old file then untouched.
std::optional<std::string> launcher_write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

inline constexpr std::string_view kLibraryBlockedText = "the unreadable library file could not be moved aside";

}  // namespace vh
