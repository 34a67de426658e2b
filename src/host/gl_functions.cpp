#include "host/gl_functions.h"

#include <cstring>

#include "common/panic.h"

namespace vh {

void host_gl_not_loaded() { panic("gles2 function was not loaded"); }

namespace {

struct GlCommandInfo {
  const char* name;
  const char* aliases;  // NUL-separated, ending with an empty name
  void (*store)(HostGlFunctions& gl, void* address);
};

const GlCommandInfo gl_commands[] = {
#define VH_GL(name, upper, aliases) \
  {"gl" #name, aliases, [](HostGlFunctions& gl, void* p) { gl.name.fn = reinterpret_cast<decltype(gl.name.fn)>(p); }},
#include "host/gl_commands.inc"
#undef VH_GL
};

}  // namespace

int host_gl_command_count() { return static_cast<int>(std::size(gl_commands)); }

int host_load_gl_functions(HostGlFunctions& gl, HostGlLookup lookup, void* context) {
  int found = 0;
  for (const GlCommandInfo& c : gl_commands) {
    void* address = lookup(c.name, context);
    for (const char* alias = c.aliases; address == nullptr && *alias != '\0'; alias += std::strlen(alias) + 1)
      address = lookup(alias, context);
    c.store(gl, address);
    found += address != nullptr;
  }
  return found;
}

}  // namespace vh
