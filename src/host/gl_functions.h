// The host's OpenGL ES 3.0 entry points, one typed entry per core command. Only code that draws
// includes this header; it brings the GL types and enums, but no prototypes: every command is called
// through the table, as `gl.ClearColor(0, 0, 0, 1)`, on the emulator thread with the window's
// context current.
#pragma once
#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

namespace vh {

// GL_BGRA_EXT, the blue-green-red-alpha format of GL_EXT_texture_format_BGRA8888.
inline constexpr GLenum kHostGlBgra = 0x80E1;

// Stops the emulation: a command the host did not provide was called.
[[noreturn]] void host_gl_not_loaded();

template <typename Fn>
struct HostGlCommand;

// One command: its host address, or null when no name resolved it.
template <typename R, typename... A>
struct HostGlCommand<R (*)(A...)> {
  R (*fn)(A...) = nullptr;
  bool found() const { return fn != nullptr; }
  R operator()(A... args) const {
    if (fn == nullptr) [[unlikely]]
      host_gl_not_loaded();
    return fn(args...);
  }
};

struct HostGlFunctions {
#define VH_GL(name, upper, aliases) HostGlCommand<PFNGL##upper##PROC> name;
#include "host/gl_commands.inc"
#undef VH_GL
};

// Finds a host GL command by its NUL-terminated name; null when the host has none.
using HostGlLookup = void* (*)(const char* name, void* context);

// Fills every entry: the command's own name first, then its extension aliases in order; entries that
// no name resolves stay unloaded. Never fails. Returns the number of commands found.
int host_load_gl_functions(HostGlFunctions& gl, HostGlLookup lookup, void* context);

// The number of commands in the table (the OpenGL ES 3.0 core).
int host_gl_command_count();

}  // namespace vh
