// UIImagePickerController for a device without a camera and with an empty photo library: one
// screen titled "Photos" saying "No Photos or Videos" with a Cancel button; the only answer an app
// ever gets is a cancellation.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> uikit_image_picker_classes();

}  // namespace vh
