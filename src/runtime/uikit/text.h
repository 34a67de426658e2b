// Text drawn and measured by UIKit with the host's regular or bold face (never the app's fonts):
// the width, rasterising and line-drawing primitives, the sizes and drawing of NSString's UIKit
// methods (a category on NSString), and the label drawing the system's controls use. Without a
// usable host face sizes fall back to estimates and nothing is drawn.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/uikit/text_layout.h"

namespace vh {

struct Environment;
class CgFontFace;

// The (size, bold) of a UIFont; nil gives nil_size, an object that is not a UIFont 12 points,
// both regular.
struct UiTextFont {
  float size = 12;
  bool bold = false;
};
UiTextFont ui_text_font(Environment& env, GuestAddr font, float nil_size);

// Width and line height of the text with the host face; none without a usable face.
std::optional<UiTextExtent> ui_text_width(Environment& env, std::string_view text, float size, bool bold);
// The lines of the text in the host face at the size, wrapped at the width as NSString's drawing
// wraps them, the tab interval in the units of the size.
std::vector<std::string> ui_text_wrap_sized(Environment& env, std::string_view text, float size, bool bold,
                                            float max_width, float tab_interval = kUiTabInterval);

// Coverage of one line, row 0 at the top: width ceil(w) + 2, height ceil(line height) + 2, the
// pen starting at x 1 and the baseline at ascender × scale + 1.
struct UiTextImage {
  std::vector<uint8_t> coverage;
  uint32_t width = 0, height = 0;
};
// None when the image would pass the pixel limit of bitmaps. A character the face has no glyph
// for is drawn from the symbol face when that has one; a tab is white space to the next stop of
// the interval (in the units of the size), a silent control character nothing.
std::optional<UiTextImage> ui_text_rasterise_face(const CgFontFace& face, std::string_view text, float size,
                                                  const CgFontFace* symbols = nullptr,
                                                  float tab_interval = kUiTabInterval);
std::optional<UiTextImage> ui_text_rasterise(Environment& env, std::string_view text, float size, bool bold,
                                             float tab_interval = kUiTabInterval);

// Draws one line with its top-left corner at user point (x, y) in the fill colour, rasterised at
// the CTM's scale and upright in UIKit's flipped contexts; nothing for an id that is not a
// CGContext.
void ui_draw_text_line(Environment& env, GuestAddr context, std::string_view text, float size, bool bold, float x,
                       float y);

// (width, line height) without wrapping; a nil font is 17 points.
UiTextExtent ui_text_measure(Environment& env, std::string_view text, GuestAddr font);
// The size of the wrapped text within the limits; a nil font is 12 points.
CGSize ui_text_size_constrained(Environment& env, std::string_view text, GuestAddr font, float max_width,
                                float max_height);
// NSString drawing into the current UIGraphics context (the size is computed without one too);
// a nil font is 12 points.
CGSize ui_string_draw_in_rect(Environment& env, std::string_view text, GuestAddr font, const CGRect& rect,
                              int32_t alignment);
// The lines the text wraps into at the width (ui_text_wrap_lines); a nil font is 12 points.
std::vector<std::string> ui_text_wrap(Environment& env, std::string_view text, GuestAddr font, float max_width);
// The width term of each Unicode scalar value of the text in order, as measurement sums them
// (without kerning); a nil font is 17 points.
std::vector<float> ui_text_char_widths(Environment& env, std::string_view text, GuestAddr font);
// The controls' label drawing into the context; a nil font is 17 points.
void ui_text_draw_in_rect(Environment& env, GuestAddr context, std::string_view text, GuestAddr font,
                          const CGRect& rect, int32_t alignment, int32_t line_limit, bool centre_vertically);
void ui_text_draw_in_rect(Environment& env, GuestAddr context, std::string_view text, const UiTextFont& font,
                          const CGRect& rect, int32_t alignment, int32_t line_limit, bool centre_vertically);
// The font (nil 17 points) shrunk until the text fits the width on one line, but not below the
// minimum (1 point when the minimum is not positive) and never enlarged.
UiTextFont ui_text_font_to_fit(Environment& env, std::string_view text, GuestAddr font, float width, float minimum);

std::span<const HostCategoryDescriptor> uikit_text_categories();

}  // namespace vh
