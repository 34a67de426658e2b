// Store records of storyboards: a view controller's storyboard and a scene's controller.
// Object fields are guest addresses (0 nil), retained only where marked; flags are 0 or 1;
// tri-states are 0 NO, 1 YES, 2 not set. The owners give the fields their behaviour.
#pragma once

#include "runtime/objc/records.h"

namespace vh {

struct UiViewControllerStoryboardState {
  GuestAddr storyboard = 0;  // retained
  // The scene's "UIExternalObjectsTableForViewLoading": the objects that the controller's view nib
  // refers to through placeholders (usually the controller itself). Retained until the view is
  // loaded, then released, so the controller does not keep itself alive.
  GuestAddr view_nib_externals = 0;
};
VH_OBJC_RECORD_WITH_TAKE(UiViewControllerStoryboardState, ui_ext_view_controller_storyboard, ui_ext_take_view_controller_storyboard)

struct UiStoryboardSceneState {
  GuestAddr scene_view_controller = 0;  // retained
};
VH_OBJC_RECORD_WITH_TAKE(UiStoryboardSceneState, ui_ext_storyboard_scene, ui_ext_take_storyboard_scene)

}  // namespace vh
