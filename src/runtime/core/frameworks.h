// The frameworks of the phone that the system answers, by the names their install names give.
#pragma once
#include <string>
#include <string_view>

namespace vh {

// The framework an install name lies in: "MapKit" for
// /System/Library/Frameworks/MapKit.framework/MapKit; empty for a library outside a framework.
std::string dyld_framework_name(std::string_view install_name);
// Whether the system answers imports of the framework (a name as dyld_framework_name gives it).
bool dyld_system_has_framework(std::string_view name);

}  // namespace vh
