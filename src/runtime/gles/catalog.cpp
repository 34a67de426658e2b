// The catalog of GL ES: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/gles/eagl.h"
#include "runtime/gles/es1.h"
#include "runtime/gles/glkit.h"
#include "runtime/gles/gl_entry.h"
#include "runtime/gles/tex.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"OpenGLES", &gles_functions, nullptr},
    {"OpenGLES", &gles_texture_functions, nullptr},
    {"OpenGLES", &gles_compressed_texture_functions, nullptr},
    {"OpenGLES", nullptr, &gles_eagl_data_symbols},
    {"OpenGLES", &gles_es1_functions, nullptr},
    {"OpenGLES", &gles_query_functions, nullptr},
};

}  // namespace

LibraryCatalog gles_catalog() {
  static const HostClassTable classes[] = {
      gles_eagl_classes(),
      glkit_classes(),
      glkit_controller_classes(),
  };
  return {kModules, classes, {}};
}

}  // namespace vh
