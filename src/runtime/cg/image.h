// CGImage objects: guest objects of the host class CGImage whose pixels live on the host as a
// CgImageState (common/image.h), made from pixels, raw layouts, PNG or JPEG data in a data
// provider, rectangles of other images and bitmap-context snapshots; their getters report the
// canonical layout every image has on the host.
#pragma once
#include <cstdint>
#include <span>

#include "common/image.h"
#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// objc_host_object_get_cgimage / objc_host_object_insert_cgimage.
VH_HOST_STATE_ACCESSORS(CgImageState, cgimage)

// The image's state when the object is a CGImage whose pixels hold at least width × height × 4
// bytes; nullptr otherwise (consumers treat a short buffer as no image).
const CgImageState* cg_image_pixels_state(Environment& env, GuestAddr image);
// An f32 pixel count or coordinate as u32: truncated, saturating, negative values and NaN 0.
uint32_t cg_image_to_u32(float v);
// A new CGImage (count 1) holding the state; 0 when its pixels would pass the budget of the
// app's host objects (core/host_memory.h).
GuestAddr cg_image_new(Environment& env, CgImageState state);
// A snapshot of an RGB bitmap context, un-premultiplied, with alpha; 0 for any other object.
GuestAddr cg_image_from_context_pixels(Environment& env, GuestAddr context);

std::span<const HostFunctionEntry> cg_image_functions();
// Copies, masks and the settings images were made with, and CGContextClipToMask (image_members.cpp).
std::span<const HostFunctionEntry> cg_image_member_functions();
std::span<const HostClassDescriptor> cg_image_classes();

}  // namespace vh
