// The catalog of Core Animation (QuartzCore): its module's functions and data symbols, its layer,
// animation, transaction and display-link classes and its categories of CALayer.
#include "runtime/objc/catalog.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "runtime/alloc/static_data.h"
#include "runtime/ca/display_link.h"
#include "runtime/ca/layer.h"
#include "runtime/ca/quartz.h"
#include "runtime/ca/quartz_anim.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string_constants.h"

namespace vh {

namespace {

// Core Animation's names.
constexpr StringConstant kStrings[] = {
    {"_kCATransactionDisableActions", "disableActions"},
    {"_kCAFillModeBoth", "both"},
    {"_kCAFillModeForwards", "forwards"},
    {"_kCAMediaTimingFunctionEaseInEaseOut", "easeInEaseOut"},
    {"_kCATransitionFade", "fade"},
    {"_kCATransitionMoveIn", "moveIn"},
    {"_kCATransitionPush", "push"},
    {"_kCATransitionReveal", "reveal"},
    {"_kCATransitionFromLeft", "fromLeft"},
    {"_kCATransitionFromRight", "fromRight"},
    {"_kCATransitionFromTop", "fromTop"},
    {"_kCATransitionFromBottom", "fromBottom"},
    {"_kCAFilterNearest", "nearest"},
    {"_kCAFilterLinear", "linear"},
    {"_kCAFilterTrilinear", "trilinear"},
    {"_kCAFillModeBackwards", "backwards"},
    {"_kCAFillModeRemoved", "removed"},
    {"_kCAMediaTimingFunctionLinear", "linear"},
    {"_kCAMediaTimingFunctionEaseIn", "easeIn"},
    {"_kCAMediaTimingFunctionEaseOut", "easeOut"},
    {"_kCAMediaTimingFunctionDefault", "default"},
    {"_kCAGravityCenter", "center"},
    {"_kCAGravityTop", "top"},
    {"_kCAGravityBottom", "bottom"},
    {"_kCAGravityLeft", "left"},
    {"_kCAGravityRight", "right"},
    {"_kCAGravityTopLeft", "topLeft"},
    {"_kCAGravityTopRight", "topRight"},
    {"_kCAGravityBottomLeft", "bottomLeft"},
    {"_kCAGravityBottomRight", "bottomRight"},
    {"_kCAGravityResize", "resize"},
    {"_kCAGravityResizeAspect", "resizeAspect"},
    {"_kCAGravityResizeAspectFill", "resizeAspectFill"},
    {"_kCAFillRuleNonZero", "non-zero"},
    {"_kCAFillRuleEvenOdd", "even-odd"},
    {"_kCALineCapButt", "butt"},
    {"_kCALineCapRound", "round"},
    {"_kCALineCapSquare", "square"},
    {"_kCALineJoinMiter", "miter"},
    {"_kCALineJoinRound", "round"},
    {"_kCALineJoinBevel", "bevel"},
    {"_kCAAnimationLinear", "linear"},
    {"_kCAAnimationDiscrete", "discrete"},
    {"_kCAAnimationPaced", "paced"},
    {"_kCAAnimationCubic", "cubic"},
    {"_kCAAnimationCubicPaced", "cubicPaced"},
    {"_kCAAnimationRotateAuto", "auto"},
    {"_kCAAnimationRotateAutoReverse", "autoReverse"},
    {"_kCAOnOrderIn", "onOrderIn"},
    {"_kCAOnOrderOut", "onOrderOut"},
    {"_kCATransition", "transition"},
    {"_kCAGradientLayerAxial", "axial"},
};

// CATransform3DIdentity's sixteen floats: built once, when the linker first binds the symbol.
GuestAddr build_transform_identity(Environment& env) {
  GuestAddr at = mem_static_alloc(env, 64);
  const GuestMemory& m = env_cpu(env).memory();
  for (uint32_t k = 0; k < 16; k++) m.write_f32(at + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
  return at;
}

constexpr auto kStringSymbols = string_constant_symbols<kStrings>();
constexpr auto kDataSymbols = [] {
  std::array<DataSymbolEntry, std::size(kStringSymbols) + 1> all{};
  for (size_t i = 0; i < std::size(kStringSymbols); i++) all[i] = kStringSymbols[i];
  all.back() = {"_CATransform3DIdentity", &build_transform_identity};
  return all;
}();

std::span<const DataSymbolEntry> quartzcore_data_symbols() { return kDataSymbols; }

constexpr ModuleTables kModules[] = {
    {"QuartzCore", &ca_quartz_anim_functions, &quartzcore_data_symbols},
};

}  // namespace

LibraryCatalog ca_catalog() {
  static const HostClassTable classes[] = {
      ca_layer_core_classes(), ca_display_link_classes(), ca_layer_classes(),
      ca_quartz_classes(),     ca_transaction_classes(),  ca_shape_layer_classes(),
  };
  static const HostCategoryList categories[] = {
      ca_layer_categories(),
      ca_layer_member_categories(),
      ca_layer_render_categories(),
      ca_coding_categories(),
      ca_quartz_anim_categories(),
  };
  return {kModules, classes, categories};
}

}  // namespace vh
