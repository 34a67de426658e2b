/*
 * Gives the guest offscreen surfaces that it can draw into and then paint onto another context.
 * Each layer object carries a host record with a bitmap context and the size asked for; the guest
 * draws through that context, and painting the layer turns its pixels into a temporary image. The
 * layer owns the context and gives it up in dealloc.
 */
#include "runtime/cg/layer.h"

#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/cg/context.h"
#include "runtime/cg/draw_image.h"
#include "runtime/cg/image.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/cg/type_ids.h"

namespace vh {

namespace {

// The given context is only checked to be one: nothing is taken over from it, and the last
// argument is ignored.
GuestAddr CGLayerCreateWithContext(Environment& env, GuestAddr context, CGSize size, GuestAddr) {
  if (!objc_host_object_get_cgcontext(objc_runtime(env), context)) return 0;
  // A NaN size passes this test and gets a bitmap of width or height 0.
  if (size.width <= 0 || size.height <= 0) return 0;
  // A size of 10.2 × 5 gets an 11 × 5 bitmap, while the record keeps 10.2 × 5. The bitmap is made
  // before the object, so a failure leaves no half-built layer.
  GuestAddr bitmap = cg_bitmap_context_new(env, cg_image_to_u32(std::ceil(size.width)), cg_image_to_u32(std::ceil(size.height)));
  if (!bitmap) return 0;  // beyond the pixel limit
  GuestAddr layer = objc_alloc_instance(env, objc_class_by_name(env, "CGLayer"));
  objc_host_object_insert_cglayer(objc_runtime(env), layer, CgLayerState{bitmap, size});
  return layer;
}

// The context is returned without a retain: it stays the layer's. Anything but a layer gives 0.
GuestAddr CGLayerGetContext(Environment& env, GuestAddr layer) {
  const CgLayerState* s = objc_host_object_get_cglayer(objc_runtime(env), layer);
  return s ? s->context : 0;
}

CGSize CGLayerGetSize(Environment& env, GuestAddr layer) {
  const CgLayerState* s = objc_host_object_get_cglayer(objc_runtime(env), layer);
  return s ? s->size : CGSize{};
}

void CGContextDrawLayerInRect(Environment& env, GuestAddr context, CGRect rect, GuestAddr layer) {
  const CgLayerState* s = objc_host_object_get_cglayer(objc_runtime(env), layer);
  if (!s) return;
  GuestAddr snapshot = cg_image_from_context_pixels(env, s->context);
  if (!snapshot) return;
  cg_draw_image(env, context, rect, snapshot);
  // The snapshot belongs to this call, so it must be released once drawn or each draw would leak
  // an image.
  objc_release(env, snapshot);
}

void CGContextDrawLayerAtPoint(Environment& env, GuestAddr context, CGPoint point, GuestAddr layer) {
  CGContextDrawLayerInRect(env, context, {point, CGLayerGetSize(env, layer)}, layer);
}

void CGLayer_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Released while the record that names the context can still be read, before the object is
  // freed.
  if (const CgLayerState* s = objc_host_object_get_cglayer(objc_runtime(env), self))
    if (GuestAddr ctx = s->context) objc_release(env, ctx);
  objc_free_object(env, self);
}

constexpr HostFunctionEntry kLayerFunctions[] = {
    {"_CGLayerGetTypeID", host_fn<&cg_type_id<kCgLayerTypeId>>, HostCallKind::leaf},
    {"_CGLayerCreateWithContext", host_fn<&CGLayerCreateWithContext>},
    {"_CGLayerGetContext", host_fn<&CGLayerGetContext>, HostCallKind::leaf},
    {"_CGLayerGetSize", host_fn<&CGLayerGetSize>, HostCallKind::leaf},
    {"_CGContextDrawLayerInRect", host_fn<&CGContextDrawLayerInRect>},
    {"_CGContextDrawLayerAtPoint", host_fn<&CGContextDrawLayerAtPoint>},
    {"_CGLayerRetain", &host_stub_retain_self},
    {"_CGLayerRelease", &host_stub_release},
};

constexpr HostMethod kLayerMethods[] = {
    {"dealloc", host_fn<&CGLayer_dealloc>},
};

constexpr HostClassDescriptor kLayerClasses[] = {
    {"CGLayer", {}, kLayerMethods, "NSObject"},
};

}  // namespace

std::span<const HostFunctionEntry> cg_layer_functions() { return kLayerFunctions; }
std::span<const HostClassDescriptor> cg_layer_classes() { return kLayerClasses; }

}  // namespace vh
