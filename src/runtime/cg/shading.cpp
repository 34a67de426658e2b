#include "runtime/cg/shading.h"

#include <algorithm>
#include <cstring>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env_core.h"
#include "runtime/core/run_loop.h"
#include "runtime/cg/color.h"
#include "runtime/cg/context.h"
#include "runtime/cg/type_ids.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The most inputs and outputs a function may declare: far past any colour space's components.
constexpr uint32_t kMaxDimensions = 32;

std::vector<float> read_bounds(Environment& env, GuestAddr at, uint32_t count) {
  std::vector<float> v;
  if (!at) return v;
  const GuestMemory& mem = env_cpu(env).memory();
  mem.check(at, uint64_t(count) * 8);
  for (uint32_t i = 0; i < 2 * count; i++) v.push_back(mem.read_f32(at + 4 * i));
  return v;
}

// NULL without callbacks or an evaluate callback, or with more dimensions than any use needs.
GuestAddr CGFunctionCreate(Environment& env, GuestAddr info, uint32_t inputs, GuestAddr domain, uint32_t outputs,
                           GuestAddr range, GuestAddr callbacks) {
  if (!callbacks || inputs > kMaxDimensions || outputs > kMaxDimensions) return 0;
  const GuestMemory& mem = env_cpu(env).memory();
  mem.check(callbacks, 12);
  CgFunctionState s{info, mem.read_u32(callbacks + 4), mem.read_u32(callbacks + 8), inputs, outputs,
                    read_bounds(env, domain, inputs), read_bounds(env, range, outputs)};
  if (!s.evaluate) return 0;
  GuestAddr f = objc_alloc_instance(env, objc_class_by_name(env, "CGFunction"));
  objc_host_object_insert_cgfunction(objc_runtime(env), f, std::move(s));
  return f;
}

void CGFunction_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (const CgFunctionState* s = objc_host_object_get_cgfunction(objc_runtime(env), self))
    if (GuestAddr release = s->release_info) env_call_guest(env, release, {s->info});
  objc_free_object(env, self);
}

// NULL for an argument that is not a function; the function and the space are retained.
GuestAddr new_shading(Environment& env, GuestAddr space, GuestAddr function, CgGradientParameter parameter,
                      bool extend_start, bool extend_end) {
  if (!objc_host_object_get_cgfunction(objc_runtime(env), function)) return 0;
  parameter.options = (extend_start ? 1u : 0u) | (extend_end ? 2u : 0u);
  objc_retain(env, function);
  if (space) objc_retain(env, space);
  GuestAddr sh = objc_alloc_instance(env, objc_class_by_name(env, "CGShading"));
  objc_host_object_insert_cgshading(objc_runtime(env), sh, CgShadingState{parameter, function, space, {}});
  return sh;
}

GuestAddr CGShadingCreateAxial(Environment& env, GuestAddr space, CGPoint start, CGPoint end, GuestAddr function,
                               bool extend_start, bool extend_end) {
  return new_shading(env, space, function, {CgGradientParameter::Kind::Axial, start, end, 0, 0, 0}, extend_start,
                     extend_end);
}
GuestAddr CGShadingCreateRadial(Environment& env, GuestAddr space, CGPoint start, float start_radius, CGPoint end,
                                float end_radius, GuestAddr function, bool extend_start, bool extend_end) {
  return new_shading(env, space, function,
                     {CgGradientParameter::Kind::Radial, start, end, start_radius, end_radius, 0}, extend_start,
                     extend_end);
}

void CGShading_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr function = 0, space = 0;
  if (const CgShadingState* s = objc_host_object_get_cgshading(objc_runtime(env), self))
    function = s->function, space = s->space;
  if (function) objc_release(env, function);
  if (space) objc_release(env, space);
  objc_free_object(env, self);
}

// The function's colours at kCgShadingSamples parameters from 0 to 1, as gradient stops: the
// outputs are the space's components and then alpha.
std::vector<CgGradientStop> sample(Environment& env, GuestAddr function, GuestAddr space) {
  std::vector<CgGradientStop> stops;
  stops.reserve(kCgShadingSamples);
  for (uint32_t i = 0; i < kCgShadingSamples; i++) {
    float s = float(i) / float(kCgShadingSamples - 1);
    std::vector<float> out = cg_function_evaluate(env, function, s);
    CgColorValue c = cg_color_from_components(env, space, out);
    stops.push_back({s, c.r, c.g, c.b, c.a});
  }
  return stops;
}

// Paints the shading over the whole clip area, as a gradient of the same geometry is painted.
// The function is sampled once per shading (at every painting under the plain engine).
void CGContextDrawShading(Environment& env, GuestAddr ctx, GuestAddr shading) {
  cg_context_state(env, ctx);
  const CgShadingState* s = objc_host_object_get_cgshading(objc_runtime(env), shading);
  if (!s) return;
  std::vector<CgGradientStop> stops = s->samples;
  CgGradientParameter parameter = s->parameter;
  if (stops.empty() || env_plain_engine(env)) {
    stops = sample(env, s->function, s->space);
    if (CgShadingState* again = objc_host_object_get_cgshading(objc_runtime(env), shading)) again->samples = stops;
  }
  cg_fill_gradient_stops(env, ctx, stops, parameter);
}

constexpr HostFunctionEntry kShadingFunctions[] = {
    {"_CGFunctionGetTypeID", host_fn<&cg_type_id<kCgFunctionTypeId>>, HostCallKind::leaf},
    {"_CGFunctionCreate", host_fn<&CGFunctionCreate>},
    {"_CGFunctionRetain", &host_stub_retain_self},
    {"_CGFunctionRelease", &host_stub_release},
    {"_CGShadingGetTypeID", host_fn<&cg_type_id<kCgShadingTypeId>>, HostCallKind::leaf},
    {"_CGShadingCreateAxial", host_fn<&CGShadingCreateAxial>},
    {"_CGShadingCreateRadial", host_fn<&CGShadingCreateRadial>},
    {"_CGShadingRetain", &host_stub_retain_self},
    {"_CGShadingRelease", &host_stub_release},
    {"_CGContextDrawShading", host_fn<&CGContextDrawShading>},
};

constexpr HostMethod kFunctionMethods[] = {
    {"dealloc", host_fn<&CGFunction_dealloc>},
};
constexpr HostMethod kShadingMethods[] = {
    {"dealloc", host_fn<&CGShading_dealloc>},
};
constexpr HostClassDescriptor kShadingClasses[] = {
    {"CGFunction", {}, kFunctionMethods, "NSObject"},
    {"CGShading", {}, kShadingMethods, "NSObject"},
};

}  // namespace

std::vector<float> cg_function_evaluate(Environment& env, GuestAddr function, float input) {
  const CgFunctionState* f = objc_host_object_get_cgfunction(objc_runtime(env), function);
  if (!f) return {};
  CgFunctionState copy = *f;
  std::vector<float> in(std::max<uint32_t>(copy.inputs, 1), 0.0f);
  in[0] = copy.domain.size() >= 2 ? std::clamp(input, copy.domain[0], std::max(copy.domain[0], copy.domain[1])) : input;
  GuestHeap& heap = env_heap(env);
  GuestAddr in_buf = heap.alloc(GuestSize(in.size() * 4));
  GuestAddr out_buf = heap.alloc(std::max<uint32_t>(copy.outputs, 1) * 4);
  const GuestMemory& mem = env_memory(env);
  for (size_t i = 0; i < in.size(); i++) mem.write_f32(in_buf + GuestAddr(4 * i), in[i]);
  for (uint32_t i = 0; i < copy.outputs; i++) mem.write_f32(out_buf + 4 * i, 0.0f);
  env_call_guest(env, copy.evaluate, {copy.info, in_buf, out_buf});
  std::vector<float> out(copy.outputs);
  for (uint32_t i = 0; i < copy.outputs; i++) {
    float v = env_memory(env).read_f32(out_buf + 4 * i);
    if (copy.range.size() >= 2 * (i + 1)) v = std::clamp(v, copy.range[2 * i], std::max(copy.range[2 * i], copy.range[2 * i + 1]));
    out[i] = v;
  }
  heap.free(in_buf);
  heap.free(out_buf);
  return out;
}

std::span<const HostFunctionEntry> cg_shading_functions() { return kShadingFunctions; }
std::span<const HostClassDescriptor> cg_shading_classes() { return kShadingClasses; }

}  // namespace vh
