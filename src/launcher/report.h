// What the launcher reads out of the emulator's output: the things the app needed that the
// emulator lacks, one summary sentence, and whether the app file is damaged. It looks only for
// the fixed texts the emulator prints in its fatal and unsupported-feature reports.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vh {

struct EmulatorReport {
  std::vector<std::string> items;  // in order of first appearance, each once
  std::string message;
  bool unsupported = false;
  bool damaged = false;
};

EmulatorReport launcher_build_report(std::string_view output);

// Appends the text unless an equal one is in the list already.
void launcher_push_unique(std::vector<std::string>& list, std::string text);

// The text without Unicode white space at either end.
std::string_view launcher_trim(std::string_view text);
// Whether the text holds a character that is not Unicode white space.
bool launcher_has_visible(std::string_view text);

}  // namespace vh
