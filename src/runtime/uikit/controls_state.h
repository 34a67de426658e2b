// The records the controls, buttons, labels and colours keep per object, in UIKit's state in
// the Environment. Node maps keep a record's address while other records come and go; a record
// still has to be fetched again after any message send, which may remove it.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"

namespace vh {

struct Environment;

// Control events and states.
inline constexpr uint32_t kUiControlEventTouchDown = 0x1;
inline constexpr uint32_t kUiControlEventTouchUpInside = 0x40;
inline constexpr uint32_t kUiControlEventTouchUpOutside = 0x80;
inline constexpr uint32_t kUiControlStateNormal = 0;
inline constexpr uint32_t kUiControlStateHighlighted = 1;
inline constexpr uint32_t kUiControlStateDisabled = 2;
inline constexpr uint32_t kUiControlStateSelected = 4;

// One target-action registration; the target is not retained.
struct UiControlTargetAction {
  GuestAddr target = 0;
  GuestAddr action = 0;  // a selector
  uint32_t events = 0;
};

// One entry of a button's per-state list: at most one per exact state value; the value may be nil.
struct UiControlStateValue {
  uint32_t state = 0;
  GuestAddr value = 0;  // owned: titles copied, other objects retained
};

// A control's record, made by the first touch of any control or button method and dropped by
// dealloc. The lists after target_actions are UIButton's content.
struct UiControlState {
  std::vector<UiControlTargetAction> target_actions;
  std::vector<UiControlStateValue> images;
  std::vector<UiControlStateValue> background_images;
  std::vector<UiControlStateValue> titles;
  std::vector<UiControlStateValue> title_colors;
  GuestAddr title_label = 0;  // owned; made on first request
  uint32_t button_type = 0;   // 1 rounded rect, anything else custom
  bool enabled = true;
  bool selected = false;
  bool highlighted = false;  // while a touch is down
  bool shows_touch_when_highlighted = false;
  bool tracking = false;      // between a begin-tracking answer of YES and the touch's end
  bool touch_inside = false;  // where the tracked touch was last seen
};

// A label's text attributes; object fields owned (the text a copy).
struct UiLabelState {
  GuestAddr text = 0;
  GuestAddr font = 0;
  GuestAddr text_color = 0;
  uint32_t text_alignment = 0;
  int32_t number_of_lines = 1;
  GuestAddr highlighted_text_color = 0;
  GuestAddr shadow_color = 0;
  CGSize shadow_offset{0, -1};
  bool highlighted = false;
  // A one-line label's font shrinks, down to the minimum size, until its text fits the width.
  bool adjusts_font_size_to_fit_width = false;
  float minimum_font_size = 0;
  bool enabled = true;  // a disabled label draws its text dimmed
};

// A spinner's record (UIActivityIndicatorView); the colour retained.
struct UiActivityIndicatorState {
  int32_t style = 0;  // 0 white large, 1 white, 2 gray; others drawn white
  GuestAddr color = 0;
  bool animating = false;
  bool hides_when_stopped = true;
};

struct UiControlsState {
  std::unordered_map<GuestAddr, UiControlState> controls;
  std::unordered_map<GuestAddr, UiLabelState> labels;
  // UIColor -> its 16-byte components block of _CGColorGetComponents, freed by its dealloc.
  std::unordered_map<GuestAddr, GuestAddr> color_components;
  // UIColor -> the pattern the screen draws it with (a system colour's UiColorSystemPattern),
  // dropped by its dealloc.
  std::unordered_map<GuestAddr, uint8_t> color_system_patterns;
  // Selector -> the number of colons in its name, 0 to 2 (2 standing for two or more).
  std::unordered_map<GuestAddr, uint8_t> action_arity;
  std::unordered_map<GuestAddr, UiActivityIndicatorState> activity_indicators;
  // The spoke step (trunc(12 t)) last counted as a change of the screen; -1 for none.
  double activity_counted_step = -1;
  // The spoke step every spinner draws with until the next frame begins, so that spinners drawn
  // in one pass (or one after another between two frames) show one phase; -1 until one is read.
  double activity_drawn_step = -1;
};

UiControlsState& ui_controls_state(Environment& env);

}  // namespace vh
