// The device the app runs on, decided once from Info.plist's UIDeviceFamily: the iPad only when
// the families contain 2 and not 1.
#pragma once

namespace vh {

class PlistValue;

// True when the UIDeviceFamily entry (an integer, a decimal text with optional sign, or an array
// of such values) contains 2 and does not contain 1; false otherwise (also when absent).
bool ui_info_plist_device_family(const PlistValue& info_plist);

// The process-wide iPad flag that the screen settings read.
void ui_set_ipad_mode(bool ipad);
bool ui_ipad_mode();

}  // namespace vh
