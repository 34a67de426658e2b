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
  // The emulator's own line when the message is a crash text (a guest crash, a memory fault, a
  // fatal stop); empty when the message is an error line or the report has items.
  std::string technical = {};
};

EmulatorReport launcher_build_report(std::string_view output);

// The message of the report of the emulator's refusal of a 64-bit app (it has no items), and the
// reason of the Unsupported status such an app has.
inline constexpr std::string_view kLauncher64BitReason = "64-bit (arm64) app: only 32-bit apps run";
// The message of a report whose output has none of the markers.
inline constexpr std::string_view kLauncherNoReportMessage = "The emulator stopped without a report";
// What the report of a normal end says instead.
inline constexpr std::string_view kLauncherNormalEndMessage = "The app ended normally.";
// Whether the output named a failure: an item, a crash, an error line or a damaged file.
bool launcher_report_names_failure(const EmulatorReport& report);

// Whether an item (or an Unsupported reason made from one: "Framework MapKit", "Class
// UIDatePicker", ...) is one the system leaves out for good (its documented limits, and 64-bit
// apps), not one it does not answer yet.
bool launcher_reason_is_limit(std::string_view reason);
// An item in plain words: "MapKit, which this system does not have", "the class UIFoo, which this
// system does not have yet", "the function f(), ...", "the method -[NSString foo], which this
// system does not answer yet"; a sentence of the emulator's own as it is.
std::string launcher_item_text(std::string_view reason);
// The report window's line above its items: "The app needs one thing (N things) this system does
// not have yet:", without "yet" when one of them is left out for good.
std::string launcher_report_heading(const std::vector<std::string>& items);
// The report's message when it has items: the one item in plain words, or the heading's count.
std::string launcher_report_message(const std::vector<std::string>& items);

// Appends the text unless an equal one is in the list already.
void launcher_push_unique(std::vector<std::string>& list, std::string text);

// The text without Unicode white space at either end.
std::string_view launcher_trim(std::string_view text);
// Whether the text holds a character that is not Unicode white space.
bool launcher_has_visible(std::string_view text);

}  // namespace vh
