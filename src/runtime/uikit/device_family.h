// The device the app runs on, decided once from Info.plist's UIDeviceFamily: the iPad only when
// the families contain 2 and not 1. env_new stores the answer in the Environment (env.ipad).
#pragma once

namespace vh {

class PlistValue;

// True when the UIDeviceFamily entry (an integer, a decimal text with optional sign, or an array
// of such values) contains 2 and does not contain 1; false otherwise (also when absent).
bool ui_info_plist_device_family(const PlistValue& info_plist);

}  // namespace vh
