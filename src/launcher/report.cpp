#include "launcher/report.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unicode/uchar.h>

#include "common/text.h"

namespace vh {

namespace {

// Whether the character at s[i] is white space; moves i behind it. Bytes that are not UTF-8 are
// no white space.
bool white_at(std::string_view s, size_t& i) {
  uint32_t cp = 0;
  if (!utf8_next_valid(s, i, cp)) {
    ++i;
    return false;
  }
  return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

std::string_view after(std::string_view line, std::string_view marker) {
  size_t at = line.find(marker);
  return at == std::string_view::npos ? std::string_view() : line.substr(at + marker.size());
}

std::string_view until(std::string_view text, std::string_view marker) {
  return text.substr(0, std::min(text.find(marker), text.size()));
}

bool contains(std::string_view line, std::string_view marker) { return line.find(marker) != std::string_view::npos; }

// The frameworks, classes and function families that the system leaves out for good (its
// documented limits), as opposed to what it does not answer yet.
constexpr std::string_view kLimitFrameworks[] = {"MapKit"};
constexpr std::string_view kLimitClasses[] = {"UIDatePicker", "UISearchDisplayController", "UITextRange",
                                               "NSCompoundPredicate", "NSFetchedResultsController",
                                               "AVAudioRecorder", "NSLayoutConstraint"};
constexpr std::string_view kLimitFunctionPrefixes[] = {"CFSocket", "CFWriteStream", "CFStreamCreatePairWithSocket",
                                                        "AudioFileStream", "iconv"};

template <size_t N>
bool listed(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The text after a reason key's prefix ("Framework ", "Class ", "Function ", "Method "), if it has it.
std::optional<std::string_view> keyed(std::string_view reason, std::string_view prefix) {
  if (!reason.starts_with(prefix)) return std::nullopt;
  return reason.substr(prefix.size());
}

// The panic line's message without the source place it ends with, " (file:line)".
std::string panic_text(std::string_view text) {
  if (text.ends_with(")"))
    if (size_t open = text.rfind(" ("); open != std::string_view::npos && text.find(':', open) != std::string_view::npos)
      text = text.substr(0, open);
  return std::string(text);
}

}  // namespace

bool launcher_reason_is_limit(std::string_view reason) {
  if (reason == kLauncher64BitReason) return true;
  if (auto name = keyed(reason, "Framework ")) return listed(kLimitFrameworks, *name);
  if (auto name = keyed(reason, "Class ")) return listed(kLimitClasses, *name);
  if (auto name = keyed(reason, "Function ")) {
    for (std::string_view prefix : kLimitFunctionPrefixes)
      if (name->starts_with(prefix)) return true;
    return false;
  }
  if (auto method = keyed(reason, "Method ")) {
    // "-[Class selector]": a method of a class left out for good.
    size_t space = method->find(' ');
    return method->size() > 2 && space != std::string_view::npos && listed(kLimitClasses, method->substr(2, space - 2));
  }
  return false;
}

std::string launcher_item_text(std::string_view reason) {
  const bool limit = launcher_reason_is_limit(reason);
  const std::string lacks = limit ? ", which this system does not have" : ", which this system does not have yet";
  if (auto name = keyed(reason, "Framework ")) return std::string(*name) + lacks;
  if (auto name = keyed(reason, "Class ")) return "the class " + std::string(*name) + lacks;
  if (auto name = keyed(reason, "Function ")) return "the function " + std::string(*name) + lacks;
  if (auto method = keyed(reason, "Method "))
    return "the method " + std::string(*method) + (limit ? lacks : ", which this system does not answer yet");
  return std::string(reason);  // the emulator's own sentence ("... is not implemented yet")
}

std::string launcher_report_heading(const std::vector<std::string>& items) {
  bool limit = std::any_of(items.begin(), items.end(), [](const std::string& i) { return launcher_reason_is_limit(i); });
  std::string count = items.size() == 1 ? "one thing" : std::to_string(items.size()) + " things";
  return "The app needs " + count + " this system does not have" + (limit ? ":" : " yet:");
}

std::string launcher_report_message(const std::vector<std::string>& items) {
  if (items.size() == 1) return "The app needs " + launcher_item_text(items.front()) + ".";
  std::string heading = launcher_report_heading(items);
  heading.back() = '.';
  return heading;
}

std::string_view launcher_trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t next = begin;
    if (!white_at(text, next)) break;
    begin = next;
  }
  size_t end = begin, scan = begin;
  while (scan < text.size()) {
    bool white = white_at(text, scan);
    if (!white) end = scan;
  }
  return text.substr(begin, end - begin);
}

bool launcher_has_visible(std::string_view text) { return !launcher_trim(text).empty(); }

void launcher_push_unique(std::vector<std::string>& list, std::string text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
}

EmulatorReport launcher_build_report(std::string_view output) {
  EmulatorReport report;
  std::optional<std::string> crash, error;
  while (!output.empty()) {
    size_t nl = output.find('\n');
    std::string_view line = output.substr(0, nl);
    output = nl == std::string_view::npos ? std::string_view() : output.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = launcher_trim(line);

    if (contains(line, "called unimplemented function ")) {
      std::string_view name = until(after(line, "called unimplemented function "), " from ");
      while (!name.empty() && name.front() == '_') name.remove_prefix(1);
      launcher_push_unique(report.items, "Function " + std::string(name) + "()");
    } else if (contains(line, "missing class ") && contains(line, " (") && contains(line, "so the app cannot start")) {
      // "missing class NAME (FRAMEWORK): the system has no FRAMEWORK, so the app cannot start", or
      // "...: the system's FRAMEWORK has no NAME, ...": what the app needs is the framework, or the class.
      std::string_view rest = after(line, "missing class ");
      std::string_view framework = until(after(rest, " ("), ")");
      if (contains(line, "): the system has no "))
        launcher_push_unique(report.items, "Framework " + std::string(framework));
      else
        launcher_push_unique(report.items, "Class " + std::string(until(rest, " (")));
    } else if (contains(line, "missing Objective-C class ")) {
      std::string_view rest = after(line, "missing Objective-C class ");
      size_t i = 0, end = 0;
      while (i < rest.size()) {
        size_t next = i;
        if (white_at(rest, next)) break;
        end = i = next;
      }
      launcher_push_unique(report.items, "Class " + std::string(rest.substr(0, end)));
    } else if (contains(line, "unrecognized selector sent to") && !contains(line, "; the app's own class ")) {
      // A system class's missing method; one the app's own class lacks is the app's own stop.
      std::string_view text = contains(line, "reason: '") ? after(line, "reason: '") : line;
      launcher_push_unique(report.items, "Method " + std::string(until(text, ": unrecognized")));
    } else if (contains(line, " is not implemented") || contains(line, "are not implemented")) {
      launcher_push_unique(report.items,
                           std::string(contains(line, "guest crash: ") ? after(line, "guest crash: ") : line));
    } else if (!crash) {
      if (contains(line, "guest crash: "))
        crash = std::string(after(line, "guest crash: "));
      else if (contains(line, "guest memory fault: "))
        crash = "memory fault: " + std::string(after(line, "guest memory fault: "));
      else if (line.starts_with("vornhaven: ") && !line.starts_with("vornhaven:   in "))
        crash = panic_text(line.substr(11));  // a fatal stop without a guest report
      else if (line.starts_with("error: "))
        error = std::string(line.substr(7));
      // A marker with nothing readable after it still says that the app stopped: the line is
      // its own message.
      if (crash && !launcher_has_visible(*crash)) crash = std::string(line);
    }
  }

  if (!report.items.empty()) {
    report.message = launcher_report_message(report.items);
    report.unsupported = true;
  } else if (error && contains(*error, " is a 64-bit (arm64) executable: ")) {
    // The emulator's refusal of a 64-bit app: what the card says from the start.
    report.message = std::string(kLauncher64BitReason);
  } else if (error) {
    report.message = *error;
  } else if (crash && crash->starts_with("the app file is damaged")) {
    report.message = "The app file is damaged (its code does not match its headers). Try another copy of this app.";
    report.damaged = true;
  } else if (crash) {
    report.message = *crash;
    report.technical = *crash;
  } else {
    report.message = std::string(kLauncherNoReportMessage);
  }
  return report;
}

bool launcher_report_names_failure(const EmulatorReport& report) {
  return !report.items.empty() || report.damaged || report.message != kLauncherNoReportMessage;
}

}  // namespace vh
