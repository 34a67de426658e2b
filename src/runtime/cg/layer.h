// CGLayer: an offscreen surface over an internal RGBA bitmap context of its own; drawing a layer
// draws a fresh snapshot of that context as an image.
#pragma once
#include <span>

#include "runtime/abi/host_fn.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

// The host record of a CGLayer object.
struct CgLayerState {
  GuestAddr context = 0;  // the layer's bitmap context, one reference
  CGSize size;            // as asked for, before the ceiling is taken
};
VH_HOST_STATE_ACCESSORS(CgLayerState, cglayer)

std::span<const HostFunctionEntry> cg_layer_functions();
std::span<const HostClassDescriptor> cg_layer_classes();

}  // namespace vh
