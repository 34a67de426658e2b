// Stand-ins for the OpenGL ES 1.1 module: drawing stops the emulation, hints and buffer names are
// not kept, and no state exists whose programs could be deleted. The OpenGL ES 1.1 module
// replaces this file.
#include "runtime/core/run_loop.h"
#include "runtime/gles/es1_hooks.h"

namespace vh {

void gl_es1_draw(Environment& env, uint32_t, const GlDrawRequest&) {
  env_guest_crash(env, "OpenGL ES 1.1 drawing is not implemented yet");
}

void gl_es1_set_hint(Environment&, uint32_t, uint32_t) {}

void gl_es1_forget_buffers(Environment&, std::span<const uint32_t>) {}

void gl_es1_delete_programs(Environment&, Es1State&) {}

}  // namespace vh
