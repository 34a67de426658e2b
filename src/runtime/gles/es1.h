// The OpenGL ES 1.1 module: the guest entry points, the per-context state, the draws, and the
// generic queries and capabilities of both APIs (whose answers start with the 1.1 state).
#pragma once
#include <cstdint>
#include <span>

#include "runtime/abi/host_fn.h"
#include "runtime/gles/es1_hooks.h"

namespace vh {

struct Environment;
struct Es1State;
struct Es1ShaderKey;
struct Es1ProgramEntry;
struct Es1QueryAnswer;

// The current context's state, made with every default the first time it is needed. The caller has
// run the call guard, so a context is current.
Es1State& gl_es1_current_state(Environment& env);
// The key of a draw on the current context (the host is asked for GL_SAMPLE_BUFFERS only for
// multisampled point draws).
Es1ShaderKey gl_es1_shader_key(Environment& env, uint32_t mode, bool draw_texture);
// The cached program of a key, generated, compiled and linked on a miss.
const Es1ProgramEntry& gl_es1_use_program(Environment& env, const Es1ShaderKey& key);
// glDrawTex: a window-aligned rectangle with the enabled units' crop rectangles.
void gl_es1_draw_texture(Environment& env, float x, float y, float z, float width, float height);

// The shared query routine of glGetBooleanv, glGetIntegerv, glGetFloatv and glGetFixedv.
Es1QueryAnswer gl_query_state(Environment& env, uint32_t pname, bool wants_integers);

// The OpenGL ES 1.1 symbol table, and the query and capability entry points of the shared one.
std::span<const HostFunctionEntry> gles_es1_functions();
std::span<const HostFunctionEntry> gles_query_functions();

}  // namespace vh
