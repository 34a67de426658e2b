#include "runtime/gles/eagl.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "host/gl_functions.h"
#include "host/window.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/core/sched_wait.h"
#include "runtime/ca/compositor.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/string.h"
#include "runtime/gles/compositor_link.h"
#include "runtime/gles/es1_hooks.h"
#include "runtime/gles/gl_entry.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/app.h"
#include "runtime/ca/layer_state.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"

namespace vh {

int32_t gl_drawable_pixels(float points, float scale) {
  float v = std::round(points * scale);  // halves away from zero
  if (std::isnan(v)) return 0;
  if (v > 2147483520.0f) return INT32_MAX;
  if (v < -2147483648.0f) return INT32_MIN;
  return int32_t(v);
}

namespace {

constexpr uint32_t kRgba8 = 0x8058, kRgb565 = 0x8D62;

EaglContextState* context_state(Environment& env, GuestAddr context) {
  return objc_host_object_get_eaglcontext(objc_runtime(env), context);
}

GuestAddr init_context(Environment& env, GuestAddr self, uint32_t api, GuestAddr sharegroup) {
  if (api != 1 && api != 2) {
    objc_free_object(env, self);
    return 0;
  }
  GuestAddr group = sharegroup ? objc_retain(env, sharegroup)
                               : objc_alloc_instance(env, objc_class_by_name(env, "EAGLSharegroup"));
  objc_host_object_insert_eaglcontext(objc_runtime(env), self, EaglContextState{api, group});
  return self;
}

GuestAddr EAGLContext_initWithAPI(Environment& env, GuestAddr self, GuestAddr, uint32_t api) {
  return init_context(env, self, api, 0);
}

GuestAddr EAGLContext_initWithAPI_sharegroup(Environment& env, GuestAddr self, GuestAddr, uint32_t api,
                                             GuestAddr sharegroup) {
  return init_context(env, self, api, sharegroup);
}

uint32_t EAGLContext_API(Environment& env, GuestAddr self, GuestAddr) {
  EaglContextState* s = context_state(env, self);
  return s ? s->api : 0;
}

GuestAddr EAGLContext_sharegroup(Environment& env, GuestAddr self, GuestAddr) {
  EaglContextState* s = context_state(env, self);
  return s ? s->sharegroup : 0;
}

GuestAddr EAGLContext_currentContext(Environment& env, GuestAddr, GuestAddr) { return gl_state(env).current_context; }

bool EAGLContext_setCurrentContext(Environment& env, GuestAddr, GuestAddr, GuestAddr context) {
  if (context != gl_state(env).current_context) {
    GuestAddr retained = context ? objc_retain(env, context) : 0;
    EaglContextState* s = context_state(env, retained);
    GlState& gl = gl_state(env);
    GuestAddr previous = std::exchange(gl.current_context, retained);
    gl.current_api = s ? s->api : 0;
    gl.names.group = s ? s->sharegroup : 0;
    if (previous) objc_release(env, previous);
  }
  if (!ui_host_gl_exists(env)) env_guest_crash(env, "EAGLContext setCurrentContext: before the host window exists");
  if (context) gl_load_current_context(env);
  return true;
}

// Whether the color-format value of the drawable properties asks for 16-bit colour: exactly the
// string "EAGLColorFormatRGB565".
bool wants_rgb565(Environment& env, GuestAddr properties) {
  if (!properties) return false;
  GuestAddr key = ns_string_from_utf8(env, "EAGLDrawablePropertyColorFormat");
  GuestAddr value = ns_dictionary_get(env, properties, key);
  objc_release(env, key);
  return value && objc_is_kind_of_class_named(env, value, "NSString") &&
         ns_string_to_utf8(env, value) == "EAGLColorFormatRGB565";
}

bool EAGLContext_renderbufferStorage_fromDrawable(Environment& env, GuestAddr, GuestAddr, uint32_t target,
                                                  GuestAddr drawable) {
  if (gl_state(env).current_context == 0)
    env_guest_crash(env, "renderbufferStorage:fromDrawable: without a current context");
  gl_load_current_context(env);
  if (!objc_is_kind_of_class_named(env, drawable, "CAEAGLLayer")) return false;
  GuestAddr view = 0, properties = 0;
  float scale = 1.0f;
  if (CaLayerState* l = objc_host_object_get_calayer(objc_runtime(env), drawable)) {
    view = l->owner_view;
    scale = l->contents_scale;
    properties = l->drawable_properties;
  }
  float bw = 0, bh = 0;
  if (UiViewState* v = view ? objc_host_object_get_uiview(objc_runtime(env), view) : nullptr) {
    bw = v->bounds.size.width;
    bh = v->bounds.size.height;
  }
  int32_t width = gl_drawable_pixels(bw, scale), height = gl_drawable_pixels(bh, scale);
  uint32_t format = wants_rgb565(env, properties) ? kRgb565 : kRgba8;
  // The texture over the storage lets a turned present draw the picture without a copy; the
  // plain engine copies it.
  uint32_t picture_texture = 0;
  bool window_order = format == kRgba8 && target == GL_RENDERBUFFER &&
                      host_store_window_order_renderbuffer(*uikit_state(env).host_window, width, height,
                                                           env_plain_engine(env) ? nullptr : &picture_texture);
  if (!window_order) gl_host(env).RenderbufferStorage(target, format, width, height);
  GLint rb = 0;
  gl_host(env).GetIntegerv(GL_RENDERBUFFER_BINDING, &rb);
  gl_set_renderbuffer_record(env, uint32_t(rb), {width, height, window_order, picture_texture});
  gl_bind_renderbuffer_layer(env, uint32_t(rb), drawable);
  return width > 0 && height > 0;
}

std::optional<bool> EAGLContext_presentRenderbuffer(Environment& env, GuestAddr, GuestAddr, uint32_t) {
  if (gl_state(env).current_context == 0) return false;
  // Presents are held to the display's slots: a second present within one slot parks the
  // presenting thread until the next slot begins, while the other threads, timers and sound go on.
  // A secondary thread's wait runs the call again; its first run's start decides the slot, so the
  // call never waits twice. A nested call on a secondary thread cannot park and shows at once.
  GLint rb = 0;
  gl_host(env).GetIntegerv(GL_RENDERBUFFER_BINDING, &rb);
  if (!(env.current_thread && !env.nested_calls.empty())) {
    const WaitRecord& record = sched_wait_record(env);
    const double began = std::chrono::duration<double>(record.began - env.start_instant).count();
    if (std::optional<double> due = ca_present_due(env, uint32_t(rb), began)) {
      const SchedClock::time_point until = sched_time_point(env, *due);
      // The deadline lies a little past the instant the condition waits for, so the main
      // thread's wait, with no other thread to run, meets the condition before the deadline.
      auto reached = [until](Environment&) { return SchedClock::now() >= until; };
      if (!sched_block_until(env, "the display's next frame slot", reached, *due + 0.001))
        return std::nullopt;
    }
  }
  GlState& gl = gl_state(env);
  auto fb = gl.color_attachments.find(uint32_t(rb));
  if (fb == gl.color_attachments.end()) return false;
  GlRenderbufferRecord size;
  if (auto it = gl.renderbuffers.find(uint32_t(rb)); it != gl.renderbuffers.end()) size = it->second;
  return gl_present_renderbuffer(env, uint32_t(rb), fb->second, size.width, size.height);
}

void EAGLContext_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (EaglContextState* s = context_state(env, self); s && s->sharegroup) objc_release(env, s->sharegroup);
  GlState& gl = gl_state(env);
  gl.saved_contexts.erase(self);
  if (gl.loaded_context == self) gl.loaded_context = 0;
  if (auto node = gl.es1_states.extract(self)) {
    if (ui_host_gl_exists(env) && node.mapped().get_if()) gl_es1_delete_programs(env, *node.mapped().get_if());
  }
  objc_free_object(env, self);
}

// A share group holds the textures, buffers, framebuffers and renderbuffers its contexts made:
// they go with it, when the last context that held it (or the app's last reference) goes.
void EAGLSharegroup_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  gl_release_share_group(env, self);
  objc_free_object(env, self);
}

constexpr HostMethod kSharegroupMethods[] = {
    {"dealloc", host_fn<&EAGLSharegroup_dealloc>},
};

constexpr HostMethod kContextClassMethods[] = {
    {"currentContext", host_fn<&EAGLContext_currentContext>, HostCallKind::leaf},
    {"setCurrentContext:", host_fn<&EAGLContext_setCurrentContext>},
};

constexpr HostMethod kContextMethods[] = {
    {"initWithAPI:", host_fn<&EAGLContext_initWithAPI>},
    {"initWithAPI:sharegroup:", host_fn<&EAGLContext_initWithAPI_sharegroup>},
    {"API", host_fn<&EAGLContext_API>, HostCallKind::leaf},
    {"sharegroup", host_fn<&EAGLContext_sharegroup>, HostCallKind::leaf},
    {"renderbufferStorage:fromDrawable:", host_fn<&EAGLContext_renderbufferStorage_fromDrawable>},
    {"presentRenderbuffer:", host_fn<&EAGLContext_presentRenderbuffer>},
    {"dealloc", host_fn<&EAGLContext_dealloc>},
};

constexpr HostClassDescriptor kEaglClasses[] = {
    {"EAGLContext", kContextClassMethods, kContextMethods, "NSObject"},
    {"EAGLSharegroup", {}, kSharegroupMethods, "NSObject"},
};

// The exported string constants: a cell holding the interned NSString, made on first use.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kConstants{{
    {"_kEAGLDrawablePropertyColorFormat", "EAGLDrawablePropertyColorFormat"},
    {"_kEAGLDrawablePropertyRetainedBacking", "EAGLDrawablePropertyRetainedBacking"},
    {"_kEAGLColorFormatRGBA8", "EAGLColorFormatRGBA8"},
    {"_kEAGLColorFormatRGB565", "EAGLColorFormatRGB565"},
}};

template <size_t I>
GuestAddr build_constant(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_cpu(env).memory().write_u32(cell, ns_string_intern(env, kConstants[I].second));
  return cell;
}

constexpr DataSymbolEntry kEaglDataSymbols[] = {
    {kConstants[0].first, &build_constant<0>},
    {kConstants[1].first, &build_constant<1>},
    {kConstants[2].first, &build_constant<2>},
    {kConstants[3].first, &build_constant<3>},
};

}  // namespace

std::span<const HostClassDescriptor> gles_eagl_classes() { return kEaglClasses; }
std::span<const DataSymbolEntry> gles_eagl_data_symbols() { return kEaglDataSymbols; }

}  // namespace vh
