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
    {"gles/gl_entry", &gles_functions, nullptr},
    {"gles/tex", &gles_texture_functions, nullptr},
    {"gles/tex_compressed", &gles_compressed_texture_functions, nullptr},
    {"gles/eagl", nullptr, &gles_eagl_data_symbols},
    {"gles/es1", &gles_es1_functions, nullptr},
    {"gles/gl_entry_query", &gles_query_functions, nullptr},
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
