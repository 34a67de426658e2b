// UIImage: a host class whose objects hold one CGImage and a scale. Loading by name from the app
// bundle (the "@2x" rule and a cache of images that never die), from files and from data;
// wrapping CGImages; drawing into the current UIGraphics context, stretched by caps or tiled;
// PNG and JPEG representations. Also the image functions the compositor and other UIKit classes
// reach an image's pixels through.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "common/image.h"
#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host record of a UIImage.
struct UiImageState {
  GuestAddr cg_image = 0;  // one reference, released by dealloc; 0 none
  float scale = 1.0f;      // pixels a point
};
VH_HOST_STATE_ACCESSORS(UiImageState, uiimage)

// Decodes the bytes into a new instance of cls (count 1) holding the image's only reference;
// 0 when they do not decode (nothing is made then).
GuestAddr ui_image_new_from_bytes(Environment& env, GuestAddr cls, std::span<const uint8_t> bytes, float scale);
// A new autoreleased UIImage holding a CGImage of the pixels at the scale; 0 when no CGImage can
// be made of them.
GuestAddr ui_image_new_from_pixels(Environment& env, CgImageState pixels, float scale);
// Loads the file at the guest path into a new instance of cls (count 1), at scale 2 when the
// path without its extension ends in "@2x"; 0 when it is missing or does not decode.
GuestAddr ui_image_load_file(Environment& env, GuestAddr cls, std::string_view guest_path);
// (CGImage, scale raised to at least 0.01), or none without a UiImageState.
std::optional<std::pair<GuestAddr, float>> ui_image_lookup(Environment& env, GuestAddr image);
// (left, top) caps in points when a caps record has any cap above 0; else none.
std::optional<std::pair<float, float>> ui_image_caps(Environment& env, GuestAddr image);
// The stretchable image resampled to exactly width × height pixels, caps kept in place; none for
// an image without caps or pixels, a size of 0 or one beyond the pixel limit.
std::optional<CgImageState> ui_image_rgba_pixels(Environment& env, GuestAddr image, uint32_t width, uint32_t height);
// The CGImage an orientation-aware constructor kept in the image's orientation record; none
// when the record is not set.
std::optional<GuestAddr> ui_image_cgimage_override(Environment& env, GuestAddr image);
// Draws the image into the rectangle of the current UIGraphics context; nothing without one.
// A blend mode other than normal is fatal.
void ui_image_draw_in_rect(Environment& env, GuestAddr image, CGRect rect, int32_t blend_mode, float alpha);

// The frame an animated image shows `seconds` into its endless loop (its frames in turn over its
// duration, a thirtieth of a second each without one); any other image is itself.
GuestAddr ui_image_animated_frame(Environment& env, GuestAddr image, double seconds);
bool ui_image_is_animated(Environment& env, GuestAddr image);

std::span<const HostFunctionEntry> ui_image_functions();
std::span<const HostClassDescriptor> ui_image_classes();

}  // namespace vh
