// UISwitch's reading of its archived state.
#pragma once
#include <optional>

namespace vh {

struct ArchiveValue;

// "UISwitchOn" of a nib: integers on when not 0, booleans as they are, reals on when their
// magnitude is at least 1 (never converted to an integer; NaN off), anything else or nothing off.
bool ui_switch_on_from_archive(const std::optional<ArchiveValue>& v);

}  // namespace vh
