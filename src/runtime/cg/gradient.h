// Shadows, gradients and the blend mode: the shadow setters, CGGradient objects with their
// sorted stops, and painting axial and radial gradients over every visible pixel.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/cg/color.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct CgGradientStop {
  float location, r, g, b, a;
};

// The host record of a CGGradient: its stops sorted by location. Immutable.
struct CgGradientState {
  std::vector<CgGradientStop> stops;
};

// objc_host_object_get_cggradient / objc_host_object_insert_cggradient.
VH_HOST_STATE_ACCESSORS(CgGradientState, cggradient)

// Where a user-space point lies in a gradient: the axis and the two circles with the extend
// options (bit 0 before the start, bit 1 after the end).
struct CgGradientParameter {
  enum class Kind : uint8_t { Axial, Radial } kind = Kind::Axial;
  CGPoint start, end;
  float start_radius = 0, end_radius = 0;
  uint32_t options = 0;
};

// Whether the point is drawn, and its parameter s.
bool cg_gradient_axial_parameter(const CgGradientParameter& g, CGPoint p, float& s);
bool cg_gradient_radial_parameter(const CgGradientParameter& g, CGPoint p, float& s);
// The colour of parameter s among the sorted stops (there is at least one).
CgColorValue cg_gradient_color(std::span<const CgGradientStop> stops, float s);
// Paints every visible pixel of the bitmap that the parameter draws; nothing for an id that
// is not a CGGradient.
void cg_fill_gradient(Environment& env, GuestAddr ctx, GuestAddr gradient, const CgGradientParameter& parameter);
// The same painting over stops the caller holds (sorted by location; none paints nothing): the
// shadings' sampled functions.
void cg_fill_gradient_stops(Environment& env, GuestAddr ctx, std::span<const CgGradientStop> stops,
                            const CgGradientParameter& parameter);

std::span<const HostFunctionEntry> cg_gradient_functions();
std::span<const HostClassDescriptor> cg_gradient_classes();

}  // namespace vh
