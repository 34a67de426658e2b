// CaLayerState: the host record of every CALayer, standalone or backing a view. Core Animation
// keeps the layer's other properties in the per-object store (records/layer.h).
#pragma once
#include <cstdint>

#include "cpu/guest_addr.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

struct CaLayerState {
  GuestAddr owner_view = 0;          // the UIView this layer backs; 0 for a standalone layer
  float contents_scale = 1.0f;       // also the view's contentScaleFactor
  GuestAddr drawable_properties = 0; // CAEAGLLayer: the layer's own copy (+1)
  GuestAddr contents = 0;            // retained
  bool opaque = false;
};
VH_HOST_STATE_SHOWN(CaLayerState, calayer)
VH_HOST_STATE_ACCESSORS(CaLayerState, calayer)

// The end of a layer's Core Animation records, called by -[CALayer dealloc] after it released
// the contents (ca/layer.cpp).
void ca_layer_dealloc_state(Environment& env, GuestAddr layer);

}  // namespace vh
