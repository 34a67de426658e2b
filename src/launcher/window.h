// The launcher's window contents, drawn with ImGui each frame from LauncherState: the look (fonts,
// theme, badges, gradients), the header, footer, drop zone and card list, the report window and
// the file dialog. The shell in ui.cpp owns the SDL window, the GL context and the frame loop.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/launcher.h"

namespace vh {

// An RGBA8 straight-alpha image as a linear, edge-clamped GL texture; 0 on failure.
unsigned launcher_upload_texture(uint32_t width, uint32_t height, const uint8_t* pixels);

// ImGui's fonts for the look, baked for the code points that the window's texts use.
class LauncherFonts;
// The file dialog's folder, listing and selection.
struct LauncherFileDialog;

class LauncherView {
 public:
  LauncherView();
  ~LauncherView();
  // Installs the theme and bakes the fonts; once, after ImGui's context exists.
  void install_look();
  // Between two frames: rebakes the fonts when a text to show holds a code point not baked yet;
  // true when the font texture must be uploaded again.
  bool update_fonts(const LauncherState& state);
  // The whole frame's layout, applying the card buttons' requests after the list. True when a
  // window appeared or went away and a few more frames are needed to settle its layout.
  bool draw(LauncherState& state, std::optional<unsigned> logo);
  // Forgets (and frees) the textures of icon files that were rewritten.
  void forget_icons(const std::vector<std::filesystem::path>& paths);
  // Frees every texture the view made.
  void release();
  // How many icon files were read and decoded so far.
  size_t icon_decodes() const { return icon_decodes_; }
  // The time of the left-button release handed to the GUI in this frame, in milliseconds of the
  // window system's clock: clicks are timed as the user made them, however late a frame takes them.
  void set_click_time(std::optional<uint32_t> ms) { click_ms_ = ms; }

 private:
  std::unique_ptr<LauncherFonts> fonts_;
  std::unique_ptr<LauncherFileDialog> dialog_;
  std::map<std::filesystem::path, std::optional<unsigned>> icons_;
  std::string search_;
  size_t icon_decodes_ = 0;
  bool report_shown_ = false;
  std::optional<uint32_t> click_ms_, last_removal_ms_;
  // The list's order as last drawn (entry paths) and the library's size then.
  std::vector<std::filesystem::path> held_order_;
  std::vector<size_t> held_indices_;  // the entries of held_order_
  size_t held_count_ = 0;
  bool holding_ = false;  // the order was held in the last frame
  void apply_requests(LauncherState& state, const struct LauncherRequests& requests, bool running_at_start);
  std::optional<unsigned> icon(const LibraryEntry& entry);
  // Returns the card's height.
  float draw_card(LauncherState& state, size_t index, bool any_running, struct LauncherRequests& requests);
  // The parts of a frame, in the order draw() lays them out.
  void draw_header(std::optional<unsigned> logo);
  void draw_footer(LauncherState& state);
  float footer_height(const LauncherState& state) const;
  std::vector<struct FooterNotice> footer_notices(const LauncherState& state) const;
  // The window of the notices since the launcher started.
  void draw_history(LauncherState& state);
  bool history_open_ = false, history_shown_ = false;
  void draw_library(LauncherState& state, bool any_running, struct LauncherRequests& requests);
  void draw_report(LauncherState& state);
  void draw_file_dialog(LauncherState& state);
  void open_file_dialog();
};

}  // namespace vh
