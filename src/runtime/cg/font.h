// Fonts: the two host faces (regular and bold) that all text is drawn with, found once on first
// use; CGFont objects made from them or from the app's font data, their metrics and tables;
// the context's font and glyph drawing, which turns outlines into device polylines painted by
// the text drawing mode.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/cg/font_face.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// One host face: searched for once, never refreshed. The face is parsed on first use and kept.
struct CgHostFontCell {
  bool searched = false;
  CgFontBytes bytes;  // none: no file was found
  bool parsed = false;
  std::shared_ptr<const CgFontFace> face;  // none: the bytes do not parse
};

// The font part of the framework state (env_state<CgFontsState>(env)).
struct CgFontsState {
  CgHostFontCell regular, bold;
  // The wide-coverage faces that UIKit text takes the characters from that the text face lacks
  // (arrows, check marks, circled letters and the like).
  CgHostFontCell symbols_regular, symbols_bold;
};

// The host record of a CGFont: the face parsed from the bytes it was made from, kept for the
// object's life.
struct CgFontState {
  std::shared_ptr<const CgFontFace> face;
};
VH_HOST_STATE_ACCESSORS(CgFontState, cgfont)

// The folders searched, in order: WINDIR's "\Fonts" (only when windir is given), then the fixed
// folders of the host systems that have fonts.
std::vector<std::filesystem::path> cg_host_font_folders(const char* windir);
// The first file that can be read whole, by the face's names in order, each looked for in every
// folder in turn. With `symbols` only the wide-coverage face is looked for.
std::optional<std::vector<uint8_t>> cg_host_font_search(std::span<const std::filesystem::path> folders, bool bold,
                                                        bool symbols = false);

// The parsed host face; none when it is missing or does not parse.
std::shared_ptr<const CgFontFace> cg_host_face(Environment& env, bool bold);
// The wide-coverage host face for the characters the text face has no glyph for; none when it is
// not installed.
std::shared_ptr<const CgFontFace> cg_host_symbol_face(Environment& env, bool bold);

// A new CGFont (+1) of face 0 of the bytes; 0 when they do not parse.
GuestAddr cg_font_new_from_bytes(Environment& env, CgFontBytes bytes);
// The face of a usable font; none for an id that is not a CGFont.
const CgFontFace* cg_font_face(Environment& env, GuestAddr font);
// A new CGFont (+1) of the host face the name asks for (bold for a bold, black or heavy name).
GuestAddr cg_font_new_named(Environment& env, std::string_view name);
// The current state's font (retained once however many saved states hold it).
void cg_set_context_font(Environment& env, GuestAddr context, GuestAddr font);
// Draws the glyphs at the text position with the current state's font, size, text matrix,
// character spacing and drawing mode, and advances the text position.
void cg_show_glyphs(Environment& env, GuestAddr context, std::span<const uint16_t> glyphs);

std::span<const HostFunctionEntry> cg_font_functions();
std::span<const HostClassDescriptor> cg_font_classes();

}  // namespace vh
