// MPMediaPickerController over the empty library: a "Songs" bar with a Cancel button over
// "No Songs". The settings the app gives it are kept and answered and change nothing shown.
#include <bit>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/string.h"
#include "runtime/media/mediaplayer/mediaplayer.h"
#include "runtime/media/mediaplayer/mediaplayer_internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/controls.h"

namespace vh {

namespace {

MediaPickerState& picker_state(Environment& env, GuestAddr self) {
  return mediaplayer_state(env).media_pickers[self];
}

uint32_t word(float f) { return std::bit_cast<uint32_t>(f); }

GuestAddr send_class(Environment& env, std::string_view cls, std::string_view selector,
                     std::initializer_list<uint32_t> args = {}) {
  return objc_send_class_message(env, cls, selector, std::span<const uint32_t>(args.begin(), args.size())).first;
}
// alloc and initWithFrame: of the class named.
GuestAddr new_with_frame(Environment& env, std::string_view cls, float x, float y, float w, float h) {
  return objc_send_named(env, send_class(env, cls, "alloc"), "initWithFrame:", {word(x), word(y), word(w), word(h)});
}
GuestAddr new_text(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}

GuestAddr MPMediaPickerController_init(Environment& env, GuestAddr self, GuestAddr) {
  return ui_view_controller_super_send(env, self, "initWithNibName:bundle:", {0, 0});
}
GuestAddr MPMediaPickerController_initWithMediaTypes(Environment& env, GuestAddr self, GuestAddr, uint32_t types) {
  GuestAddr picker = ui_view_controller_super_send(env, self, "initWithNibName:bundle:", {0, 0});
  picker_state(env, picker).media_types = types;
  return picker;
}
GuestAddr MPMediaPickerController_delegate(Environment& env, GuestAddr self, GuestAddr) {
  return picker_state(env, self).delegate;
}
void MPMediaPickerController_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr delegate) {
  picker_state(env, self).delegate = delegate;
}
uint32_t MPMediaPickerController_mediaTypes(Environment& env, GuestAddr self, GuestAddr) {
  return picker_state(env, self).media_types;
}
bool MPMediaPickerController_allowsPickingMultipleItems(Environment& env, GuestAddr self, GuestAddr) {
  return picker_state(env, self).allows_picking_multiple_items;
}
void MPMediaPickerController_setAllowsPickingMultipleItems(Environment& env, GuestAddr self, GuestAddr,
                                                           uint32_t allows) {
  picker_state(env, self).allows_picking_multiple_items = allows != 0;
}
GuestAddr MPMediaPickerController_prompt(Environment& env, GuestAddr self, GuestAddr) {
  return picker_state(env, self).prompt;
}
void MPMediaPickerController_setPrompt(Environment& env, GuestAddr self, GuestAddr, GuestAddr prompt) {
  GuestAddr copy = prompt ? objc_send_named(env, prompt, "copy") : 0;
  objc_release(env, std::exchange(picker_state(env, self).prompt, copy));
}

// The bar with its title and Cancel button over the message, sized for the device (the
// interface orientation plays no part).
void MPMediaPickerController_loadView(Environment& env, GuestAddr self, GuestAddr) {
  const float w = env.ipad ? 768 : 320, h = env.ipad ? 1024 : 480;
  GuestAddr root = new_with_frame(env, "UIView", 0, 0, w, h);
  objc_send_named(env, root, "setBackgroundColor:", {send_class(env, "UIColor", "whiteColor")});

  GuestAddr bar = new_with_frame(env, "UIView", 0, 0, w, 44);
  objc_send_named(env, bar, "setBackgroundColor:",
                  {send_class(env, "UIColor", "colorWithRed:green:blue:alpha:",
                              {word(0.43f), word(0.52f), word(0.64f), word(1.0f)})});
  objc_send_named(env, root, "addSubview:", {bar});
  objc_release(env, bar);

  GuestAddr title = new_with_frame(env, "UILabel", 80, 0, w - 160, 44);
  GuestAddr clear = send_class(env, "UIColor", "clearColor");
  objc_send_named(env, title, "setBackgroundColor:", {clear});
  objc_send_named(env, title, "setTextColor:", {send_class(env, "UIColor", "whiteColor")});
  objc_send_named(env, title, "setFont:", {send_class(env, "UIFont", "boldSystemFontOfSize:", {word(20.0f)})});
  objc_send_named(env, title, "setTextAlignment:", {1});
  objc_send_named(env, title, "setText:", {new_text(env, "Songs")});
  objc_send_named(env, root, "addSubview:", {title});
  objc_release(env, title);

  GuestAddr cancel = send_class(env, "UIButton", "buttonWithType:", {1});
  objc_send_named(env, cancel, "setFrame:", {word(w - 75), word(7), word(68), word(30)});
  objc_send_named(env, cancel, "setTitle:forState:", {new_text(env, "Cancel"), 0});
  objc_send_named(env, cancel, "addTarget:action:forControlEvents:",
                  {self, objc_intern_selector(env, "_vornhavenCancel:"), 64});
  objc_send_named(env, root, "addSubview:", {cancel});

  GuestAddr message = new_with_frame(env, "UILabel", 0, h * 0.5f - 20, w, 40);
  objc_send_named(env, message, "setBackgroundColor:", {clear});
  objc_send_named(env, message, "setFont:", {send_class(env, "UIFont", "boldSystemFontOfSize:", {word(18.0f)})});
  objc_send_named(env, message, "setTextAlignment:", {1});
  objc_send_named(env, message, "setText:", {new_text(env, "No Songs")});
  objc_send_named(env, root, "addSubview:", {message});
  objc_release(env, message);

  objc_send_named(env, self, "setView:", {root});
  objc_release(env, root);
}

// The Cancel button's action: the delegate's mediaPickerDidCancel: when its class has one, else
// the picker dismisses itself.
void MPMediaPickerController_cancel(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  GuestAddr delegate = picker_state(env, self).delegate;
  if (objc_responds_to_selector_named(env, delegate, "mediaPickerDidCancel:")) {
    objc_send_named(env, delegate, "mediaPickerDidCancel:", {self});
    return;
  }
  objc_send_named(env, self, "dismissModalViewControllerAnimated:", {1});
}

void MPMediaPickerController_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  auto& pickers = mediaplayer_state(env).media_pickers;
  if (auto it = pickers.find(self); it != pickers.end()) {
    GuestAddr prompt = it->second.prompt;
    pickers.erase(it);
    objc_release(env, prompt);
  }
  ui_view_controller_super_send(env, self, "dealloc");
}

const HostMethod kMediaPickerMethods[] = {
    {"init", host_fn<&MPMediaPickerController_init>},
    {"initWithMediaTypes:", host_fn<&MPMediaPickerController_initWithMediaTypes>},
    {"delegate", host_fn<&MPMediaPickerController_delegate>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&MPMediaPickerController_setDelegate>, HostCallKind::leaf},
    {"mediaTypes", host_fn<&MPMediaPickerController_mediaTypes>, HostCallKind::leaf},
    {"allowsPickingMultipleItems", host_fn<&MPMediaPickerController_allowsPickingMultipleItems>, HostCallKind::leaf},
    {"setAllowsPickingMultipleItems:", host_fn<&MPMediaPickerController_setAllowsPickingMultipleItems>,
     HostCallKind::leaf},
    {"prompt", host_fn<&MPMediaPickerController_prompt>, HostCallKind::leaf},
    {"setPrompt:", host_fn<&MPMediaPickerController_setPrompt>},
    {"loadView", host_fn<&MPMediaPickerController_loadView>},
    {"_vornhavenCancel:", host_fn<&MPMediaPickerController_cancel>},
    {"dealloc", host_fn<&MPMediaPickerController_dealloc>},
};

}  // namespace

std::span<const HostMethod> mp_media_picker_methods() { return kMediaPickerMethods; }

}  // namespace vh
