// Colour spaces and colours. The renderer works in RGBA only: a colour space is reduced to its
// number of colour components (1 gray, 3 RGB) and a colour to four floats. A colour made by
// _CGColorCreate is a UIColor instance, so the guest's CGColors and UIColors are the same objects
// with the same host record.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host record of a CGColorSpace object.
struct CgColorSpaceState {
  uint32_t components = 3;  // 1 gray, 3 RGB, 4 CMYK; 1 for an indexed space, the base's for a pattern space
  int32_t model = -1;       // 3 Lab, 5 indexed, 6 pattern; -1: the device model of the component count
  GuestAddr base = 0;       // indexed and pattern spaces: the base space, retained (0 for none)
  uint32_t last_index = 0;  // indexed: the highest index
  std::vector<uint8_t> table;  // indexed: (last_index + 1) entries of the base's components, one byte each
  float white[3] = {0, 0, 0};  // Lab: the white point's X, Y, Z
};

// Red, green, blue and alpha, stored unclamped: the host record of plain UIColor objects and
// the colour of a graphics state.
struct CgColorValue {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const CgColorValue&) const = default;
};

// objc_host_object_get_cgcolorspace / _insert_cgcolorspace, objc_host_object_get_uicolor / _insert_uicolor.
VH_HOST_STATE_ACCESSORS(CgColorSpaceState, cgcolorspace)
VH_HOST_STATE_ACCESSORS(CgColorValue, uicolor)

// A colour-space argument's component count: 3 when it is not a colour-space object.
uint32_t cg_color_space_components(Environment& env, GuestAddr space);
// The colour's record, or nullptr when the object has none.
const CgColorValue* cg_color_value(Environment& env, GuestAddr color);
// The RGBA of a colour given in the space's components (alpha last; missing ones count 1): gray,
// RGB, CMYK, an indexed entry or L*a*b*; as CGColorCreate converts them.
CgColorValue cg_color_from_components(Environment& env, GuestAddr space, std::span<const float> components);
// A new CGColorSpace object (count 1).
GuestAddr cg_color_space_new(Environment& env, uint32_t components);

std::span<const HostFunctionEntry> cg_color_functions();
// The names of the named colour spaces.
std::span<const DataSymbolEntry> cg_color_data_symbols();
// CGColorSpace (UIColor, whose instances CGColorCreate makes, is registered by UIKit).
std::span<const HostClassDescriptor> cg_color_classes();

}  // namespace vh
