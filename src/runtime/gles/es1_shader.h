// The GLSL ES 3.00 texts generated for an OpenGL ES 1.1 program key. The texts are what the host
// compiler receives; they are fixed to the byte.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vh {

struct Es1ShaderKey;

std::string gl_es1_vertex_source(const Es1ShaderKey& key);
std::string gl_es1_fragment_source(const Es1ShaderKey& key);
// The expression of one GL_COMBINE function over three argument expressions; half is the constant
// that GL_ADD_SIGNED subtracts.
std::string gl_es1_combine_source(uint32_t function, std::string_view a0, std::string_view a1, std::string_view a2,
                                  std::string_view half);

}  // namespace vh
