#include "launcher/look.h"

#include <algorithm>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace vh {

LauncherColor launcher_scale_color(LauncherColor color, float factor) {
  auto scale = [factor](uint8_t c) {
    float v = static_cast<float>(c) * factor + 0.5f;
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
  };
  return {scale(color.r), scale(color.g), scale(color.b), scale(color.a)};
}

LauncherStraight launcher_straight(LauncherColor c) {
  if (c.a == 0) return {0, 0, 0, 0};
  float a = c.a / 255.0f;
  auto channel = [a](uint8_t v) { return std::min(v / 255.0f / a, 1.0f); };
  return {channel(c.r), channel(c.g), channel(c.b), a};
}

std::string launcher_relative_time(uint64_t now, uint64_t last_played) {
  uint64_t s = now > last_played ? now - last_played : 0;
  if (s < 60) return "just now";
  if (s < 3600) return std::to_string(s / 60) + " min ago";
  if (s < 86400) return std::to_string(s / 3600) + " h ago";
  return std::to_string(s / 86400) + " days ago";
}

std::string launcher_unsupported_sentence(std::string_view reason) {
  for (std::string_view prefix : {"Function ", "Class ", "Method ", "Framework "})
    if (reason.starts_with(prefix)) return "Needs " + std::string(reason.substr(prefix.size()));
  return "Needs " + std::string(reason);
}

std::string launcher_crash_sentence(std::string_view technical) {
  auto has = [&](std::string_view marker) { return technical.find(marker) != std::string_view::npos; };
  if (has("INSN_INVALID")) return "The app ran an instruction the emulated processor does not have.";
  if (has("WRITE_PROTECTED")) return "The app tried to write to memory it may only read.";
  if (has("WRITE_UNMAPPED")) return "The app tried to write to memory that does not exist.";
  if (has("READ_UNMAPPED")) return "The app tried to read memory that does not exist.";
  if (has("FETCH_UNMAPPED")) return "The app jumped to code that does not exist.";
  if (has("memory fault: ")) return "The app reached for memory outside what it may use.";
  if (has("called unimplemented function")) return "The app called a function Vornhaven does not have yet.";
  // An exception's own reason says what went wrong, in the app's words.
  if (has("Terminating app due to uncaught exception") && has("reason: '")) {
    std::string reason = launcher_shorten_crash_reason(technical);
    if (!reason.empty()) return "The app stopped on an error it did not handle: " + reason;
  }
  if (has("uncaught exception") || has("terminate called after throwing"))
    return "The app stopped on an error it did not handle.";
  if (has("deadlock")) return "The app's threads wait on each other for ever.";
  if (has("heap exhausted")) return "The app ran out of memory.";
  if (has("sent to invalid object")) return "The app used an object that no longer exists.";
  return "The app stopped unexpectedly.";
}

std::optional<std::string> launcher_launch_blocker(const LibraryEntry& entry, const std::optional<std::string>& missing) {
  if (missing) return "Cannot launch: " + *missing;
  const AppStatus& s = entry.status;
  if (launcher_is_64bit_status(s)) return "Cannot launch: a " + s.reason;
  if (s.kind == AppStatusKind::Damaged) return std::string("Cannot launch: this copy is damaged");
  if (s.kind == AppStatusKind::Unsupported && s.reason.starts_with("Framework "))
    return "Cannot launch: the app needs " + s.reason.substr(10) + ", which the system does not have";
  if (s.kind == AppStatusKind::Unsupported && s.reason.starts_with("Class "))
    return "Cannot launch: the app needs the class " + s.reason.substr(6) + ", which the system does not have";
  return std::nullopt;
}

std::string launcher_home_relative(std::string_view text, std::string_view home) {
  while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
  if (home.empty() || home == "/") return std::string(text);
  std::string out;
  for (size_t at = 0;;) {
    size_t hit = text.find(home, at);
    // Only a whole folder name: the home folder itself or a path below it.
    while (hit != std::string_view::npos && hit + home.size() < text.size() && text[hit + home.size()] != '/' &&
           text[hit + home.size()] != ' ' && text[hit + home.size()] != ':' && text[hit + home.size()] != ')')
      hit = text.find(home, hit + 1);
    if (hit == std::string_view::npos) return out + std::string(text.substr(at));
    out += std::string(text.substr(at, hit - at)) + "~";
    at = hit + home.size();
  }
}

std::string_view launcher_last_lines(std::string_view log, size_t lines) {
  size_t end = log.size();
  if (end > 0 && log[end - 1] == '\n') --end;
  size_t start = end;
  for (size_t n = 0; start > 0; --start)
    if (log[start - 1] == '\n' && ++n == lines) break;
  return log.substr(start);
}

std::string launcher_no_match_text(std::string_view search) {
  return "No app in your library matches \u201c" + std::string(launcher_trim(search)) + "\u201d";
}

std::string launcher_shorten_crash_reason(std::string_view reason) {
  constexpr std::string_view kReason = "reason: '";
  if (size_t at = reason.find(kReason); at != std::string_view::npos) {
    reason = reason.substr(at + kReason.size());
    while (reason.ends_with('\'')) reason.remove_suffix(1);
  }
  while (reason.starts_with("*** ")) reason.remove_prefix(4);
  if (reason.empty()) return {};
  int32_t length = static_cast<int32_t>(std::min<size_t>(reason.size(), INT32_MAX)), next = 0;
  UChar32 first = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(reason.data()), next, length, first);
  if (first < 0) return std::string(reason);  // not UTF-8 at its start: shown as it is
  std::string upper;
  icu::UnicodeString(first).toUpper(icu::Locale::getRoot()).toUTF8String(upper);
  return upper + std::string(reason.substr(static_cast<size_t>(next)));
}

std::string launcher_details_line(const LibraryEntry& entry) {
  std::string line;
  if (!entry.version.empty()) line = "Version " + entry.version;
  if (!entry.min_os.empty()) line += (line.empty() ? "" : "   \u00b7   ") + ("iOS " + entry.min_os + "+");
  return line;
}

std::string launcher_report_text(const ReportView& view) {
  std::string text = view.app_name + "\n" + view.report.message + "\n";
  for (const std::string& item : view.report.items) text += "- " + item + "\n";
  return text;
}

std::string launcher_report_heading(size_t items) {
  return "This app uses " + std::to_string(items) + " feature" + (items == 1 ? "" : "s") +
         " that Vornhaven does not support yet:";
}

std::string launcher_adding_text(size_t count) {
  return "Adding " + std::to_string(count) + " app" + (count == 1 ? "" : "s") + "\u2026";
}

std::string_view launcher_log_tail(std::string_view log) {
  constexpr size_t kShown = 16 * 1024;
  if (log.size() <= kShown) return log;
  std::string_view tail = log.substr(log.size() - kShown);
  size_t line = tail.find('\n');
  return line == std::string_view::npos ? tail : tail.substr(line + 1);
}

std::vector<LauncherDialogItem> launcher_dialog_list(const std::filesystem::path& folder, bool& unreadable) {
  namespace fs = std::filesystem;
  std::vector<LauncherDialogItem> items, folders, apps;
  if (folder.has_parent_path() && folder.parent_path() != folder)
    items.push_back({folder.parent_path(), "..", LauncherDialogKind::Folder});
  std::error_code ec;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.starts_with(".")) continue;
    std::error_code type_error;
    bool is_folder = it->is_directory(type_error);
    std::string ext = launcher_lower_extension(it->path());
    if (is_folder && ext == "app")
      apps.push_back({it->path(), name, LauncherDialogKind::App});
    else if (is_folder)
      folders.push_back({it->path(), name + "/", LauncherDialogKind::Folder});
    else if (ext == "ipa")
      apps.push_back({it->path(), name, LauncherDialogKind::App});
  }
  unreadable = static_cast<bool>(ec);
  auto by_label = [](const LauncherDialogItem& a, const LauncherDialogItem& b) { return a.label < b.label; };
  std::sort(folders.begin(), folders.end(), by_label);
  std::sort(apps.begin(), apps.end(), by_label);
  items.insert(items.end(), folders.begin(), folders.end());
  items.insert(items.end(), apps.begin(), apps.end());
  return items;
}

LauncherDialogAction launcher_dialog_click(LauncherDialogKind kind, bool double_click) {
  if (!double_click) return LauncherDialogAction::Select;
  return kind == LauncherDialogKind::Folder ? LauncherDialogAction::Enter : LauncherDialogAction::Add;
}

std::string launcher_remove_tooltip(const LibraryEntry& entry) {
  return launcher_lower_extension(entry.path) == "app" ? "Remove from the library (your .app folder is kept)"
                : "Remove from the library (your .ipa file is kept)";
}

std::string launcher_initial(std::string_view name) {
  if (name.empty()) return "?";
  int32_t length = static_cast<int32_t>(std::min<size_t>(name.size(), INT32_MAX)), next = 0;
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(name.data()), next, length, c);
  if (c < 0) return "\ufffd";
  return std::string(name.substr(0, static_cast<size_t>(next)));
}

LauncherBadge launcher_status_badge(const LibraryEntry& entry, bool checking, uint64_t now,
                                    const std::optional<std::string>& missing) {
  if (checking) return {"Checking\u2026", color_muted, {}};
  if (missing) return {"Missing file", color_hot, *missing};
  const AppStatus& s = entry.status;
  if (launcher_is_64bit_status(s)) return {"Not supported", color_warning, s.reason};
  // A framework the system lacks stops every launch before the app starts.
  if (s.kind == AppStatusKind::Unsupported && s.reason.starts_with("Framework "))
    return {"Not supported", color_warning, launcher_unsupported_sentence(s.reason)};
  switch (s.kind) {
    case AppStatusKind::New: return {"Ready", color_muted, {}};
    case AppStatusKind::Played:
      return {"Opened " + launcher_relative_time(now, entry.last_played), color_success, {}};
    case AppStatusKind::Unsupported:
      return {"Not supported yet", color_warning, launcher_unsupported_sentence(s.reason)};
    case AppStatusKind::Crashed: return {"Stopped", color_hot, launcher_crash_sentence(s.reason)};
    case AppStatusKind::Damaged: return {"Damaged file", color_hot, "This copy is damaged and cannot run."};
  }
  return {"Ready", color_muted, {}};
}

LauncherBadge launcher_report_badge(const ReportView& view) {
  const EmulatorReport& r = view.report;
  if (view.normal_end) return {"Ended", color_success, {}};
  if (r.damaged) return {"Damaged file", color_hot, {}};
  if (r.message == kLauncher64BitReason) return {"Not supported", color_warning, {}};
  if (r.unsupported) return {"Not supported yet", color_warning, {}};
  return {"Stopped", color_hot, {}};
}

std::string launcher_lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX))))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

bool launcher_search_matches(const LibraryEntry& entry, const std::string& lowered) {
  if (lowered.empty()) return true;
  return launcher_lower(entry.name).find(lowered) != std::string::npos ||
         launcher_lower(entry.bundle_id).find(lowered) != std::string::npos;
}

}  // namespace vh
