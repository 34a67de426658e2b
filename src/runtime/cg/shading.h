// CGFunction and CGShading: the app's function objects (an evaluate callback over a domain and a
// range) and axial and radial shadings, painted like gradients over stops sampled from the
// function.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"
#include "runtime/cg/gradient.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

// The host record of a CGFunction: the app's callbacks and info, and its domain and range as
// pairs of bounds (none given: unbounded).
struct CgFunctionState {
  GuestAddr info = 0, evaluate = 0, release_info = 0;
  uint32_t inputs = 0, outputs = 0;
  std::vector<float> domain, range;
};
VH_HOST_STATE_ACCESSORS(CgFunctionState, cgfunction)

// The host record of a CGShading: its geometry and extends as a gradient's, the function and the
// colour space (both retained), and the stops sampled from the function at its first painting.
struct CgShadingState {
  CgGradientParameter parameter;
  GuestAddr function = 0, space = 0;
  std::vector<CgGradientStop> samples;
};
VH_HOST_STATE_ACCESSORS(CgShadingState, cgshading)

// How many evenly spaced parameters a shading's function is sampled at (0 and 1 included).
inline constexpr uint32_t kCgShadingSamples = 257;

// The function's outputs for one input, through its evaluate callback, clamped to its range.
std::vector<float> cg_function_evaluate(Environment& env, GuestAddr function, float input);

std::span<const HostFunctionEntry> cg_shading_functions();
std::span<const HostClassDescriptor> cg_shading_classes();

}  // namespace vh
