// Drawing images into bitmap contexts: every device pixel whose centre falls inside the target
// rectangle is mapped back through the CTM into the image, sampled (nearest when the image lands
// at its pixel size without rotation or shear, else alpha-weighted bilinear) and composited with
// integer source-over arithmetic into the context's pixel layout.
#pragma once
#include <cstdint>
#include <span>

#include "common/image.h"
#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/cg/geometry.h"

namespace vh {

struct Environment;

// The texel at (x, y) clamped into the image, as R | G << 8 | B << 16 | A << 24; alpha 255 for
// images without alpha.
uint32_t cg_image_texel(const CgImageState& image, int32_t x, int32_t y);

// Draws the image into the rectangle (user space) under the current state's CTM, alpha and clip.
// An id that is not a context is fatal; one that is not an image draws nothing.
void cg_draw_image(Environment& env, GuestAddr context, CGRect rect, GuestAddr image);
// The same upright in UIKit's flipped coordinates, with the state's alpha times `alpha`; the
// CTM and alpha are as before afterwards.
void cg_draw_image_with_alpha(Environment& env, GuestAddr context, CGRect rect, GuestAddr image, float alpha);

std::span<const HostFunctionEntry> cg_draw_image_functions();

}  // namespace vh
