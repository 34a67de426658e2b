// The app's icon in its app folder: the largest square PNG among the names Info.plist lists and
// the usual fallbacks, and the box filter that shrinks it for the window and the launcher.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/image.h"

namespace vh {

struct AppBundle;

// The icon names to try, in order: CFBundleIcons and CFBundleIcons~ipad (their primary icon's
// files), CFBundleIconFiles, CFBundleIconFile, then "Icon.png", "Icon@2x.png", "Icon-72.png" and
// "iTunesArtwork". Values of other kinds are skipped.
std::vector<std::string> app_icon_candidates(const AppBundle& bundle);

// The largest square PNG found under the candidate names (each tried as itself and with the
// "@2x", "~iphone" and "~ipad" forms), the first one among equal sizes. Names that lead out of the
// app folder, unreadable files, other formats and images over the pixel limit are skipped.
std::optional<CgImageState> app_icon_find(const AppBundle& bundle);

// The icon as side × side pixels, each the truncated average of the box of source pixels it
// covers; the icon itself when side is not below its width.
CgImageState app_icon_shrink(const CgImageState& icon, uint32_t side);

}  // namespace vh
