// GLKView on the host context. The drawable's objects are made on the app's behalf and so have app
// names (the app may ask which framebuffer is bound and bind it again); the colour renderbuffer's
// storage comes from the view's CAEAGLLayer through the context, so presenting it hands the
// picture to the compositor like any EAGL app's.
#include "runtime/gles/glkit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "host/gl_functions.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/host_fn.h"
#include "runtime/core/env.h"
#include "runtime/foundation/runloop.h"
#include "runtime/foundation/string.h"
#include "runtime/gles/gl_entry.h"
#include "runtime/gles/state.h"
#include "runtime/gles/tex_format.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/layer_state.h"
#include "common/image.h"
#include "runtime/uikit/image.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"

namespace vh {

// Keeps one record per view with its context, formats and host GL names, and builds the drawable
// from it only when drawing or binding needs one. Preparing makes the context current, rebuilds
// the objects if they are absent or the pixel size changed, then binds them; the delegate or
// drawRect: draws, and the result is presented or read back. Changing the context or a format
// drops the drawable, so the next preparation rebuilds it. setNeedsDisplay queues views on a
// shared list that the frame step drains and the run loop's deadline consults. Messages may run
// guest code, so records are looked up again afterwards.
GlkitState& glkit_state(Environment& env) { return env_state<GlkitState>(env); }

namespace {

// Null when the view has no record. The pointer must not be kept across a message send, because
// guest code may remove the record it points into.
GlkViewState* peek(Environment& env, GuestAddr view) { return objc_record_peek_quiet<GlkViewState>(env, view); }

uint32_t word(float f) { return std::bit_cast<uint32_t>(f); }

GuestAddr sel(Environment& env, std::string_view name) { return objc_intern_selector(env, name); }

// The switch is an Objective-C message, so callers look the view's record up again after it.
// Nothing is sent when the context is already current.
void make_current(Environment& env, GuestAddr context) {
  if (gl_state(env).current_context == context) return;
  const uint32_t arg[1] = {context};
  objc_send_class_message(env, "EAGLContext", "setCurrentContext:", arg);
}

CGRect bounds_of(Environment& env, GuestAddr view) {
  const UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view);
  return s ? s->bounds : CGRect{};
}

// The view's size in pixels: bounds times the layer's contents scale, rounded half away from zero.
std::pair<int32_t, int32_t> pixel_size(Environment& env, GuestAddr view) {
  const UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view);
  const CaLayerState* l = s ? objc_host_object_get_calayer(objc_runtime(env), s->layer) : nullptr;
  // Without a layer the scale is 1, and without view state the size is 0 by 0, which
  // build_drawable refuses. A width of 100.25 points at scale 2 is 200.5 and rounds to 201 pixels.
  const float scale = l ? l->contents_scale : 1.0f;
  const CGRect b = s ? s->bounds : CGRect{};
  return {gl_float_to_int(std::round(b.size.width * scale)), gl_float_to_int(std::round(b.size.height * scale))};
}

void remove_from_list(Environment& env, GuestAddr view) {
  std::vector<GuestAddr>& list = glkit_state(env).display_list;
  list.erase(std::remove(list.begin(), list.end(), view), list.end());
}

// Keeps setNeedsDisplay from queueing a view twice, and lets glkit_display_pending_views notice
// that a view has left the list since it was copied.
bool listed(Environment& env, GuestAddr view) {
  const std::vector<GuestAddr>& list = glkit_state(env).display_list;
  return std::find(list.begin(), list.end(), view) != list.end();
}

[[noreturn]] void unsupported(Environment& env, const std::string& what) {
  env_guest_crash(env, "GLKView " + what + " is not implemented yet");
}

// The depth or depth-stencil renderbuffer's storage and attachment; (0, 0) for none.
std::pair<uint32_t, uint32_t> depth_storage(Environment& env, int32_t depth, int32_t stencil) {
  // With stencil the storage is the packed format whatever the depth setting; depth only picks the
  // attachment. Depth 1 with stencil 1 therefore gets 24 depth bits, not 16, and depth 0 attaches
  // the stencil part alone.
  if (stencil == 1) return {GL_DEPTH24_STENCIL8, depth != 0 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_STENCIL_ATTACHMENT};
  if (stencil == 0 && depth == 0) return {0, 0};
  if (stencil == 0 && depth == 1) return {GL_DEPTH_COMPONENT16, GL_DEPTH_ATTACHMENT};
  if (stencil == 0 && depth == 2) return {GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT};
  // Reached by values outside the pairs above, such as depth 3 with stencil 0. The call does not
  // return, so no result is needed here.
  unsupported(env, "depth format " + std::to_string(depth) + " with stencil format " + std::to_string(stencil));
}

// Replaces the view's drawable with one of w by h pixels. The caller must have checked that the
// record exists and made the view's context current. False means that the size was empty or the
// record vanished on the way; on success the new framebuffer is left bound.
bool build_drawable(Environment& env, GuestAddr view, int32_t w, int32_t h) {
  // A copy, not a pointer: the messages sent below may remove the record while its settings are
  // still needed.
  GlkViewState st = *peek(env, view);
  if (st.drawable_multisample != 0) unsupported(env, "drawableMultisample (multisampled drawables)");
  glkit_view_delete_drawable(env, view);
  // The old drawable is already gone here, so a view shrunk to nothing keeps no objects of its
  // former size.
  if (w < 1 || h < 1) return false;
  const GuestAddr layer = objc_send_message(env, view, sel(env, "layer")).first;
  if (st.drawable_color_format == 1) {
    GuestAddr key = objc_autorelease(env, ns_string_from_utf8(env, "EAGLDrawablePropertyColorFormat"));
    GuestAddr value = objc_autorelease(env, ns_string_from_utf8(env, "EAGLColorFormatRGB565"));
    // The value comes before the key, following the selector's order of object, then key.
    const uint32_t kv[2] = {value, key};
    GuestAddr dict = objc_send_class_message(env, "NSDictionary", "dictionaryWithObject:forKey:", kv).first;
    objc_send_message(env, layer, sel(env, "setDrawableProperties:"), {dict});
  } else if (st.drawable_color_format != 0) {
    unsupported(env, "drawableColorFormat " + std::to_string(st.drawable_color_format));
  }
  // Checked before any name is made, so a refused pair leaves nothing behind.
  auto [storage, attachment] = depth_storage(env, st.drawable_depth_format, st.drawable_stencil_format);
  GLuint fb = 0, colour = 0, depth = 0;
  gl_host(env).GenFramebuffers(1, &fb);
  gl_host(env).BindFramebuffer(GL_FRAMEBUFFER, fb);
  gl_host(env).GenRenderbuffers(1, &colour);
  gl_host(env).BindRenderbuffer(GL_RENDERBUFFER, colour);
  // The storage goes to the renderbuffer bound at this moment, so the colour one must be bound
  // before the message is sent.
  GuestAddr stored = objc_send_message(env, st.context, sel(env, "renderbufferStorage:fromDrawable:"),
                                       {GL_RENDERBUFFER, layer}).first;
  // A BOOL result occupies only the low byte of the returned word, so the upper bits are masked
  // off before the test.
  if ((stored & 0xFF) == 0) env_guest_crash(env, "GLKView could not allocate storage for its drawable");
  HostGlFunctions& gl = gl_host(env);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  if (storage != 0) {
    gl.GenRenderbuffers(1, &depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    // The depth storage takes its size from the caller, while the colour storage got its own from
    // the layer.
    gl.RenderbufferStorage(GL_RENDERBUFFER, storage, w, h);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth);
    // Making the depth buffer moved the renderbuffer binding; this puts the colour one back, so
    // both paths leave the same binding.
    gl.BindRenderbuffer(GL_RENDERBUFFER, colour);
  }
  GlState& g = gl_state(env);
  // The entries made here are keyed by host name, and glkit_view_delete_drawable has to remove
  // them before it clears those names from the record.
  g.color_attachments[colour] = fb;
  if (depth != 0) g.renderbuffers[depth] = {w, h};
  gl_name_host_object(g.names, GlObjectKind::framebuffer, fb);
  gl_name_host_object(g.names, GlObjectKind::renderbuffer, colour);
  gl_name_host_object(g.names, GlObjectKind::renderbuffer, depth);
  // The names go into the record last, through a fresh lookup, because the messages above may have
  // invalidated an earlier pointer.
  GlkViewState* s = peek(env, view);
  if (!s) return false;  // the view's record went away while guest code ran
  s->framebuffer = fb;
  s->color_renderbuffer = colour;
  s->depth_renderbuffer = depth;
  s->drawable_width = w;
  s->drawable_height = h;
  return true;
}

// Shared tail of the initialisers. A nil from the superclass is passed on without creating a
// record or sending anything to it.
GuestAddr init_common(Environment& env, GuestAddr obj) {
  if (obj == 0) return 0;
  glk_view_record(env, obj);
  glkit_install_hooks(env);
  // At scale 2 a view of 320 by 480 points gets a drawable of 640 by 960 pixels.
  objc_send_message(env, obj, sel(env, "setContentScaleFactor:"), {word(env.ipad ? 1.0f : 2.0f)});
  return obj;
}

std::array<uint32_t, 4> rect_words(CGRect r) {
  return {word(r.origin.x), word(r.origin.y), word(r.size.width), word(r.size.height)};
}

// The view needs this layer class because build_drawable passes its layer to
// renderbufferStorage:fromDrawable:.
GuestAddr GLKView_class_layerClass(Environment& env, GuestAddr, GuestAddr) {
  return objc_class_by_name(env, "CAEAGLLayer");
}

GuestAddr GLKView_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  auto w = rect_words(frame);
  return init_common(env, glkit_send_super(env, "UIView", self, "initWithFrame:", w).first);
}

// Calls the host function directly instead of sending initWithFrame:, so a subclass's override of
// that method does not run here. The retained context is released by setContext: or dealloc.
GuestAddr GLKView_initWithFrame_context(Environment& env, GuestAddr self, GuestAddr, CGRect frame, GuestAddr context) {
  GuestAddr obj = GLKView_initWithFrame(env, self, 0, frame);
  if (obj != 0 && context != 0) glk_view_record(env, obj).context = objc_retain(env, context);
  return obj;
}

GuestAddr GLKView_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const uint32_t arg[1] = {coder};
  return init_common(env, glkit_send_super(env, "UIView", self, "initWithCoder:", arg).first);
}

// Without a record the answer is the field's default from a fresh GlkViewState, so reading a
// property never creates a record.
template <auto F>
auto field_get(Environment& env, GuestAddr self, GuestAddr) {
  const GlkViewState* s = peek(env, self);
  return s ? s->*F : GlkViewState{}.*F;
}

GuestAddr GLKView_context(Environment& env, GuestAddr self, GuestAddr) { return field_get<&GlkViewState::context>(env, self, 0); }
GuestAddr GLKView_delegate(Environment& env, GuestAddr self, GuestAddr) { return field_get<&GlkViewState::delegate>(env, self, 0); }
uint32_t GLKView_enableSetNeedsDisplay(Environment& env, GuestAddr self, GuestAddr) {
  return field_get<&GlkViewState::enable_set_needs_display>(env, self, 0) ? 1 : 0;
}
// The delegate is stored without a retain, and dealloc accordingly releases only the context.
void GLKView_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr d) { glk_view_record(env, self).delegate = d; }
// Only the low byte carries the BOOL, so a word of 0x100 counts as off.
void GLKView_setEnableSetNeedsDisplay(Environment& env, GuestAddr self, GuestAddr, uint32_t on) {
  glk_view_record(env, self).enable_set_needs_display = (on & 0xFF) != 0;
}

template <int32_t GlkViewState::*F>
int32_t format_get(Environment& env, GuestAddr self, GuestAddr) {
  return field_get<F>(env, self, 0);
}
// Setting the same value keeps the current drawable; a new value drops it, and the next
// preparation builds one in the new format. The value is not checked here: an unsupported one
// stops the guest only when the drawable is built.
template <int32_t GlkViewState::*F>
void format_set(Environment& env, GuestAddr self, GuestAddr, int32_t v) {
  GlkViewState& s = glk_view_record(env, self);
  if (s.*F == v) return;
  s.*F = v;
  // A drawable is only built with a context, so without one there is nothing to delete.
  if (s.context == 0) return;
  make_current(env, s.context);
  glkit_view_delete_drawable(env, self);
}

// The old drawable is deleted while the old context is current, since its GL names belong to that
// context. The new context is retained before the old one is released, and no new drawable is made
// until the next preparation.
void GLKView_setContext(Environment& env, GuestAddr self, GuestAddr, GuestAddr context) {
  GlkViewState& s = glk_view_record(env, self);
  const GuestAddr old = s.context;
  if (old == context) return;
  if (old != 0) {
    make_current(env, old);
    glkit_view_delete_drawable(env, self);
  }
  if (context != 0) objc_retain(env, context);
  // Looked up again instead of using s, because make_current may have run guest code since.
  glk_view_record(env, self).context = context;
  if (old != 0) objc_release(env, old);
}

// An existing drawable reports the size it was built with, which can lag behind changed bounds
// until the next preparation. Otherwise this is the size that a drawable built now would have.
int32_t GLKView_drawableWidth(Environment& env, GuestAddr self, GuestAddr) {
  const GlkViewState* s = peek(env, self);
  return s && s->framebuffer ? s->drawable_width : pixel_size(env, self).first;
}
int32_t GLKView_drawableHeight(Environment& env, GuestAddr self, GuestAddr) {
  const GlkViewState* s = peek(env, self);
  return s && s->framebuffer ? s->drawable_height : pixel_size(env, self).second;
}
void GLKView_bindDrawable(Environment& env, GuestAddr self, GuestAddr) { glkit_view_prepare_drawable(env, self); }
void GLKView_deleteDrawable(Environment& env, GuestAddr self, GuestAddr) { glkit_view_delete_drawable(env, self); }
void GLKView_display(Environment& env, GuestAddr self, GuestAddr) { glkit_view_display(env, self); }
GuestAddr GLKView_snapshot(Environment& env, GuestAddr self, GuestAddr) { return glkit_view_snapshot(env, self); }
// Does nothing by design of the fallback in run_drawing: a view with neither a delegate nor an
// override still has a method to receive the message.
void GLKView_drawRect(Environment&, GuestAddr, GuestAddr, CGRect) {}
// Only queues the view; drawing happens in the frame step. The request is ignored when the
// property is off, and repeated requests before the next frame collapse into one. The list holds
// no reference, so dealloc must take the view off it.
void GLKView_setNeedsDisplay(Environment& env, GuestAddr self, GuestAddr) {
  const GlkViewState* s = peek(env, self);
  if (!s || !s->enable_set_needs_display || listed(env, self)) return;
  glkit_state(env).display_list.push_back(self);
}

// The GL objects go first, while the record and its context still exist, and UIView's dealloc runs
// last because it ends the object that the earlier steps still use.
void GLKView_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (const GlkViewState* s = peek(env, self); s && s->context) {
    make_current(env, s->context);
    glkit_view_delete_drawable(env, self);
  }
  remove_from_list(env, self);
  // The record is taken out before the context is released, so code run by that release cannot
  // find a record pointing at a dead context.
  if (std::optional<GlkViewState> s = objc_record_take<GlkViewState>(env, self); s && s->context)
    objc_release(env, s->context);
  glkit_send_super(env, "UIView", self, "dealloc", {});
}

constexpr HostMethod kGlkViewClassMethods[] = {
    {"layerClass", host_fn<&GLKView_class_layerClass>, HostCallKind::leaf},
};

// Methods whose handlers send Objective-C messages are not marked as leaf calls; one that starts
// sending them must lose the mark.
constexpr HostMethod kGlkViewMethods[] = {
    {"initWithFrame:", host_fn<&GLKView_initWithFrame>},
    {"initWithFrame:context:", host_fn<&GLKView_initWithFrame_context>},
    {"initWithCoder:", host_fn<&GLKView_initWithCoder>},
    {"context", host_fn<&GLKView_context>, HostCallKind::leaf},
    {"delegate", host_fn<&GLKView_delegate>, HostCallKind::leaf},
    {"drawableColorFormat", host_fn<&format_get<&GlkViewState::drawable_color_format>>, HostCallKind::leaf},
    {"drawableDepthFormat", host_fn<&format_get<&GlkViewState::drawable_depth_format>>, HostCallKind::leaf},
    {"drawableStencilFormat", host_fn<&format_get<&GlkViewState::drawable_stencil_format>>, HostCallKind::leaf},
    {"drawableMultisample", host_fn<&format_get<&GlkViewState::drawable_multisample>>, HostCallKind::leaf},
    {"enableSetNeedsDisplay", host_fn<&GLKView_enableSetNeedsDisplay>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&GLKView_setDelegate>, HostCallKind::leaf},
    {"setEnableSetNeedsDisplay:", host_fn<&GLKView_setEnableSetNeedsDisplay>, HostCallKind::leaf},
    {"setContext:", host_fn<&GLKView_setContext>},
    {"setDrawableColorFormat:", host_fn<&format_set<&GlkViewState::drawable_color_format>>},
    {"setDrawableDepthFormat:", host_fn<&format_set<&GlkViewState::drawable_depth_format>>},
    {"setDrawableStencilFormat:", host_fn<&format_set<&GlkViewState::drawable_stencil_format>>},
    {"setDrawableMultisample:", host_fn<&format_set<&GlkViewState::drawable_multisample>>},
    {"drawableWidth", host_fn<&GLKView_drawableWidth>, HostCallKind::leaf},
    {"drawableHeight", host_fn<&GLKView_drawableHeight>, HostCallKind::leaf},
    {"bindDrawable", host_fn<&GLKView_bindDrawable>},
    {"deleteDrawable", host_fn<&GLKView_deleteDrawable>},
    {"display", host_fn<&GLKView_display>},
    {"snapshot", host_fn<&GLKView_snapshot>},
    {"drawRect:", host_fn<&GLKView_drawRect>, HostCallKind::leaf},
    {"setNeedsDisplay", host_fn<&GLKView_setNeedsDisplay>, HostCallKind::leaf},
    {"dealloc", host_fn<&GLKView_dealloc>},
};

constexpr HostClassDescriptor kGlkitClasses[] = {
    {"GLKView", kGlkViewClassMethods, kGlkViewMethods, "UIView"},
};

}  // namespace

// Returns true with the framebuffer bound and the viewport covering it, and false without a
// record, a context or at least one pixel in each direction.
bool glkit_view_prepare_drawable(Environment& env, GuestAddr view) {
  const GlkViewState* s = peek(env, view);
  if (!s || s->context == 0) return false;
  make_current(env, s->context);
  auto [w, h] = pixel_size(env, view);
  s = peek(env, view);
  if (!s) return false;
  // Both sides are compared, so turning a 320 by 480 drawable into 480 by 320 rebuilds it although
  // the pixel count is the same.
  if (s->framebuffer == 0 || w != s->drawable_width || h != s->drawable_height) {
    if (!build_drawable(env, view, w, h)) return false;
    // Cannot be null: build_drawable returns true only after finding the record and filling it in.
    s = peek(env, view);
  }
  gl_host(env).BindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
  gl_host(env).Viewport(0, 0, s->drawable_width, s->drawable_height);
  return true;
}

// Deletes in whichever context is current, which is why the setters and dealloc call make_current
// first. Calling it without a drawable does nothing.
void glkit_view_delete_drawable(Environment& env, GuestAddr view) {
  GlkViewState* s = peek(env, view);
  if (!s || (s->framebuffer == 0 && s->color_renderbuffer == 0 && s->depth_renderbuffer == 0)) return;
  HostGlFunctions& gl = gl_host(env);
  if (s->framebuffer) gl.DeleteFramebuffers(1, &s->framebuffer);
  if (s->color_renderbuffer) gl.DeleteRenderbuffers(1, &s->color_renderbuffer);
  if (s->depth_renderbuffer) gl.DeleteRenderbuffers(1, &s->depth_renderbuffer);
  GlState& g = gl_state(env);
  g.color_attachments.erase(s->color_renderbuffer);
  g.renderbuffers.erase(s->color_renderbuffer);
  g.renderbuffers.erase(s->depth_renderbuffer);
  gl_forget_host_object(g.names, GlObjectKind::framebuffer, s->framebuffer);
  gl_forget_host_object(g.names, GlObjectKind::renderbuffer, s->color_renderbuffer);
  gl_forget_host_object(g.names, GlObjectKind::renderbuffer, s->depth_renderbuffer);
  // The zero names make a second call return early and tell the next preparation to build again.
  s->framebuffer = s->color_renderbuffer = s->depth_renderbuffer = 0;
  s->drawable_width = s->drawable_height = 0;
}

namespace {
// The app draws into the bound drawable: the delegate's glkView:drawInRect:, else drawRect:.
void run_drawing(Environment& env, GuestAddr view) {
  // The rectangle is in points, not pixels: a 640 by 960 drawable at scale 2 is announced as 320
  // by 480.
  const auto rect = rect_words(bounds_of(env, view));
  const GlkViewState* s = peek(env, view);
  const GuestAddr delegate = s ? s->delegate : 0;
  if (delegate != 0) {
    const uint32_t args[5] = {view, rect[0], rect[1], rect[2], rect[3]};
    objc_send_message(env, delegate, sel(env, "glkView:drawInRect:"), args);
  } else {
    objc_send_message(env, view, sel(env, "drawRect:"), rect);
  }
}
}  // namespace

// A new picture drawn for the purpose, read back from the drawable without presenting it: an
// autoreleased UIImage at the view's scale; nil when the view cannot draw (no context, empty).
GuestAddr glkit_view_snapshot(Environment& env, GuestAddr view) {
  if (!glkit_view_prepare_drawable(env, view)) return 0;
  // The app's drawing code may drop its last reference to the view; this one keeps it alive until
  // the matching release at the end.
  objc_retain(env, view);
  run_drawing(env, view);
  GuestAddr image = 0;
  // The drawing code may also have cleared the context or deleted the drawable, in which case the
  // result stays nil.
  if (const GlkViewState* after = peek(env, view); after && after->context && after->framebuffer) {
    const GuestAddr context = after->context;
    make_current(env, context);
    const GlkViewState* s = peek(env, view);
    const uint64_t w = s ? uint64_t(s->drawable_width) : 0, h = s ? uint64_t(s->drawable_height) : 0;
    // The product is formed in 64 bits and checked before the buffer is allocated. A 640 by 960
    // picture has 614,400 pixels and takes 2,457,600 bytes.
    if (w > 0 && h > 0 && w * h <= kImageMaxPixels) {
      HostGlFunctions& gl = gl_host(env);
      // The drawing code may have left another framebuffer bound, and ReadPixels reads from the
      // bound one.
      gl.BindFramebuffer(GL_FRAMEBUFFER, s->framebuffer);
      // RGBA rows are multiples of 4 bytes, so alignment 4 adds no padding. Had the app left it at
      // 8, a width of 3 would make 12-byte rows take 16 and overrun the buffer.
      gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
      CgImageState pixels;
      std::vector<uint8_t> rows(w * h * 4);
      gl.ReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
      // GL's rows run bottom up; an image's top down.
      pixels.pixels.resize(rows.size());
      // With h = 3, image row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
      for (uint64_t y = 0; y < h; ++y)
        std::copy_n(rows.begin() + std::ptrdiff_t((h - 1 - y) * w * 4), w * 4,
                    pixels.pixels.begin() + std::ptrdiff_t(y * w * 4));
      pixels.width = uint32_t(w);
      pixels.height = uint32_t(h);
      pixels.has_alpha = true;
      const UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), view);
      const CaLayerState* l = v ? objc_host_object_get_calayer(objc_runtime(env), v->layer) : nullptr;
      image = ui_image_new_from_pixels(env, std::move(pixels), l && l->contents_scale > 0 ? l->contents_scale : 1.0f);
    }
  }
  objc_release(env, view);
  return image;
}

// Draws and presents at once, whether or not the view was queued. If preparation fails it returns
// early, and a queued view stays on the list.
void glkit_view_display(Environment& env, GuestAddr view) {
  if (!glkit_view_prepare_drawable(env, view)) return;
  objc_retain(env, view);
  run_drawing(env, view);
  if (const GlkViewState* after = peek(env, view); after && after->context) {
    const GuestAddr context = after->context;
    make_current(env, context);
    if (const GlkViewState* now = peek(env, view); now && now->color_renderbuffer) {
      // Drawing may have bound a different renderbuffer, and presentRenderbuffer: names only the
      // target, so the colour one must be bound again.
      gl_host(env).BindRenderbuffer(GL_RENDERBUFFER, now->color_renderbuffer);
      objc_send_message(env, context, sel(env, "presentRenderbuffer:"), {GL_RENDERBUFFER});
    }
  }
  // Done after drawing, so a direct display also settles a queued request, and one made while
  // drawing is dropped with it.
  remove_from_list(env, view);
  objc_release(env, view);
}

// Runs for each initialised view; repeating it only stores the same pointer.
void glkit_install_hooks(Environment& env) {
  ns_run_loop_state(env).glkit_next_display_deadline = &glkit_next_display_deadline;
}

void glkit_install_ui_hooks(Environment& env) {
  // Queued views are drawn before the controllers are stepped, and the time is read after that
  // drawing has finished.
  uikit_state(env).hooks.glkit_frame_step = [](Environment& e) {
    glkit_display_pending_views(e);
    glkit_step_controllers(e, env_monotonic_seconds(e));
  };
}

void glkit_display_pending_views(Environment& env) {
  const GlkitState* g = env_state_if<GlkitState>(env);
  if (!g || g->display_list.empty()) return;
  // A copy, because glkit_view_display erases from the list during the loop.
  const std::vector<GuestAddr> views = g->display_list;
  // Membership is tested again for each view: if drawing A displays or deallocates B, B is off the
  // list and is skipped. Views outside a window are left queued.
  for (GuestAddr v : views)
    if (listed(env, v) && ui_is_window(env, v) != 0) glkit_view_display(env, v);
}

std::optional<double> glkit_next_display_deadline(Environment& env) {
  std::optional<double> due = glkit_controller_next_frame_deadline(env);
  // Only views that can draw count: a listed view without a context or pixels would keep the run
  // loop from ever sleeping.
  for (GuestAddr v : glkit_state(env).display_list) {
    const GlkViewState* s = peek(env, v);
    if (!s || s->context == 0 || ui_is_window(env, v) == 0) continue;
    auto [w, h] = pixel_size(env, v);
    if (w < 1 || h < 1) continue;
    const double now = env_monotonic_seconds(env);
    // One drawable view is enough to ask for a wake-up at once. With now at 10.0, a controller
    // deadline of 10.016 gives 10.0, while an overdue 9.99 is kept.
    return due ? std::min(*due, now) : now;
  }
  return due;
}

// Starts the lookup at the named class instead of the receiver's own, so GLKView's methods can
// reach UIView's version without calling themselves again. A missing method stops the guest.
std::pair<uint32_t, uint32_t> glkit_send_super(Environment& env, std::string_view class_name, GuestAddr receiver,
                                               std::string_view selector, std::span<const uint32_t> args) {
  const GuestAddr cls = objc_class_by_name(env, class_name);
  const GuestAddr s = objc_intern_selector(env, selector);
  std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), cls, s);
  if (!imp) env_guest_crash(env, std::string(class_name) + " does not implement " + std::string(selector));
  // An implementation receives the object and the selector ahead of its arguments, so
  // initWithFrame: with its four rectangle words is called with six.
  std::vector<uint32_t> words{receiver, s};
  words.insert(words.end(), args.begin(), args.end());
  return objc_call_imp(env, *imp, words);
}

std::span<const HostClassDescriptor> glkit_classes() { return kGlkitClasses; }

}  // namespace vh
