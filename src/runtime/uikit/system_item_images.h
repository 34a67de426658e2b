// The pictures the system's bar button items and tab bar items show in place of words: small
// figures of discs, rings, boxes, strokes and polygons, rasterised here into images.
#pragma once
#include <cstdint>

#include "common/image.h"
#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// The picture of a bar button system item (add, compose, reply, action, organize, bookmarks,
// search, refresh, stop, camera, trash, play, pause, rewind, fast forward; the others show their
// words or nothing), 20 points square in the colour, or of a tab bar system item, 30 points square
// in white (a tab draws it as a mask): pixels at two a point; none (empty pixels) for an item
// without one.
CgImageState ui_system_item_pixels(bool tab, int32_t number, uint8_t r, uint8_t g, uint8_t b);
// The same as a new autoreleased UIImage at scale 2; 0 for an item without a picture.
GuestAddr ui_system_item_image(Environment& env, bool tab, int32_t number);

}  // namespace vh
