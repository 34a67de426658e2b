// The modal overlay's shared model: the dialogs queued over the app's picture (alerts and action
// sheets, the front one drawn and touched), the on-screen keyboard's state, the button rectangles
// of the last drawing and the overlay's own GL objects. One per Environment, in its own state
// in the Environment; the keyboard's fields are the text-input code's to set.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/uikit/records/keyboard.h"

namespace vh {

struct Environment;

// A rectangle in points of the screen as displayed, origin top-left.
struct OverlayRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// The overlay's host GL names, made once; program 0 means not made yet. The size is that of the
// last picture uploaded, so a resized framebuffer rebuilds it.
struct OverlayGlObjects {
  uint32_t program = 0;
  uint32_t vertex_array = 0;
  uint32_t vertex_buffer = 0;
  uint32_t texture = 0;
  uint32_t image_width = 0, image_height = 0;
};

// One queued dialog, with host copies of its texts.
struct DialogRecord {
  std::optional<uint32_t> cancel_button_index;       // sheets only
  std::optional<uint32_t> destructive_button_index;  // sheets only
  std::string title;
  std::string message;  // alerts only
  std::vector<std::string> button_titles;
  GuestAddr owner = 0;  // the UIAlertView or UIActionSheet
  bool is_action_sheet = false;
};

struct ModalOverlayState {
  bool pressed = false;
  uint32_t pressed_button_index = 0;
  std::deque<DialogRecord> dialog_queue;  // first in, first out; the front is drawn and touched
  std::vector<OverlayRect> button_rects;  // of the front dialog as last drawn, by button index
  OverlayGlObjects gl;
  bool redraw = false;  // rebuild the picture at the next composed frame
  KeyboardState keyboard;
};

// An alert's record; the objects are the alert's own copies (the delegate is not retained).
struct UiAlertViewState {
  std::vector<GuestAddr> button_titles;
  GuestAddr title = 0;
  GuestAddr message = 0;
  GuestAddr delegate = 0;
  int32_t cancel_button_index = -1;
  int32_t style = 0;                   // 0 default, 1 secure text, 2 plain text, 3 login and password
  std::vector<GuestAddr> text_fields;  // owned; made on first request, for the style's fields
  bool visible = false;
};

// The Environment's state: the overlay and the alerts' records by address.
struct UiDialogsState {
  ModalOverlayState overlay;
  std::map<GuestAddr, UiAlertViewState> alerts;
};

ModalOverlayState& ui_modal_overlay_state(Environment& env);

}  // namespace vh
