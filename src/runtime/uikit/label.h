// UILabel: its text attributes, the defaults of initWithFrame:, measuring and drawing.
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct UiLabelState;

// The label's record, made with its defaults when missing. Fetch it again after any message.
UiLabelState& ui_label_record(Environment& env, GuestAddr label);
// A decoded label's attributes: the caller hands over owned text, font and colour (the text a
// copy); the values they replace are released and the label is marked for display.
void ui_label_state(Environment& env, GuestAddr label, GuestAddr text, GuestAddr font, GuestAddr text_color,
                    uint32_t text_alignment, int32_t number_of_lines);

std::span<const HostClassDescriptor> uikit_label_classes();
std::span<const HostCategoryDescriptor> uikit_label_categories();

}  // namespace vh
