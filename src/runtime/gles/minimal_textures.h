// A stand-in for the texture functions until they are built in full: image uploads, texture
// parameters and the completeness test that OpenGL ES 1.1 draws ask, with the GlTextureRecord
// bookkeeping they need. Formats the host takes as they are pass through; others are refused.
#pragma once
#include <cstdint>
#include <span>

#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

struct GlTextureCompleteness {
  bool complete = false;
  uint32_t format = 0;
};
// The completeness test of the texture bound to GL_TEXTURE_2D on a unit; never makes a record.
GlTextureCompleteness gl_texture_unit_complete(Environment& env, uint32_t unit);

std::span<const HostFunctionEntry> gles_minimal_texture_functions();

}  // namespace vh
