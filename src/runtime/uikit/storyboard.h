// Storyboards: a compiled storyboard folder's Info.plist (identifiers to scene nibs, the entry
// point), view controllers instantiated from their scene nibs through the nib loader and linked to
// their storyboard, and the main storyboard at launch.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"
#include "runtime/objc/store.h"

namespace vh {

struct Environment;

// The host record of a UIStoryboard.
struct UiStoryboardState {
  std::string folder_name;  // the folder's last path component, the subdirectory of its nibs
  std::vector<std::pair<std::string, std::string>> controller_nibs;  // identifier -> nib name
  std::optional<std::string> entry_point;
};
VH_HOST_STATE_ACCESSORS(UiStoryboardState, uistoryboard)

// A new UIStoryboard (+1) for the name ("~ipad" or "~iphone" first), or 0 when there is none; a
// found storyboard without a readable Info.plist is fatal.
GuestAddr ui_storyboard_open(Environment& env, const std::string& name);
// The controller (+1) of the identifier's scene, or 0 for an object that is no storyboard.
GuestAddr ui_storyboard_instantiate(Environment& env, GuestAddr storyboard, const std::string& identifier);
// The main storyboard's name from Info.plist, or none.
std::optional<std::string> ui_storyboard_main_name(Environment& env);
// Launch: the initial controller becomes the root of the delegate's window, which is answered.
GuestAddr ui_storyboard_load_main(Environment& env, const std::string& name, GuestAddr delegate);

std::span<const HostClassDescriptor> uikit_storyboard_classes();
std::span<const HostCategoryDescriptor> uikit_storyboard_categories();

}  // namespace vh
