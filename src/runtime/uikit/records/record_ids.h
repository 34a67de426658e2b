// The slot of every UiExtStore record type: part of the store's key and the bit of the type in
// the store's per-object index, so values stay within 1..63 (the store's tests use 60 and up).
// Adding a record type adds one line here; the record itself lives in its owner's header.
#pragma once
#include <cstdint>

namespace vh {

enum class UiExtRecordId : uint8_t {
  // Images, the application, views, view controllers and storyboards.
  UiImageOrientationState = 1,
  UiImageCapsState,
  UiAppShakeToEditState,
  UiStatusBarStyleState,
  UiAppRegistrationState,
  UiAccessibilityState,
  UiViewExtrasState,
  UiGestureRecognizerListState,
  UiWindowLevelState,
  UiViewControllerState,
  UiViewControllerStoryboardState,
  UiStoryboardSceneState,
  UiViewControllerPopoverToolbarState,
  UiViewControllerTransitionState,
  // Core Animation and GLKit.
  CaLayerProperties,
  CaLayerAnimations,
  CaShapeLayerProperties,
  GlkViewControllerState,
  GlkViewState,
  // The device frameworks.
  MpMoviePlayerViewControllerState,
  AbPeoplePickerState,
  GkViewControllerState,
  AdBannerViewState,
  AdInterstitialAdState,
  ClLocationManagerExtrasState,
  SkStoreProductViewControllerState,
  MfComposeViewControllerState,
  // Content views.
  UiScrollViewState,
  UiScrollIndicatorInsetsState,
  UiTableViewState,
  UiTableViewEditingState,
  UiIndexedCollationState,
  UiTableViewCellState,
  UiCellAccessoryActionState,
  UiTableViewControllerState,
  UiPickerViewState,
  UiImagePickerState,
  UiActionSheetState,
  UiSearchBarState,
  UiTextInputState,
  UiWebViewState,
  // Labels, buttons and controls.
  UiLabelBaselineState,
  UiLabelLineBreakState,
  UiButtonExtrasState,
  UiButtonAdjustsImageState,
  UiSliderState,
  UiSwitchState,
  UiProgressViewState,
  UiSegmentedControlState,
  UiSegmentArchiveState,
  UiPageControlState,
  // Bars and bar-based controllers.
  UiBarState,
  UiNavigationControllerState,
  UiTabBarControllerState,
  UiBarItemState,
  UiNavigationItemState,
  kCount,
};
static_assert(uint32_t(UiExtRecordId::kCount) == 57, "56 record types in slots 1..56");

}  // namespace vh
