/*
 * Implements UIImagePickerController as a navigation controller with one placeholder screen, so an
 * app can present it, set its options and read them back. The initializer builds the screen and
 * wires its bar button to the cancel handler, which tells the delegate or else dismisses the
 * picker. Settings live in the UiImagePickerState that ui_ext_image_picker finds for an object; it
 * owns the media types and the overlay view, which are released on deallocation. The tables at the
 * end bind selectors to these functions.
 */
#include "runtime/uikit/picker_image.h"

#include <array>
#include <bit>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/objc/records.h"
#include "runtime/uikit/records/content_views.h"

namespace vh {

namespace {

// After alloc the caller owns the returned object and has to release it; after whiteColor or
// grayColor it does not.
GuestAddr send_class(Environment& env, std::string_view cls, std::string_view selector) {
  return objc_send_class_message(env, cls, selector, {}).first;
}
GuestAddr autoreleased_text(Environment& env, std::string_view text) {
  return objc_autorelease(env, ns_string_from_utf8(env, text));
}
// Message arguments travel as 32-bit words, so a float is passed by its bit pattern, not converted
// to an integer: 320.0f becomes 0x43A00000. Zero has the same bits either way, so a plain 0 serves
// for it.
uint32_t word(float f) { return std::bit_cast<uint32_t>(f); }

// UIKit numbers the photo library 0, the camera 1 and the saved photos album 2, so the camera and
// unknown values are refused.
bool available(uint32_t source) { return source == 0 || source == 2; }

bool UIImagePicker_class_isSourceTypeAvailable(Environment&, GuestAddr, GuestAddr, uint32_t source) {
  return available(source);
}
// The device has no camera: no camera device, so no flash and no capture modes either.
bool UIImagePicker_class_isCameraDeviceAvailable(Environment&, GuestAddr, GuestAddr, uint32_t) { return false; }
GuestAddr UIImagePicker_class_availableCaptureModes(Environment&, GuestAddr, GuestAddr, uint32_t) { return 0; }
// Gives nil for a refused source, otherwise an autoreleased array of one element; movies are not
// listed.
GuestAddr UIImagePicker_class_availableMediaTypes(Environment& env, GuestAddr, GuestAddr, uint32_t source) {
  if (!available(source)) return 0;
  GuestAddr type = autoreleased_text(env, "public.image");
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {&type, 1}));
}

// Works with p, the result of the superclass initializer, since that may be nil or an object other
// than self. What is made with alloc here is released once its new holder has it: the label by the
// view, the view by the controller, the controller by the navigation stack.
GuestAddr UIImagePicker_init(Environment& env, GuestAddr self, GuestAddr) {
  const float w = env.ipad ? 768 : 320, h = env.ipad ? 1024 : 480;
  GuestAddr p = ui_class_super_send(env, "UINavigationController", "initWithNibName:bundle:", self, {0, 0}).first;
  if (!p) return 0;
  GuestAddr c = objc_send_named(env, send_class(env, "UIViewController", "alloc"), "init");
  GuestAddr v = objc_send_named(env, send_class(env, "UIView", "alloc"), "initWithFrame:", {0, 0, word(w), word(h)});
  objc_send_named(env, v, "setBackgroundColor:", {send_class(env, "UIColor", "whiteColor")});
  // The label starts 60 points above the middle: y is 180 on a 480-point screen and 452 on a
  // 1024-point one.
  GuestAddr l = objc_send_named(env, send_class(env, "UILabel", "alloc"), "initWithFrame:",
                                {0, word(h / 2 - 60), word(w), word(40)});
  objc_send_named(env, l, "setText:", {autoreleased_text(env, "No Photos or Videos")});
  objc_send_named(env, l, "setTextAlignment:", {1});
  objc_send_named(env, l, "setTextColor:", {send_class(env, "UIColor", "grayColor")});
  objc_send_named(env, v, "addSubview:", {l});
  objc_release(env, l);
  objc_send_named(env, c, "setView:", {v});
  objc_release(env, v);
  objc_send_named(env, c, "setTitle:", {autoreleased_text(env, "Photos")});
  GuestAddr item = objc_send_named(env, c, "navigationItem");
  // System item 1 is UIKit's Cancel button. The selector has to match the entry in
  // kPickerImageMethods, or a tap would find no method.
  GuestAddr cancel = objc_send_named(env, send_class(env, "UIBarButtonItem", "alloc"),
                                     "initWithBarButtonSystemItem:target:action:",
                                     {1, p, objc_intern_selector(env, "_vornhavenCancel:")});
  objc_send_named(env, item, "setRightBarButtonItem:", {cancel});
  objc_release(env, cancel);
  objc_send_named(env, p, "pushViewController:animated:", {c, 0});
  objc_release(env, c);
  ui_ext_image_picker(env, p);
  return p;
}

uint32_t UIImagePicker_sourceType(Environment& env, GuestAddr self, GuestAddr) {
  return uint32_t(ui_ext_image_picker(env, self).source_type);
}
// Raises before anything is stored, so asking for source 1 leaves the earlier value in place.
void UIImagePicker_setSourceType(Environment& env, GuestAddr self, GuestAddr, uint32_t source) {
  if (!available(source))
    objc_raise_exception(env, "NSInvalidArgumentException", "Source type " + std::to_string(source) + " not available");
  ui_ext_image_picker(env, self).source_type = int32_t(source);
}
bool UIImagePicker_allowsEditing(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_image_picker(env, self).allows_editing;
}
// The BOOL arrives in a full word of which just the low byte counts: 0x100 is false, 0x101 is
// true.
void UIImagePicker_setAllowsEditing(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  ui_ext_image_picker(env, self).allows_editing = (flag & 0xFF) != 0;
}
GuestAddr UIImagePicker_mediaTypes(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_image_picker(env, self).media_types;
}
// Copies first, so later changes to a mutable array do not show here, and releases the old array
// last, so setting the array already held still works.
void UIImagePicker_setMediaTypes(Environment& env, GuestAddr self, GuestAddr, GuestAddr types) {
  GuestAddr c = objc_copy(env, types);
  GuestAddr old = ui_ext_image_picker(env, self).media_types;
  ui_ext_image_picker(env, self).media_types = c;
  objc_release(env, old);
}
// The member pointer picks the field at compile time and T sets the return type, so integers,
// doubles and the transform share this code.
template <class T, T UiImagePickerState::*F>
T camera_get(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_image_picker(env, self).*F;
}
// Stores the value with no range check and no retain. The overlay view needs ownership and the
// camera controls flag needs masking, so those two have their own setters.
template <class T, T UiImagePickerState::*F>
void camera_set(Environment& env, GuestAddr self, GuestAddr, T value) {
  ui_ext_image_picker(env, self).*F = value;
}
void UIImagePicker_setShowsCameraControls(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  ui_ext_image_picker(env, self).shows_camera_controls = (flag & 0xFF) != 0;
}
// The new view is retained before the old one is released. If the same view is set again its count
// goes up by one and back down; the other order could free it.
void UIImagePicker_setCameraOverlayView(Environment& env, GuestAddr self, GuestAddr, GuestAddr view) {
  if (view) objc_retain(env, view);
  GuestAddr old = ui_ext_image_picker(env, self).camera_overlay_view;
  ui_ext_image_picker(env, self).camera_overlay_view = view;
  objc_release(env, old);
}
// Without a camera nothing is ever captured: no picture reaches the delegate and a video
// capture does not start.
void UIImagePicker_takePicture(Environment&, GuestAddr, GuestAddr) {}
bool UIImagePicker_startVideoCapture(Environment&, GuestAddr, GuestAddr) { return false; }
void UIImagePicker_stopVideoCapture(Environment&, GuestAddr, GuestAddr) {}

// A delegate that implements the callback has to dismiss the picker itself, as nothing more
// happens here. Without one the picker is sent its own animated dismissal.
void UIImagePicker_cancel(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  GuestAddr d = objc_send_named(env, self, "delegate");
  if (d && objc_responds_to_selector_named(env, d, "imagePickerControllerDidCancel:")) {
    objc_send_named(env, d, "imagePickerControllerDidCancel:", {self});
    return;
  }
  objc_send_named(env, self, "dismissModalViewControllerAnimated:", {1});
}
// Takes the state away from the object and releases its two owned references; the superclass call
// comes last because it ends the object's life.
void UIImagePicker_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<UiImagePickerState> s = ui_ext_take_image_picker(env, self)) {
    objc_release(env, s->media_types);
    objc_release(env, s->camera_overlay_view);
  }
  ui_class_super_send(env, "UINavigationController", "dealloc", self);
}

constexpr HostMethod kPickerImageClassMethods[] = {
    {"isSourceTypeAvailable:", host_fn<&UIImagePicker_class_isSourceTypeAvailable>, HostCallKind::leaf},
    {"isCameraDeviceAvailable:", host_fn<&UIImagePicker_class_isCameraDeviceAvailable>, HostCallKind::leaf},
    {"availableMediaTypesForSourceType:", host_fn<&UIImagePicker_class_availableMediaTypes>},
    {"isFlashAvailableForCameraDevice:", host_fn<&UIImagePicker_class_isCameraDeviceAvailable>, HostCallKind::leaf},
    {"availableCaptureModesForCameraDevice:", host_fn<&UIImagePicker_class_availableCaptureModes>, HostCallKind::leaf},
};
// Entries marked leaf just read or write state or return a constant; those that copy, retain,
// release, raise or send messages are unmarked. The allowsImageEditing pair works on the same flag
// as allowsEditing.
constexpr HostMethod kPickerImageMethods[] = {
    {"init", host_fn<&UIImagePicker_init>},
    {"sourceType", host_fn<&UIImagePicker_sourceType>, HostCallKind::leaf},
    {"setSourceType:", host_fn<&UIImagePicker_setSourceType>},
    {"allowsEditing", host_fn<&UIImagePicker_allowsEditing>, HostCallKind::leaf},
    {"setAllowsEditing:", host_fn<&UIImagePicker_setAllowsEditing>, HostCallKind::leaf},
    {"allowsImageEditing", host_fn<&UIImagePicker_allowsEditing>, HostCallKind::leaf},
    {"setAllowsImageEditing:", host_fn<&UIImagePicker_setAllowsEditing>, HostCallKind::leaf},
    {"mediaTypes", host_fn<&UIImagePicker_mediaTypes>, HostCallKind::leaf},
    {"setMediaTypes:", host_fn<&UIImagePicker_setMediaTypes>},
    {"cameraDevice", host_fn<&camera_get<int32_t, &UiImagePickerState::camera_device>>, HostCallKind::leaf},
    {"setCameraDevice:", host_fn<&camera_set<int32_t, &UiImagePickerState::camera_device>>, HostCallKind::leaf},
    {"cameraCaptureMode", host_fn<&camera_get<int32_t, &UiImagePickerState::camera_capture_mode>>, HostCallKind::leaf},
    {"setCameraCaptureMode:", host_fn<&camera_set<int32_t, &UiImagePickerState::camera_capture_mode>>,
     HostCallKind::leaf},
    {"cameraFlashMode", host_fn<&camera_get<int32_t, &UiImagePickerState::camera_flash_mode>>, HostCallKind::leaf},
    {"setCameraFlashMode:", host_fn<&camera_set<int32_t, &UiImagePickerState::camera_flash_mode>>, HostCallKind::leaf},
    {"videoQuality", host_fn<&camera_get<int32_t, &UiImagePickerState::video_quality>>, HostCallKind::leaf},
    {"setVideoQuality:", host_fn<&camera_set<int32_t, &UiImagePickerState::video_quality>>, HostCallKind::leaf},
    {"videoMaximumDuration", host_fn<&camera_get<double, &UiImagePickerState::video_maximum_duration>>,
     HostCallKind::leaf},
    {"setVideoMaximumDuration:", host_fn<&camera_set<double, &UiImagePickerState::video_maximum_duration>>,
     HostCallKind::leaf},
    {"showsCameraControls", host_fn<&camera_get<bool, &UiImagePickerState::shows_camera_controls>>, HostCallKind::leaf},
    {"setShowsCameraControls:", host_fn<&UIImagePicker_setShowsCameraControls>, HostCallKind::leaf},
    {"cameraOverlayView", host_fn<&camera_get<GuestAddr, &UiImagePickerState::camera_overlay_view>>,
     HostCallKind::leaf},
    {"setCameraOverlayView:", host_fn<&UIImagePicker_setCameraOverlayView>},
    {"cameraViewTransform", host_fn<&camera_get<CGAffineTransform, &UiImagePickerState::camera_view_transform>>,
     HostCallKind::leaf},
    {"setCameraViewTransform:", host_fn<&camera_set<CGAffineTransform, &UiImagePickerState::camera_view_transform>>,
     HostCallKind::leaf},
    {"takePicture", host_fn<&UIImagePicker_takePicture>, HostCallKind::leaf},
    {"startVideoCapture", host_fn<&UIImagePicker_startVideoCapture>, HostCallKind::leaf},
    {"stopVideoCapture", host_fn<&UIImagePicker_stopVideoCapture>, HostCallKind::leaf},
    {"_vornhavenCancel:", host_fn<&UIImagePicker_cancel>},
    {"dealloc", host_fn<&UIImagePicker_dealloc>},
};

// The superclass named here has to agree with the one in the super sends of init and dealloc.
constexpr HostClassDescriptor kPickerImageClasses[] = {
    {"UIImagePickerController", kPickerImageClassMethods, kPickerImageMethods, "UINavigationController"},
};

}  // namespace

std::span<const HostClassDescriptor> uikit_image_picker_classes() { return kPickerImageClasses; }

}  // namespace vh
