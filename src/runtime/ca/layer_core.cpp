// CALayer's own class and CAEAGLLayer: the layer's record (contents, opacity flag, contents
// scale, drawable properties), redraw requests and the layer's end. The geometry, tree and
// appearance methods join CALayer as categories (layer.cpp, quartz_anim.cpp).
#include "runtime/ca/layer.h"

#include "runtime/abi/adapter.h"
#include "runtime/ca/compositor.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/view_source.h"
#include "runtime/core/env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

CaLayerState& layer_record(Environment& env, GuestAddr layer) {
  if (CaLayerState* l = objc_host_object_get_calayer(objc_runtime(env), layer)) return *l;
  return objc_host_object_insert_calayer(objc_runtime(env), layer, CaLayerState{});
}


GuestAddr CALayer_init(Environment& env, GuestAddr self, GuestAddr) {
  layer_record(env, self);
  return self;
}
GuestAddr CALayer_contents(Environment& env, GuestAddr self, GuestAddr) { return layer_record(env, self).contents; }
void CALayer_setContents(Environment& env, GuestAddr self, GuestAddr, GuestAddr obj) {
  layer_record(env, self);
  if (obj) objc_retain(env, obj);
  CaLayerState& l = layer_record(env, self);
  GuestAddr old = l.contents;
  l.contents = obj;
  if (old) objc_release(env, old);
}
bool CALayer_isOpaque(Environment& env, GuestAddr self, GuestAddr) { return layer_record(env, self).opaque; }
void CALayer_setOpaque(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  layer_record(env, self).opaque = (v & 0xFF) != 0;
}
float CALayer_contentsScale(Environment& env, GuestAddr self, GuestAddr) { return layer_record(env, self).contents_scale; }
void CALayer_setContentsScale(Environment& env, GuestAddr self, GuestAddr, float v) {
  layer_record(env, self).contents_scale = v;
}
void CALayer_setNeedsDisplay(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr owner = layer_record(env, self).owner_view;
  if (owner) {
    if (UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), owner)) s->needs_display = true;
    ++compositor_state(env).display_requests;
  } else {
    compositor_state(env).redraw_layers.insert(self);
    objc_host_objects(objc_runtime(env)).note_screen_change();
  }
}
GuestAddr CAEAGLLayer_drawableProperties(Environment& env, GuestAddr self, GuestAddr) {
  return layer_record(env, self).drawable_properties;
}
void CAEAGLLayer_setDrawableProperties(Environment& env, GuestAddr self, GuestAddr, GuestAddr dict) {
  layer_record(env, self);
  GuestAddr copy = dict ? objc_send_message(env, dict, objc_intern_selector(env, "copy")).first : 0;
  CaLayerState& l = layer_record(env, self);
  GuestAddr old = l.drawable_properties;
  l.drawable_properties = copy;
  if (old) objc_release(env, old);
}
void CALayer_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (CaLayerState* l = objc_host_object_get_calayer(objc_runtime(env), self)) {
    GuestAddr props = l->drawable_properties, contents = l->contents;
    l->drawable_properties = 0;
    l->contents = 0;
    if (props) objc_release(env, props);
    if (contents) objc_release(env, contents);
  }
  ca_layer_dealloc_state(env, self);
  ca_invalidate(env, self);
  objc_free_object(env, self);
}

constexpr HostMethod kLayerMethods[] = {
    {"init", host_fn<&CALayer_init>},
    {"contents", host_fn<&CALayer_contents>},
    {"setContents:", host_fn<&CALayer_setContents>},
    {"isOpaque", host_fn<&CALayer_isOpaque>},
    {"setOpaque:", host_fn<&CALayer_setOpaque>},
    {"contentsScale", host_fn<&CALayer_contentsScale>},
    {"setContentsScale:", host_fn<&CALayer_setContentsScale>},
    {"setNeedsDisplay", host_fn<&CALayer_setNeedsDisplay>},
    {"dealloc", host_fn<&CALayer_dealloc>},
};

constexpr HostMethod kEaglLayerMethods[] = {
    {"drawableProperties", host_fn<&CAEAGLLayer_drawableProperties>},
    {"setDrawableProperties:", host_fn<&CAEAGLLayer_setDrawableProperties>},
};

constexpr HostClassDescriptor kLayerCoreClasses[] = {
    {"CALayer", {}, kLayerMethods, "NSObject"},
    {"CAEAGLLayer", {}, kEaglLayerMethods, "CALayer"},
};

}  // namespace

std::span<const HostClassDescriptor> ca_layer_core_classes() { return kLayerCoreClasses; }

}  // namespace vh
