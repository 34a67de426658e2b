// UIColor: plain colours (four floats, the CgColorValue of Core Graphics, stored as passed) and
// pattern colours (a retained UIImage). A UIColor is also the system's CGColor: CGColor answers
// the object itself, and CGColorGetComponents and CGColorEqualToColor read the same state.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/cg/color.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host record of a pattern colour: its image, retained (0 for a nil image).
struct UiColorPatternState {
  GuestAddr image = 0;
};
// objc_host_object_get_uicolor_pattern / objc_host_object_insert_uicolor_pattern.
VH_HOST_STATE_ACCESSORS(UiColorPatternState, uicolor_pattern)

// The colour's four components; all zero for nil, a pattern colour or any object without a plain
// colour. The one colour reader of every drawing operation.
CgColorValue ui_color_rgba_or_clear(Environment& env, GuestAddr color);

// A pattern colour's image; 0 for any other object (and for a pattern without image).
GuestAddr ui_color_pattern_image(Environment& env, GuestAddr color);

// The tile the screen repeats for a system colour that the phone draws as a pattern (the grouped
// table background's pinstripes, the flipside and textured greys): RGBA bytes, unpremultiplied,
// opaque, one pixel a point. Such a colour is a plain colour to every other reader.
struct UiColorTile {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};
std::optional<UiColorTile> ui_color_system_tile(Environment& env, GuestAddr color);
// Makes the colour the system colour of that class-method name ("groupTableViewBackgroundColor",
// "blackColor", ...); false, the colour untouched, for a name that is no system colour.
bool ui_color_set_system(Environment& env, GuestAddr color, std::string_view name);

// A new plain colour of the class (count 1, not autoreleased).
GuestAddr ui_color_new(Environment& env, GuestAddr cls, const CgColorValue& rgba);
// A new autoreleased plain colour of UIColor itself.
GuestAddr ui_color_new_autoreleased(Environment& env, const CgColorValue& rgba);

// _CGColorGetComponents and _CGColorEqualToColor.
std::span<const HostFunctionEntry> ui_color_functions();
std::span<const HostClassDescriptor> uikit_color_classes();

}  // namespace vh
