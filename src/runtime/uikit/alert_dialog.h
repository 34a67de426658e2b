// The modal overlay that the system draws itself over each composed frame: the on-screen keyboard
// while it is shown, and the front queued dialog (an alert or an action sheet) over the dimmed
// app. Its picture is built in host memory (rectangle fills and host-font text) and laid over the
// frame with its own program on the host GL context; while a dialog is queued every touch goes to
// its buttons.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;
struct KeyboardKey;
struct ModalOverlayState;

// RGBA bytes, not premultiplied, rows top first.
struct OverlayImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

struct OverlayRgb {
  uint8_t r = 0, g = 0, b = 0;
};

// The picture of the overlay for a framebuffer of W x H pixels, for the device mode and interface
// orientation, with the keyboard's keys. With a dialog queued it replaces the state's button
// rectangles with those of this drawing.
OverlayImage ui_overlay_build_image(Environment& env, ModalOverlayState& state, bool ipad, uint32_t orientation,
                                    uint32_t width, uint32_t height, std::span<const KeyboardKey> keys);

// Lines of the text as drawn text wraps them: paragraphs at every line feed, carriage return and
// CR LF, wrapped greedily at single spaces so that no line passes the width (pixels) unless it is
// one word. The scale is the overlay's pixels per point, which the tab stops keep.
std::vector<std::string> ui_overlay_wrap_text(Environment& env, std::string_view text, float size, bool bold,
                                              float max_width, float scale);
// One line blended in the colour, centred on x with its top at y (pixels); clipped at the edges.
void ui_overlay_blend_text(Environment& env, OverlayImage& image, std::string_view text, float size, bool bold,
                           float centre_x, float top_y, OverlayRgb colour, float scale);

// A touch while a dialog is queued: phase 0 began, 1 moved, 2 ended; x, y fractions of the window.
// Answers whether the point lies on a button of the front dialog.
bool ui_dialog_overlay_touch(Environment& env, uint8_t phase, float x, float y);

// Takes every queued dialog of the owner off the queue; when one was there, the picture is rebuilt
// and the button rectangles are emptied. Answers whether one was there.
bool ui_dialog_overlay_remove_owner(Environment& env, GuestAddr owner);
// A title or message as the overlay shows it: a string's text, empty for nil or another object.
std::string ui_dialog_text(Environment& env, GuestAddr text);

// Sends the selector to a dialog's delegate with (dialog) or (dialog, index), only when the
// delegate's class implements it; nothing for a nil delegate.
void ui_dialog_tell_delegate(Environment& env, GuestAddr delegate, GuestAddr dialog, std::string_view selector,
                             std::optional<int32_t> index = std::nullopt);

// Queues an action sheet's dialog (its delegate messages are the sheet's own).
void ui_action_sheet_present(Environment& env, GuestAddr sheet, std::string title, std::vector<std::string> titles,
                             std::optional<uint32_t> cancel_index, std::optional<uint32_t> destructive_index);

// Draws the overlay over the composed frame, after the app's GL state is restored; no GL call at
// all while nothing is queued and the keyboard is hidden.
void ui_dialog_overlay_render(Environment& env);

}  // namespace vh
