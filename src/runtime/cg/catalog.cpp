// The catalog of Core Graphics: its modules' tables of host functions and data
// symbols, its host class tables and its category lists. A module of this group adds its line here.
#include "runtime/objc/catalog.h"

#include "runtime/cg/cgpath.h"
#include "runtime/cg/color.h"
#include "runtime/cg/context.h"
#include "runtime/cg/data_consumer.h"
#include "runtime/cg/data_provider.h"
#include "runtime/cg/draw_image.h"
#include "runtime/cg/font.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/gradient.h"
#include "runtime/cg/image.h"
#include "runtime/cg/layer.h"
#include "runtime/cg/paint.h"
#include "runtime/cg/path.h"
#include "runtime/cg/pattern.h"
#include "runtime/cg/shading.h"

namespace vh {

namespace {

// Each row holds the addresses of getter functions rather than their results, which lets the table
// be a constant. The third column is nullptr for a module that exports no data symbols; here the
// geometry and color modules have some. The rows share one library name because they are parts of
// the same framework.
constexpr ModuleTables kModules[] = {
    {"CoreGraphics", &cg_geometry_functions, &cg_geometry_data_symbols},
    {"CoreGraphics", &cg_geometry_dict_functions, nullptr},
    {"CoreGraphics", &cg_color_functions, &cg_color_data_symbols},
    {"CoreGraphics", &cg_context_functions, nullptr},
    {"CoreGraphics", &cg_context_member_functions, nullptr},
    {"CoreGraphics", &cg_path_functions, nullptr},
    {"CoreGraphics", &cg_cgpath_functions, nullptr},
    {"CoreGraphics", &cg_paint_functions, nullptr},
    {"CoreGraphics", &cg_gradient_functions, nullptr},
    {"CoreGraphics", &cg_font_functions, nullptr},
    {"CoreGraphics", &cg_image_functions, nullptr},
    {"CoreGraphics", &cg_image_member_functions, nullptr},
    {"CoreGraphics", &cg_data_provider_functions, nullptr},
    {"CoreGraphics", &cg_draw_image_functions, nullptr},
    {"CoreGraphics", &cg_layer_functions, nullptr},
    {"CoreGraphics", &cg_shading_functions, nullptr},
    {"CoreGraphics", &cg_pattern_functions, nullptr},
    {"CoreGraphics", &cg_data_consumer_functions, nullptr},
};

}  // namespace

// Hands the group's tables to the catalog as one value.
LibraryCatalog cg_catalog() {
  // Being static, the array is built on the first call, when the class getters run, and stays
  // alive after the function returns, so what is returned may refer to it.
  static const HostClassTable classes[] = {
      cg_color_classes(),
      cg_context_classes(),
      cg_cgpath_classes(),
      cg_gradient_classes(),
      cg_font_classes(),
      cg_image_classes(),
      cg_data_provider_classes(),
      cg_layer_classes(),
      cg_shading_classes(),
      cg_pattern_classes(),
      cg_data_consumer_classes(),
  };
  // The third member stays empty: this group brings no category lists.
  return {kModules, classes, {}};
}

}  // namespace vh
