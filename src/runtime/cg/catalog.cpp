// The catalog of Core Graphics: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/cg/cgpath.h"
#include "runtime/cg/color.h"
#include "runtime/cg/context.h"
#include "runtime/cg/data_provider.h"
#include "runtime/cg/draw_image.h"
#include "runtime/cg/font.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/gradient.h"
#include "runtime/cg/image.h"
#include "runtime/cg/layer.h"
#include "runtime/cg/paint.h"
#include "runtime/cg/path.h"

namespace vh {

namespace {

constexpr ModuleTables kModules[] = {
    {"cg/geometry", &cg_geometry_functions, &cg_geometry_data_symbols},
    {"cg/color", &cg_color_functions, nullptr},
    {"cg/context", &cg_context_functions, nullptr},
    {"cg/path", &cg_path_functions, nullptr},
    {"cg/cgpath", &cg_cgpath_functions, nullptr},
    {"cg/paint", &cg_paint_functions, nullptr},
    {"cg/gradient", &cg_gradient_functions, nullptr},
    {"cg/font", &cg_font_functions, nullptr},
    {"cg/image", &cg_image_functions, nullptr},
    {"cg/data_provider", &cg_data_provider_functions, nullptr},
    {"cg/draw_image", &cg_draw_image_functions, nullptr},
    {"cg/layer", &cg_layer_functions, nullptr},
};

}  // namespace

LibraryCatalog cg_catalog() {
  static const HostClassTable classes[] = {
      cg_color_classes(),
      cg_context_classes(),
      cg_cgpath_classes(),
      cg_gradient_classes(),
      cg_font_classes(),
      cg_image_classes(),
      cg_data_provider_classes(),
      cg_layer_classes(),
  };
  return {kModules, classes, {}};
}

}  // namespace vh
