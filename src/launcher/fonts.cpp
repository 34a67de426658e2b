// The look's fonts, carried in the program as read-only data (assembled in from Debian's font
// packages at build time).
#include "launcher/fonts.h"

// The assembler copies the file's bytes between two global labels, so a font's length is the
// distance from its _begin to its _end label and no size is kept. Both macro arguments end up in
// the asm text, so `file` has to be a string literal. .previous returns to the section in use
// before, so whatever the compiler emits next does not land in .rodata.
#define VH_EMBED(name, file)                                                      \
  asm(".section .rodata\n.balign 16\n.global " #name "_begin\n" #name "_begin:\n" \
      ".incbin \"" file "\"\n.global " #name "_end\n" #name "_end:\n.previous\n")
VH_EMBED(vh_font_sans, VH_FONT_SANS);
VH_EMBED(vh_font_display, VH_FONT_DISPLAY);
VH_EMBED(vh_font_mono, VH_FONT_MONO);
VH_EMBED(vh_font_mono_bold, VH_FONT_MONO_BOLD);
VH_EMBED(vh_font_fallback, VH_FONT_FALLBACK);
VH_EMBED(vh_font_cjk_fallback, VH_FONT_CJK_FALLBACK);

// C linkage keeps these names the same as the labels written in the asm text.
extern "C" const uint8_t vh_font_sans_begin[], vh_font_sans_end[], vh_font_display_begin[], vh_font_display_end[],
    vh_font_mono_begin[], vh_font_mono_end[], vh_font_mono_bold_begin[], vh_font_mono_bold_end[],
    vh_font_fallback_begin[], vh_font_fallback_end[], vh_font_cjk_fallback_begin[], vh_font_cjk_fallback_end[];

namespace vh {
namespace {
std::span<const uint8_t> span(const uint8_t* b, const uint8_t* e) { return {b, static_cast<size_t>(e - b)}; }
}  // namespace

std::span<const uint8_t> launcher_font(LauncherFontKey key) {
  switch (key) {
    case LauncherFontKey::Inter: return span(vh_font_sans_begin, vh_font_sans_end);
    case LauncherFontKey::Orbitron: return span(vh_font_display_begin, vh_font_display_end);
    case LauncherFontKey::SpaceMono: return span(vh_font_mono_begin, vh_font_mono_end);
    case LauncherFontKey::SpaceMonoBold: return span(vh_font_mono_bold_begin, vh_font_mono_bold_end);
    case LauncherFontKey::Fallback: return span(vh_font_fallback_begin, vh_font_fallback_end);
    case LauncherFontKey::CjkFallback: return span(vh_font_cjk_fallback_begin, vh_font_cjk_fallback_end);
  }
  // Reached only by a value that is no enumerator: the caller gets an empty span.
  return {};
}

}  // namespace vh
