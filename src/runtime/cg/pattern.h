// CGPattern: the app's pattern cells, drawn by its callback into a tile of the cell's device
// size, and the pattern paint of a graphics state that fills and strokes take their colours
// from, tile by tile (coloured patterns their own colours, stencil patterns the fill colour
// through the tile's alpha).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/cg/color.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// One rendered cell: premultiplied RGBA8, rows from the top.
struct CgPatternTile {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// What a graphics state paints with while a pattern is its fill or stroke colour: the tile and
// where it lies (device space to pattern space, the cell's origin and steps); the colour of the
// state (stencil patterns) or its alpha (coloured patterns) stays the state's colour.
struct CgPatternPaint {
  std::shared_ptr<const CgPatternTile> tile;
  CGAffineTransform device_to_pattern;
  float x0 = 0, y0 = 0, x_step = 1, y_step = 1;
  bool colored = true;
  // The tile's colour at device pixel (x, y) times the paint colour: RGB straight, alpha
  // multiplied in.
  CgColorValue color_at(uint32_t x, uint32_t y, const CgColorValue& paint) const;
};

// The host record of a CGPattern: the app's cell, callbacks and info, and its tiles by device size
// (kept while the pattern lives; not under the plain engine).
struct CgPatternState {
  GuestAddr info = 0, draw = 0, release_info = 0;
  CGRect bounds;
  CGAffineTransform matrix;
  float x_step = 0, y_step = 0;
  uint32_t tiling = 0;
  bool colored = true;
  std::map<std::pair<uint32_t, uint32_t>, std::shared_ptr<const CgPatternTile>> tiles;
};
VH_HOST_STATE_ACCESSORS(CgPatternState, cgpattern)

// The host record of a CGColorCreateWithPattern colour (in place of its plain colour record):
// the pattern it paints with, retained, and the colour of a stencil pattern or the alpha of a
// coloured one.
struct CgColorPatternState {
  GuestAddr pattern = 0;
  CgColorValue value;
};
VH_HOST_STATE_ACCESSORS(CgColorPatternState, cgcolor_pattern)

// The paint of the pattern with its tile drawn (the app's callback runs here); none for an id
// that is not a pattern or a cell of no area.
std::shared_ptr<const CgPatternPaint> cg_pattern_paint(Environment& env, GuestAddr pattern);
// The pattern of a pattern colour; 0 for any other object.
GuestAddr cg_color_pattern(Environment& env, GuestAddr color);
// A pattern colour's own colour (stencil) or alpha (coloured); none for any other object.
const CgColorValue* cg_color_pattern_value(Environment& env, GuestAddr color);
// Releases the pattern a pattern colour holds (the colour's dealloc).
void cg_color_pattern_release(Environment& env, GuestAddr color);

std::span<const HostFunctionEntry> cg_pattern_functions();
std::span<const HostClassDescriptor> cg_pattern_classes();

}  // namespace vh
