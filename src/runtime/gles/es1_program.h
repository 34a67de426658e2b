// The host side of an OpenGL ES 1.1 draw: compiling and linking the generated program of a key,
// uploading its uniforms from the fixed-function state and giving the attribute locations that no
// array feeds their constant current values. Only host GL calls; the callers hold the call frame.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace vh {

struct HostGlFunctions;
struct Es1State;
struct Es1ShaderKey;
struct Es1ProgramEntry;

// Compiles one generated shader: its host name, or the compile log (at most 4096 bytes, invalid
// UTF-8 replaced) on failure. The failed shader is left to the caller, who stops the emulation.
std::variant<uint32_t, std::string> gl_es1_compile_shader(HostGlFunctions& gl, uint32_t type, std::string_view source);

// Generates, compiles and links the program of a key with the fixed attribute locations and finds its
// uniforms: the entry, or the text the emulation stops with.
std::variant<Es1ProgramEntry, std::string> es1_build_program(HostGlFunctions& gl, const Es1ShaderKey& key);

// Makes the entry's program current and uploads the uniforms the key turns on.
void es1_upload_uniforms(HostGlFunctions& gl, const Es1State& s, const Es1ShaderKey& key, const Es1ProgramEntry& entry);

// Enables exactly the locations in fed (bit n: location n, 0-13) and gives the others the current
// values of the state.
void es1_set_constant_attributes(HostGlFunctions& gl, const Es1State& s, const Es1ShaderKey& key, uint32_t fed);

// Deletes the host programs of every cached entry.
void es1_delete_programs(HostGlFunctions& gl, Es1State& s);

}  // namespace vh
