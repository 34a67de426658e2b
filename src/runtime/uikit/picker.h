// UIPickerView: spinning wheels of rows asked of a data source and a delegate.
#pragma once
#include <span>

#include "runtime/objc/host_class.h"

namespace vh {

std::span<const HostClassDescriptor> uikit_picker_classes();

}  // namespace vh
