// UIControl: the record every control shares, the target-action registrations and their one
// dispatch, the enabled, selected and highlighted flags, and the touch handling of plain controls
// and buttons.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct UiControlState;

// The control's record, made with its defaults when missing. Fetch it again after any message.
UiControlState& ui_control_state(Environment& env, GuestAddr control);
// Sends the events to every registration sharing a bit with them, over a copy of the list: no
// argument, the sender, or the sender and the event, by the colons of the action's name. A nil
// target receives nothing.
void ui_control_send_actions(Environment& env, GuestAddr control, uint32_t events, GuestAddr event);
// The state a control shows: disabled 2, else highlighted 1, else selected 4, else normal 0.
uint32_t ui_control_current_state(Environment& env, GuestAddr control);
// Sets the needs-display flag of the object's view state, when it has one.
void ui_mark_for_display(Environment& env, GuestAddr view);
// A rectangle as the four argument words of a message.
std::array<uint32_t, 4> ui_rect_words(const CGRect& r);
// Sends a message that answers a rectangle (a subclass's override answers for the system's own
// layout), taking one rectangle as its argument words.
CGRect ui_send_rect(Environment& env, GuestAddr receiver, std::string_view selector, const CGRect& argument);
// The location of the set's first touch in the view (locationInView:); none for an empty set.
std::optional<CGPoint> ui_touch_location(Environment& env, GuestAddr view, GuestAddr touches);

std::span<const HostClassDescriptor> uikit_control_classes();
std::span<const HostCategoryDescriptor> uikit_control_categories();

}  // namespace vh
