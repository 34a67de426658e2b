// The launcher's embedded fonts under the keys of its look. The look's own faces are not packaged
// for Debian, so each key holds the face chosen in its place: "inter" Inter Regular (fonts-inter),
// "orbitron" Jura Regular (fonts-jura), "space-mono" and "space-mono-bold" JetBrains Mono Regular
// and Bold (fonts-jetbrains-mono). Every family ends with DejaVu Sans (fonts-dejavu-core) and then
// Droid Sans Fallback (fonts-droid-fallback), in place of the toolkit's own fonts, so accented,
// Cyrillic and Greek letters and Chinese and Japanese app names have glyphs (Hangul has none).
#pragma once
#include <cstdint>
#include <span>

namespace vh {
enum class LauncherFontKey { Inter, Orbitron, SpaceMono, SpaceMonoBold, Fallback, CjkFallback };
// The fonts every family ends with, in the order their glyphs are taken.
inline constexpr LauncherFontKey kLauncherFallbackFonts[] = {LauncherFontKey::Fallback, LauncherFontKey::CjkFallback};
std::span<const uint8_t> launcher_font(LauncherFontKey key);
}  // namespace vh
