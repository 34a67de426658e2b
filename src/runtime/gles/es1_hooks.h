// What the OpenGL ES layer asks of the OpenGL ES 1.1 state. Declared here and defined by the
// OpenGL ES 1.1 module (the es1_*.cpp files).
#pragma once
#include <cstdint>
#include <span>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;
struct Es1State;
struct GlDrawRequest;

// A draw on an OpenGL ES 1.1 context, after the draw call's own checks.
void gl_es1_draw(Environment& env, uint32_t mode, const GlDrawRequest& request);
// glHint of an OpenGL ES 1.1-only target (mode already checked) on an OpenGL ES 1.1 context.
void gl_es1_set_hint(Environment& env, uint32_t target, uint32_t mode);
// glDeleteBuffers: the names leave the OpenGL ES 1.1 client arrays of every context.
void gl_es1_forget_buffers(Environment& env, std::span<const uint32_t> names);
// -[EAGLContext dealloc], with a host GL context: deletes the programs of the state's cache.
void gl_es1_delete_programs(Environment& env, Es1State& state);

}  // namespace vh
