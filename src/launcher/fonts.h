// The launcher's embedded fonts under the keys of its look. Debian carries none of the faces the
// look was drawn with, so each key holds the nearest face of fonts-liberation2 / fonts-dejavu-core:
// "inter" Liberation Sans, "orbitron" DejaVu Sans Bold, "space-mono" Liberation Mono, "space-mono-bold"
// Liberation Mono Bold, and DejaVu Sans (wide coverage) in place of the toolkit's own fonts.
#pragma once
#include <cstdint>
#include <span>

namespace vh {
enum class LauncherFontKey { Inter, Orbitron, SpaceMono, SpaceMonoBold, Fallback };
std::span<const uint8_t> launcher_font(LauncherFontKey key);
}  // namespace vh
