#include "launcher/look.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "common/host_file.h"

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

namespace {

std::string upper_first(std::string_view text);

}  // namespace

std::string launcher_unsupported_sentence(std::string_view reason) {
  for (std::string_view prefix : {"Function ", "Class ", "Method ", "Framework "})
    if (reason.starts_with(prefix)) return "Needs " + launcher_item_text(reason);
  return upper_first(reason);
}

std::string launcher_unsupported_badge(std::string_view reason) {
  return launcher_reason_is_limit(reason) ? "Not supported" : "Not supported yet";
}

std::string launcher_crash_sentence(std::string_view technical) {
  auto has = [&](std::string_view marker) { return technical.find(marker) != std::string_view::npos; };
  if (has("INSN_INVALID")) return "The app ran an instruction the emulated processor does not have.";
  if (has("WRITE_PROTECTED")) return "The app tried to write to memory it may only read.";
  if (has("WRITE_UNMAPPED")) return "The app tried to write to memory that does not exist.";
  if (has("READ_UNMAPPED")) return "The app tried to read memory that does not exist.";
  if (has("FETCH_UNMAPPED")) return "The app jumped to code that does not exist.";
  if (has("memory fault: ")) return "The app reached for memory outside what it may use.";
  if (has("called unimplemented function")) return "The app called a function this system does not have yet.";
  // A message the app's own class does not answer is the app's fault, not a missing feature.
  if (has("; the app's own class ") && has(": unrecognized selector sent to")) {
    std::string_view method = technical;
    if (size_t at = method.find("reason: '"); at != std::string_view::npos) method.remove_prefix(at + 9);
    method = method.substr(0, method.find(": unrecognized selector sent to"));
    return "The app sent a message its own class does not answer: " + std::string(method) + ".";
  }
  // "CFRelease called with NULL", "CFHTTPMessageCopyVersion called with 0x2014, which is not a
  // CFHTTPMessage": which function the app gave what.
  if (size_t at = technical.find(" called with "); at != std::string_view::npos && at > 0) {
    std::string_view function = technical.substr(0, at), given = technical.substr(at + 13);
    bool name = std::all_of(function.begin(), function.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
    if (name && !given.empty()) return "The app called " + std::string(function) + " with " + std::string(given) + ".";
  }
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
  if (s.kind == AppStatusKind::Unsupported && (s.reason.starts_with("Framework ") || s.reason.starts_with("Class ")))
    return "Cannot launch: the app needs " + launcher_item_text(s.reason);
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

namespace {

std::string upper_first(std::string_view reason) {
  if (reason.empty()) return {};
  int32_t length = static_cast<int32_t>(std::min<size_t>(reason.size(), INT32_MAX)), next = 0;
  UChar32 first = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(reason.data()), next, length, first);
  if (first < 0) return std::string(reason);  // not UTF-8 at its start: shown as it is
  std::string upper;
  icu::UnicodeString(first).toUpper(icu::Locale::getRoot()).toUTF8String(upper);
  return upper + std::string(reason.substr(static_cast<size_t>(next)));
}

}  // namespace

std::string launcher_shorten_crash_reason(std::string_view reason) {
  constexpr std::string_view kReason = "reason: '";
  if (size_t at = reason.find(kReason); at != std::string_view::npos) {
    reason = reason.substr(at + kReason.size());
    while (reason.ends_with('\'')) reason.remove_suffix(1);
  }
  while (reason.starts_with("*** ")) reason.remove_prefix(4);
  return upper_first(reason);
}

std::string launcher_details_line(const LibraryEntry& entry) {
  std::string line;
  if (!entry.version.empty()) line = "Version " + entry.version;
  if (!entry.min_os.empty()) line += (line.empty() ? "" : "   \u00b7   ") + ("iOS " + entry.min_os + "+");
  return line;
}

std::string launcher_report_text(const ReportView& view) {
  std::string text = view.app_name + "\n" + view.report.message + "\n";
  for (const std::string& item : view.report.items) text += "- " + launcher_item_text(item) + "\n";
  return text;
}

std::string launcher_adding_text(size_t count) {
  return "Adding " + std::to_string(count) + " app" + (count == 1 ? "" : "s") + "\u2026";
}

std::vector<std::string> launcher_wrap_text(std::string_view text, float width, size_t max_lines,
                                            const std::function<float(std::string_view)>& measure, bool& cut) {
  std::vector<std::string> lines;
  cut = false;
  // The length of the first UTF-8 character at text[at].
  auto char_size = [&](size_t at) {
    size_t n = 1;
    while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) ++n;
    return n;
  };
  size_t at = 0;
  while (at < text.size() && lines.size() < max_lines) {
    // The longest run from `at` that fits: up to the last space that fits, else as many
    // characters as fit (one at least).
    size_t end = at, last_space = std::string_view::npos;
    while (end < text.size()) {
      size_t next = end + char_size(end);
      if (measure(text.substr(at, next - at)) > width && end > at) break;
      if (text[end] == ' ') last_space = end;
      end = next;
    }
    if (end < text.size() && text[end] != ' ' && last_space != std::string_view::npos && last_space > at) end = last_space;
    lines.emplace_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  if (at < text.size() && !lines.empty()) {
    // The last line makes room for the ellipsis.
    cut = true;
    std::string& last = lines.back();
    while (!last.empty() && measure(last + "\u2026") > width) {
      size_t back = last.size() - 1;
      while (back > 0 && (static_cast<unsigned char>(last[back]) & 0xC0) == 0x80) --back;
      last.resize(back);
    }
    while (!last.empty() && last.back() == ' ') last.pop_back();
    last += "\u2026";
  }
  return lines;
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
    // A folder is an app only when it holds an Info.plist; an empty "X.app" is a folder to enter.
    std::error_code info_error;
    if (is_folder && ext == "app" && fs::exists(it->path() / "Info.plist", info_error))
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

void LauncherPointer::press(int button, uint32_t ms, int x, int y) {
  if (button < 0 || button > 2) return;
  down[button] = true;
  if (button != 0) return;
  const float dx = float(x - last_x_), dy = float(y - last_y_);
  const bool near = dx * dx + dy * dy <= max_distance * max_distance;
  count_ = pressed_before_ && uint32_t(ms - last_ms_) < interval_ms && near ? count_ + 1 : 1;
  pressed_before_ = true, last_ms_ = ms, last_x_ = x, last_y_ = y;
  clicks = count_;
}

void LauncherPointer::release(int button) {
  if (button >= 0 && button <= 2) down[button] = false;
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
  if (launcher_is_64bit_status(s)) return {"Not supported", color_warning, upper_first(s.reason)};
  switch (s.kind) {
    case AppStatusKind::New: return {"Ready", color_muted, {}};
    case AppStatusKind::Played:
      return {"Opened " + launcher_relative_time(now, entry.last_played), color_success, {}};
    case AppStatusKind::Unsupported:
      return {launcher_unsupported_badge(s.reason), color_warning, launcher_unsupported_sentence(s.reason)};
    case AppStatusKind::Crashed: return {"Stopped", color_hot, launcher_crash_sentence(s.reason)};
    case AppStatusKind::Damaged: return {"Damaged file", color_hot, "This copy is damaged and cannot run."};
  }
  return {"Ready", color_muted, {}};
}

LauncherBadge launcher_report_badge(const ReportView& view) {
  const EmulatorReport& r = view.report;
  if (view.normal_end) return {"Ended", color_success, {}};
  // What the app needs decides: a limit of the system for good, otherwise a gap it may fill.
  if (!r.items.empty()) {
    bool limit = std::any_of(r.items.begin(), r.items.end(), [](const std::string& i) { return launcher_reason_is_limit(i); });
    return {limit ? "Not supported" : "Not supported yet", color_warning, {}};
  }
  if (r.damaged) return {"Damaged file", color_hot, {}};
  if (r.message == kLauncher64BitReason) return {"Not supported", color_warning, {}};
  return {"Stopped", color_hot, {}};
}

LauncherRect launcher_window_place(const std::optional<LauncherRect>& saved, int w, int h,
                                   const std::vector<LauncherRect>& usable) {
  auto fits = [&](const LauncherRect& u, int x, int y) {
    return x >= u.x && y >= u.y && int64_t{x} + w <= int64_t{u.x} + u.w && int64_t{y} + h <= int64_t{u.y} + u.h;
  };
  if (saved)
    for (const LauncherRect& u : usable)
      if (fits(u, saved->x, saved->y)) return {saved->x, saved->y, w, h};
  if (usable.empty()) return {0, 0, w, h};
  const LauncherRect& u = usable.front();
  return {u.x, u.y + std::max(0, (u.h - h) / 2), w, h};
}

std::filesystem::path launcher_window_place_file(const std::filesystem::path& data_folder) {
  return data_folder / "window-place.txt";
}

std::optional<LauncherRect> launcher_read_window_place(const std::filesystem::path& file) {
  std::optional<std::vector<uint8_t>> bytes = host_read_own_file(file);
  if (!bytes || bytes->size() > 64) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  int x = 0, y = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &tail) < 2 || (tail != 0 && tail != '\n')) return std::nullopt;
  if (x < -100000 || x > 100000 || y < -100000 || y > 100000) return std::nullopt;
  return LauncherRect{x, y, 0, 0};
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
