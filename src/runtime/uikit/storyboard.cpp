#include "runtime/uikit/storyboard.h"

#include <bit>

#include "app/bundle.h"
#include "common/plist.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/host_memory.h"
#include "runtime/foundation/bundle.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/device_family.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/records/storyboard.h"
#include "runtime/uikit/screen.h"

namespace vh {

namespace {

const UiStoryboardState* storyboard_state(Environment& env, GuestAddr obj) {
  return obj ? objc_host_object_get_uistoryboard(objc_runtime(env), obj) : nullptr;
}

GuestAddr UIStoryboard_class_storyboardWithName(Environment& env, GuestAddr, GuestAddr, GuestAddr name, GuestAddr) {
  const std::string text = ns_string_to_utf8(env, name);
  GuestAddr s = ui_storyboard_open(env, text);
  if (!s) objc_raise_exception(env, "NSInvalidArgumentException", "Could not find a storyboard named '" + text + "' in bundle");
  return objc_send_named(env, s, "autorelease");
}
GuestAddr UIStoryboard_instantiateInitialViewController(Environment& env, GuestAddr self, GuestAddr) {
  const UiStoryboardState* s = storyboard_state(env, self);
  if (!s || !s->entry_point) return 0;
  GuestAddr c = ui_storyboard_instantiate(env, self, *s->entry_point);
  return c ? objc_send_named(env, c, "autorelease") : 0;
}
GuestAddr UIStoryboard_instantiateViewControllerWithIdentifier(Environment& env, GuestAddr self, GuestAddr,
                                                               GuestAddr identifier) {
  GuestAddr c = ui_storyboard_instantiate(env, self, ns_string_to_utf8(env, identifier));
  return c ? objc_send_named(env, c, "autorelease") : 0;
}

GuestAddr UIStoryboardScene_sceneViewController(Environment& env, GuestAddr self, GuestAddr) {
  const UiStoryboardSceneState* s = objc_record_peek<UiStoryboardSceneState>(env, self);
  return s ? s->scene_view_controller : 0;
}
void UIStoryboardScene_setSceneViewController(Environment& env, GuestAddr self, GuestAddr, GuestAddr controller) {
  if (controller) objc_send_named(env, controller, "retain");
  UiStoryboardSceneState& s = ui_ext_storyboard_scene(env, self);
  GuestAddr previous = s.scene_view_controller;
  s.scene_view_controller = controller;
  if (previous) objc_send_named(env, previous, "release");
}
void UIStoryboardScene_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<UiStoryboardSceneState> s = ui_ext_take_storyboard_scene(env, self))
    if (s->scene_view_controller) objc_send_named(env, s->scene_view_controller, "release");
  objc_free_object(env, self);
}

GuestAddr UIViewController_storyboard(Environment& env, GuestAddr self, GuestAddr) {
  const UiViewControllerStoryboardState* s = objc_record_peek<UiViewControllerStoryboardState>(env, self);
  return s ? s->storyboard : 0;
}
void UIViewController_setStoryboard(Environment& env, GuestAddr self, GuestAddr, GuestAddr storyboard) {
  if (storyboard) objc_send_named(env, storyboard, "retain");
  UiViewControllerStoryboardState& s = ui_ext_view_controller_storyboard(env, self);
  GuestAddr previous = s.storyboard;
  s.storyboard = storyboard;
  if (previous) objc_send_named(env, previous, "release");
}

constexpr HostMethod kStoryboardClassMethods[] = {
    {"storyboardWithName:bundle:", host_fn<&UIStoryboard_class_storyboardWithName>},
};
constexpr HostMethod kStoryboardMethods[] = {
    {"instantiateInitialViewController", host_fn<&UIStoryboard_instantiateInitialViewController>},
    {"instantiateViewControllerWithIdentifier:", host_fn<&UIStoryboard_instantiateViewControllerWithIdentifier>},
};
constexpr HostMethod kSceneMethods[] = {
    {"sceneViewController", host_fn<&UIStoryboardScene_sceneViewController>, HostCallKind::leaf},
    {"setSceneViewController:", host_fn<&UIStoryboardScene_setSceneViewController>},
    {"dealloc", host_fn<&UIStoryboardScene_dealloc>},
};
constexpr HostClassDescriptor kStoryboardClasses[] = {
    {"UIStoryboard", kStoryboardClassMethods, kStoryboardMethods, "NSObject"},
    {"UIStoryboardScene", {}, kSceneMethods, "NSObject"},
};
constexpr HostMethod kControllerMethods[] = {
    {"storyboard", host_fn<&UIViewController_storyboard>, HostCallKind::leaf},
    {"setStoryboard:", host_fn<&UIViewController_setStoryboard>},
};
constexpr HostCategoryDescriptor kStoryboardCategories[] = {
    {"UIViewController", {}, kControllerMethods},
};

}  // namespace

GuestAddr ui_storyboard_open(Environment& env, const std::string& name) {
  const std::string suffix = env.ipad ? "~ipad" : "~iphone";
  std::optional<std::string> path;
  for (const std::string& candidate : {name + suffix, name}) {
    path = ns_bundle_find_main_resource(env, candidate, "storyboardc", "");
    if (path) break;
  }
  if (!path) return 0;
  while (path->size() > 1 && path->back() == '/') path->pop_back();
  std::optional<MappedPath> host = fs_host_path(env_fs(env), *path + "/Info.plist");
  PlistResult plist = host ? plist_read_file(host->host, env_guest_file_limit(env)) : PlistResult{};
  const PlistDict* root = host && plist.ok() ? plist.value.as_dict() : nullptr;
  if (!root) env_guest_crash(env, "storyboard " + name + " has no readable Info.plist");
  UiStoryboardState s;
  if (const PlistValue* nibs = root->find("UIViewControllerIdentifiersToNibNames"); nibs && nibs->as_dict())
    for (const auto& [identifier, nib] : *nibs->as_dict())
      if (nib.as_string()) s.controller_nibs.emplace_back(identifier, *nib.as_string());
  if (const PlistValue* entry = root->find("UIStoryboardDesignatedEntryPointIdentifier"); entry && entry->as_string())
    s.entry_point = *entry->as_string();
  s.folder_name = path->substr(path->rfind('/') + 1);
  GuestAddr storyboard = objc_alloc_instance(env, objc_class_by_name(env, "UIStoryboard"));
  objc_host_object_insert_uistoryboard(objc_runtime(env), storyboard, std::move(s));
  return storyboard;
}

GuestAddr ui_storyboard_instantiate(Environment& env, GuestAddr storyboard, const std::string& identifier) {
  const UiStoryboardState* s = storyboard_state(env, storyboard);
  if (!s) return 0;
  const std::string folder = s->folder_name;
  std::optional<std::string> nib;
  for (const auto& [id, name] : s->controller_nibs)
    if (id == identifier) {
      nib = name;
      break;
    }
  if (!nib) {
    objc_raise_exception(env, "NSInvalidArgumentException",
                         "Storyboard doesn't contain a view controller with identifier '" + identifier + "'");
  }
  std::optional<std::vector<uint8_t>> bytes = ui_nib_find_bytes(env, *nib, folder);
  if (!bytes) env_guest_crash(env, "storyboard nib " + *nib + " was not found in " + folder);
  GuestAddr scene = objc_alloc_instance(env, objc_class_by_name(env, "UIStoryboardScene"));
  std::vector<GuestAddr> top = ui_nib_instantiate(env, *bytes, scene, {{"UIStoryboardPlaceholder", storyboard}}, *nib);
  GuestAddr controller = 0;
  if (const UiStoryboardSceneState* sc = objc_record_peek<UiStoryboardSceneState>(env, scene)) controller = sc->scene_view_controller;
  if (!controller)
    for (GuestAddr o : top)
      if (objc_is_kind_of_class_named(env, o, "UIViewController")) {
        controller = o;
        break;
      }
  if (!controller) env_guest_crash(env, "storyboard nib " + *nib + " has no view controller");
  objc_send_named(env, controller, "retain");
  for (GuestAddr o : top) objc_send_named(env, o, "release");
  objc_send_named(env, scene, "release");
  const UiViewControllerStoryboardState* link = objc_record_peek<UiViewControllerStoryboardState>(env, controller);
  if (!link || !link->storyboard) {
    objc_send_named(env, storyboard, "retain");
    ui_ext_view_controller_storyboard(env, controller).storyboard = storyboard;
  }
  return controller;
}

std::optional<std::string> ui_storyboard_main_name(Environment& env) {
  const char* keys[2] = {"UIMainStoryboardFile~iphone", "UIMainStoryboardFile"};
  if (env.ipad) keys[0] = "UIMainStoryboardFile~ipad";
  for (const char* key : keys)
    if (std::optional<std::string> v = bundle_info_string(env.bundle, key)) return v;
  return std::nullopt;
}

GuestAddr ui_storyboard_load_main(Environment& env, const std::string& name, GuestAddr delegate) {
  GuestAddr s = ui_storyboard_open(env, name);
  if (!s) env_guest_crash(env, "main storyboard " + name + " (UIMainStoryboardFile) was not found in the bundle");
  const UiStoryboardState* state = storyboard_state(env, s);
  if (!state->entry_point) env_guest_crash(env, "main storyboard " + name + " has no initial view controller");
  const std::string entry = *state->entry_point;
  GuestAddr controller = ui_storyboard_instantiate(env, s, entry);
  GuestAddr window = 0;
  if (delegate && objc_responds_to_selector_named(env, delegate, "window")) window = objc_send_named(env, delegate, "window");
  if (!window) {
    const UiScreenGeometry g = ui_screen_geometry(env);
    const float frame[] = {0, 0, g.portrait_width, g.portrait_height};
    GuestAddr made = objc_send_named(env, objc_send_named(env, objc_class_by_name(env, "UIWindow"), "alloc"), "initWithFrame:",
                          {std::bit_cast<uint32_t>(frame[0]), std::bit_cast<uint32_t>(frame[1]),
                           std::bit_cast<uint32_t>(frame[2]), std::bit_cast<uint32_t>(frame[3])});
    if (!delegate || !objc_responds_to_selector_named(env, delegate, "setWindow:"))
      env_guest_crash(env, "the application delegate does not implement setWindow:, which the main storyboard needs");
    objc_send_named(env, delegate, "setWindow:", {made});
    objc_send_named(env, made, "release");
    window = objc_send_named(env, delegate, "window");
  }
  objc_send_named(env, window, "setRootViewController:", {controller});
  if (controller) objc_send_named(env, controller, "release");
  objc_send_named(env, s, "release");
  return window;
}

std::span<const HostClassDescriptor> uikit_storyboard_classes() { return kStoryboardClasses; }
std::span<const HostCategoryDescriptor> uikit_storyboard_categories() { return kStoryboardCategories; }

}  // namespace vh
