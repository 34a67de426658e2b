// The launcher's look without a window: its palette, the scaling of a colour, the badge of an
// entry's status and the texts the cards, the footer and the report window show.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/launcher.h"

namespace vh {

// Four 8-bit channels, alpha premultiplied.
struct LauncherColor {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const LauncherColor&, const LauncherColor&) = default;
};

inline constexpr LauncherColor color_text{238, 238, 248, 255};
inline constexpr LauncherColor color_muted{140, 140, 160, 255};
inline constexpr LauncherColor color_accent{169, 127, 245, 255};
inline constexpr LauncherColor color_hot{255, 0, 106, 255};
inline constexpr LauncherColor color_surface{13, 13, 24, 255};
inline constexpr LauncherColor color_background{3, 3, 8, 255};
inline constexpr LauncherColor color_border{38, 38, 56, 255};
inline constexpr LauncherColor color_hover_fill{26, 26, 46, 255};
inline constexpr LauncherColor color_success{96, 214, 150, 255};
inline constexpr LauncherColor color_warning{255, 176, 72, 255};
inline constexpr LauncherColor color_on_light{8, 8, 16, 255};
inline constexpr LauncherColor color_outline{72, 72, 100, 255};
inline constexpr LauncherColor color_white{255, 255, 255, 255};
inline constexpr LauncherColor color_drop_fill{8, 8, 14, 153};

// Every channel c × f + 0.5 in 32-bit floats, clamped to 0..255 and truncated.
LauncherColor launcher_scale_color(LauncherColor color, float factor);
// The same colour with straight alpha (what a blender that multiplies by alpha wants), as floats 0..1.
struct LauncherStraight {
  float r, g, b, a;
};
LauncherStraight launcher_straight(LauncherColor color);

// A badge's fill and border: its colour scaled by 0.14 and by 0.55.
inline LauncherColor launcher_badge_fill(LauncherColor c) { return launcher_scale_color(c, 0.14f); }
inline LauncherColor launcher_badge_border(LauncherColor c) { return launcher_scale_color(c, 0.55f); }

struct LauncherBadge {
  std::string text;
  LauncherColor color;
  std::string sentence;  // empty: none
};
// The badge and sentence of an entry; `checking` when its path is being re-checked, `missing` the
// sentence of a file that has gone (launcher_missing_file). now in Unix seconds.
LauncherBadge launcher_status_badge(const LibraryEntry& entry, bool checking, uint64_t now,
                                    const std::optional<std::string>& missing = std::nullopt);
// The badge of the report window when the report has no items.
LauncherBadge launcher_report_badge(const ReportView& view);

// "just now", "N min ago", "N h ago", "N days ago"; a last play in the future is "just now".
std::string launcher_relative_time(uint64_t now, uint64_t last_played);
// The card's sentence of an Unsupported reason: "Needs " + its plain words.
std::string launcher_unsupported_sentence(std::string_view reason);
// "Not supported" for a reason the system leaves out for good, else "Not supported yet".
std::string launcher_unsupported_badge(std::string_view reason);
// One plain sentence for what a crash text of the emulator (the technical line) says happened,
// for each kind of stop the emulator reports, and a general one for the rest.
std::string launcher_crash_sentence(std::string_view technical);
// Why the entry's app cannot run at all (its Launch is disabled, this is its tooltip): a missing
// file, a 64-bit app, a damaged file, or a framework or class the system lacks, which stop every
// launch before the app starts. Nothing for an app that runs, even one that stopped before.
std::optional<std::string> launcher_launch_blocker(const LibraryEntry& entry, const std::optional<std::string>& missing);
// A path written for reading: the home folder as "~".
std::string launcher_home_relative(std::string_view text, std::string_view home);
// The last `lines` lines of a log (the whole log when it has fewer).
std::string_view launcher_last_lines(std::string_view log, size_t lines);
// The text of the card list when no card matches the search.
std::string launcher_no_match_text(std::string_view search);
std::string launcher_shorten_crash_reason(std::string_view reason);
// "Version 1.2   ·   iOS 4.3+", either piece alone, or empty.
std::string launcher_details_line(const LibraryEntry& entry);
// The text "Copy report" puts on the clipboard.
std::string launcher_report_text(const ReportView& view);
// "Adding N app(s)…".
std::string launcher_adding_text(size_t count);
// The hover text of Remove: "Remove from the library (your .ipa file is kept)", or "your .app
// folder" for an entry made from a folder.
std::string launcher_remove_tooltip(const LibraryEntry& entry);
// The first Unicode scalar value of the name, "?" for an empty name.
std::string launcher_initial(std::string_view name);

// The text broken into lines at most `width` wide, at spaces where it can (a word wider than a
// line is broken inside), by the widths `measure` gives; at most max_lines of them, the last ending
// in "…" when the text goes on (`cut` then tells so).
std::vector<std::string> launcher_wrap_text(std::string_view text, float width, size_t max_lines,
                                            const std::function<float(std::string_view)>& measure, bool& cut);

// What the report window shows of a log: the whole text, or its last lines within 16 KiB.
std::string_view launcher_log_tail(std::string_view log);

// One line of the file dialog's list: a folder it enters ("..", or a name with "/") or an app it
// adds (an .ipa file or an .app folder, in any letter case).
enum class LauncherDialogKind { Folder, App };
struct LauncherDialogItem {
  std::filesystem::path path;
  std::string label;
  LauncherDialogKind kind = LauncherDialogKind::Folder;
  friend bool operator==(const LauncherDialogItem&, const LauncherDialogItem&) = default;
};
// The dialog's list of a folder: ".." (except at the root), its folders, then its apps, each group
// by name; names starting with "." are left out. `unreadable` tells of a folder that could not be
// read (whole or in part).
std::vector<LauncherDialogItem> launcher_dialog_list(const std::filesystem::path& folder, bool& unreadable);
// What a click on a line does: one click selects it, a double click enters a folder or adds an app.
enum class LauncherDialogAction { Select, Enter, Add };
LauncherDialogAction launcher_dialog_click(LauncherDialogKind kind, bool double_click);

// The mouse buttons as the frames take them, from the button events alone: the window system's
// present state can already hold the next press when a frame takes a release, which would hide
// the release and the click after it. Presses are counted on the events' own clock, so a double
// click stays one however slow the frames between its presses were. Buttons 0-2 are left, right
// and middle.
struct LauncherPointer {
  uint32_t interval_ms = 300;  // the double-click time
  float max_distance = 6;      // how far apart the presses of one double click may be
  bool down[3] = {};
  // The count of the press a frame takes: 1 for a click, 2 for a double click, 3... (0 when the
  // frame takes none).
  int clicks = 0;
  void begin_frame() { clicks = 0; }
  void press(int button, uint32_t ms, int x, int y);
  void release(int button);

 private:
  bool pressed_before_ = false;
  uint32_t last_ms_ = 0;
  int last_x_ = 0, last_y_ = 0, count_ = 0;
};

// Where the launcher's window opens: a rectangle of the screen in pixels (its frame, title bar
// and borders included).
struct LauncherRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const LauncherRect&, const LauncherRect&) = default;
};
// The place of the window's frame of outer size w x h: where it last was (`saved`) when all of it
// fits in one of the screens' usable areas, else at the left of the first area, centred
// vertically (from its top when it is taller).
LauncherRect launcher_window_place(const std::optional<LauncherRect>& saved, int w, int h,
                                   const std::vector<LauncherRect>& usable);
// The file in the data folder that keeps where the window last was, and its text "x,y" read
// back (nothing for a missing or malformed file).
std::filesystem::path launcher_window_place_file(const std::filesystem::path& data_folder);
std::optional<LauncherRect> launcher_read_window_place(const std::filesystem::path& file);

// Full Unicode lower-casing of the whole text (invalid UTF-8 is replaced first).
std::string launcher_lower(std::string_view text);
// Whether the entry passes the search; `lowered` is the lower-cased search text, empty for all.
bool launcher_search_matches(const LibraryEntry& entry, const std::string& lowered);

}  // namespace vh
