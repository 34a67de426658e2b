// The system frameworks' own bundles, found by identifier (+[NSBundle bundleWithIdentifier:],
// CFBundleGetBundleWithIdentifier): com.apple.UIKit with its keyboard click "Tock.aiff", and
// com.apple.Foundation, com.apple.CoreFoundation, com.apple.CoreGraphics and com.apple.QuartzCore
// with no resources. Each is a folder of the guest's /System/Library/Frameworks, which the guest
// file system maps read-only onto the work folder's system/Frameworks; the folder's files (an
// Info.plist, the click) are written there on the first lookup of a process and kept, rewritten
// only when they differ from what this code makes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

struct Environment;

// The guest path of the system bundle with the identifier, its files in place; none for another
// identifier, or when the guest file system maps no system folder or its files cannot be written.
std::optional<std::string> ns_system_bundle_path(Environment& env, std::string_view identifier);
// Puts the files of the system bundle a normalised guest path lies in in place (nothing for a
// path elsewhere), so a bundle made by path finds them as one made by identifier does.
void ns_system_bundle_place_for_path(Environment& env, std::string_view guest_path);
// The guest paths of every system bundle, their files in place; none when no system folder is
// mapped (or a bundle's files cannot be written).
std::vector<std::string> ns_system_bundle_paths(Environment& env);

// The click of UIKit's Tock.aiff: 16-bit big-endian PCM mono at 44100 Hz, 30 ms, made by this
// code (a decaying 2.2 kHz tone over a short noise burst), the same bytes on every run.
std::vector<uint8_t> ns_system_tock_aiff();

}  // namespace vh
