// The less central methods of UIKit's classes, added as categories: accessibility, view flags,
// subview insertion and rectangle conversion of UIView; window levels and the screen check of
// UIWindow; screen modes and brightness of UIScreen (and the class UIScreenMode); the status bar
// and background tasks of UIApplication; popover sizes, toolbar items and the nib of
// UIViewController; scroll indicator insets, the cell accessory action and UIImages made from a
// CGImage with an orientation. Also UILocalizedIndexedCollation (collation.cpp).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

// One task that beginBackgroundTaskWithExpirationHandler: handed out; its handler is never called.
struct UiBackgroundTask {
  uint32_t identifier = 0;
  GuestAddr handler = 0;  // a copied block, or 0
};

// The extras' member of FrameworkState.
struct UiExtrasState {
  float brightness = 0.0f;
  GuestAddr screen_mode = 0;  // the one UIScreenMode, permanent; 0 until first asked for
  uint32_t background_task_counter = 0;
  std::vector<UiBackgroundTask> background_tasks;  // in the order begun
};

// The CGImage drawn for a source CGImage under a UIImageOrientation, owned by the caller:
// orientation 0 answers the source itself retained, 1 to 7 a new turned or mirrored copy with the
// source's alpha flags. Orientation 8 or more, and a source without pixels, are fatal.
GuestAddr ui_image_apply_orientation(Environment& env, GuestAddr cg_image, uint32_t orientation);

// UIScreenMode, and the categories of UIView, UIWindow and UIScreen (more.cpp).
std::span<const HostClassDescriptor> uikit_more_classes();
std::span<const HostCategoryDescriptor> uikit_more_categories();
// The categories of UIApplication, UIViewController, UIScrollView, UITableViewCell and UIImage
// (more_app.cpp).
std::span<const HostCategoryDescriptor> uikit_more_app_categories();
// UILocalizedIndexedCollation (collation.cpp).
std::span<const HostClassDescriptor> uikit_collation_classes();

}  // namespace vh
