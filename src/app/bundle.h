// The opened app folder: where its Info.plist, executable and sandbox are, and the few values
// the rest of the system reads from it (text keys of Info.plist, the bundle identifier, the
// folder's name, the entitlements and the keychain access group).
#pragma once
#include "common/plist.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vh {

// Made once by bundle_open and never changed afterwards.
struct AppBundle {
  std::filesystem::path folder;      // the app folder as app loading found it (not made absolute)
  std::filesystem::path executable;  // folder joined with CFBundleExecutable; an existing file
  PlistValue info_plist;             // the whole Info.plist, a dictionary in file order
  std::filesystem::path sandbox;     // sandbox root joined with the sandbox name; may not exist yet
};

// Reads and checks the app folder. On failure the error text: "<Info.plist path>: <reader
// text>", "<Info.plist path>: root is not a dictionary", "Info.plist has no CFBundleExecutable",
// "executable missing: <path>" (also for a name that would leave the app folder), or a text
// naming a bundle identifier that cannot be one sandbox folder name.
std::variant<AppBundle, std::string> bundle_open(const std::filesystem::path& folder,
                                                 const std::filesystem::path& sandbox_root);

// A file of the app folder named by a relative text: nothing when the text is empty, absolute,
// has a drive or root, or climbs out of the folder, lexically or through symbolic links.
std::optional<std::filesystem::path> file_in_folder(const std::filesystem::path& folder, std::string_view name);

// The value of an Info.plist key when it is a text.
std::optional<std::string> bundle_info_string(const AppBundle& bundle, std::string_view key);
// CFBundleIdentifier when it is a text, otherwise empty (never the executable's name).
std::string bundle_identifier(const AppBundle& bundle);
// The app folder's last component, e.g. "Game.app".
std::string bundle_folder_name(const AppBundle& bundle);

// The entitlements: Entitlements.plist when it holds a dictionary, else the last XML property
// list embedded in the executable (its code signature) when that is a dictionary with an
// "application-identifier". Read from disk on every call.
std::optional<PlistDict> bundle_read_entitlements(const AppBundle& bundle);
// The first of "keychain-access-groups" when it is a text, else "application-identifier".
std::optional<std::string> bundle_keychain_access_group(const AppBundle& bundle);

// A host path as text: bytes that are not UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace vh
