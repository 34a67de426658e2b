// The launcher's window contents. ImGui blends straight alpha, so every colour of the look
// (premultiplied) is handed over divided by its alpha: the screen then shows the premultiplied
// composite. Fonts are baked ahead for the code points the texts use; a text with a new one makes
// the next frame rebake the atlas.
#include "launcher/window.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>
#include <set>
#include <system_error>

#include "common/host_file.h"
#include "common/png.h"
#include "launcher/fonts.h"
#include "launcher/look.h"

namespace vh {
namespace fs = std::filesystem;

// The fields are indices into state.library, empty when the button was not clicked. draw_card
// fills them in while the list is walked and apply_requests reads them in the same frame. They
// mean something only while the library keeps its order and size, so nothing may add, erase or
// sort between the two calls.
struct LauncherRequests {
  std::optional<size_t> launch, details, remove;
};

namespace {

constexpr const char* kMakerSite = "https://quennick.example/";
// kSide does two jobs: draw_header, draw_footer and draw_library lay things out from it, and
// begin_panel uses it as the panels' horizontal window padding. Change it and both move together.
constexpr float kHeader = 76, kFooter = 46, kSide = 22, kNoticeLine = 20;
// The footer's room on the right of its notices: the history button and the credit.
constexpr float kFooterRight = 360;
// The limit holds for one notice, not for the footer: two long notices can take six lines between
// them.
constexpr size_t kNoticeMaxLines = 3;

// The family is half of a font's key in LauncherFonts; the other half is its size. Which font
// files stand behind a family is decided in LauncherFonts::build.
enum class Family { Proportional, Monospace, Title, Label };

// The packed form that draw lists take; colv below gives the float form for ImGui's style colours.
// A look colour has to pass through one of the two, since a premultiplied value handed over as it
// is would be multiplied by its alpha a second time when blended.
ImU32 col(LauncherColor c) {
  LauncherStraight s = launcher_straight(c);
  return ImGui::ColorConvertFloat4ToU32(ImVec4(s.r, s.g, s.b, s.a));
}
ImVec4 colv(LauncherColor c) {
  LauncherStraight s = launcher_straight(c);
  return ImVec4(s.r, s.g, s.b, s.a);
}

// Control characters become spaces, so a text never breaks a one-line layout.
std::string one_line(std::string_view text) {
  std::string out(text);
  // The test needs the unsigned value: where char is signed, the bytes of a multi-byte UTF-8
  // character are negative, would count as below 0x20 and would turn into spaces. The replacement
  // is byte for byte, so the length stays the same.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

// Calls f with each character of the UTF-8 text, in the baked range (others become U+FFFD).
template <class F>
void each_char(std::string_view text, F&& f) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    unsigned c = 0;
    int n = ImTextCharFromUtf8(&c, p, end);
    // A step of no bytes has to end the walk, otherwise p would stay where it is and the loop
    // would not finish.
    if (n <= 0) break;
    p += n;
    // The result is below 0x10000, which is what lets LauncherFonts::want use it as an index
    // without a check. U+1F600, for example, arrives as U+FFFD, a character that kFixedTexts keeps
    // in the atlas.
    f(static_cast<ImWchar>(c < 0x10000 ? c : 0xfffd));
  }
}

// A path in a text written for reading, as the footer writes it: the home folder as "~".
std::string home_relative(std::string_view text) {
  // getenv returns null when HOME is not set, and a string cannot be made from null, so an empty
  // one goes in its place.
  const char* home = std::getenv("HOME");
  return launcher_home_relative(text, home ? home : "");
}

// A box of the background colour with a margin of 12 and rounded corners, for lists and logs.
void begin_box(const char* id, ImVec2 size) {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, colv(color_background));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 12));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 12);
  // ImGui gives a child window its padding only when it is made with a border. So BeginChild is
  // asked for one and its thickness is set to 0, which keeps the margin of 12 without a line.
  // Callers add 24 to their content's height for the margins above and below.
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0);
  ImGui::BeginChild(id, size, true);
}
// EndChild is due whatever BeginChild returned, which is why begin_box can ignore that result. The
// counts popped here must match begin_box: three style variables and one colour.
void end_box() {
  ImGui::EndChild();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
}

// A tooltip of a long text, wrapped at `width` (the wrap belongs to the tooltip's own window).
void wrapped_tooltip(std::string_view text, float width) {
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(width);
  // The text goes in as a range, so it needs no terminating zero and a percent sign in it is not
  // read as a format.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

// Fixed texts whose code points are always baked.
constexpr const char* kFixedTexts =
    "\u00b7\u2026\u2022\u25b6\u2019\u201c\u201d\ufffd?VORNHAVEN Classic mobile games and apps on your PC";

}  // namespace

// Texts announce their characters through want(); a new one sets dirty, and the next update_fonts
// bakes the whole atlas again from everything wanted so far. Characters are not taken out again,
// so the atlas only grows during a run. A rebake replaces the ImFont objects, so a pointer from
// get() must not be kept from one frame to the next.
class LauncherFonts {
 public:
  std::vector<bool> baked = std::vector<bool>(0x10000, false), wanted = std::vector<bool>(0x10000, false);
  // Starts true so that the first update_fonts bakes the atlas whatever texts there are by then.
  bool dirty = true;
  // The key's number is twice the size, so that half sizes stay apart as integers: 10, 10.5 and 11
  // become 20, 21 and 22. build() and get() must compute it the same way.
  std::map<std::pair<Family, int>, ImFont*> fonts;
  // ImGui keeps a pointer to the ranges instead of copying them and reads them in atlas->Build(),
  // so they live in the object and not in a local of the loop that adds the fonts.
  ImVector<ImWchar> ranges;

  void want(std::string_view text) {
    each_char(text, [this](ImWchar c) {
      // Only a character not asked for before sets dirty. The same texts are announced again frame
      // after frame, and without this test each frame would bake the atlas anew.
      if (!wanted[c]) {
        wanted[c] = true;
        dirty = true;
      }
    });
  }

  // Runs from update_fonts, before ImGui::NewFrame: clearing the atlas during a frame would pull
  // the fonts from under draw lists that already use them. The GL texture still shows the old
  // atlas afterwards, so update_fonts returns true and the loop recreates it.
  void build() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->Clear();
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    ImFontGlyphRangesBuilder builder;
    // The Latin range is marked in wanted itself and not only given to the builder, so a later
    // text with an accented letter from it does not cause another rebake.
    for (unsigned c = 0x20; c < 0x100; ++c) wanted[c] = true;
    // Starts at 1 because ImGui's range lists end with a zero, so code point 0 cannot be part of
    // one.
    for (unsigned c = 1; c < 0x10000; ++c)
      if (wanted[c]) builder.AddChar(static_cast<ImWchar>(c));
    ranges.clear();
    builder.BuildRanges(&ranges);
    fonts.clear();
    // Builds one ImFont out of several files. The first key gives the base font, and the later
    // ones are merged in to supply characters that the earlier ones lack, so the order of keys is
    // an order of preference: a title takes a letter from Orbitron if it is there, then from
    // Inter, then from the fallback fonts.
    auto add = [&](Family family, float size) {
      std::vector<LauncherFontKey> keys;
      switch (family) {
        case Family::Proportional: keys = {LauncherFontKey::Inter}; break;
        case Family::Monospace: keys = {LauncherFontKey::SpaceMono}; break;
        case Family::Title: keys = {LauncherFontKey::Orbitron, LauncherFontKey::Inter}; break;
        case Family::Label: keys = {LauncherFontKey::SpaceMonoBold, LauncherFontKey::Inter}; break;
      }
      keys.insert(keys.end(), std::begin(kLauncherFallbackFonts), std::end(kLauncherFallbackFonts));
      ImFont* font = nullptr;
      for (size_t i = 0; i < keys.size(); ++i) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // the data stays in the program's read-only data
        config.MergeMode = i > 0;
        std::span<const uint8_t> data = launcher_font(keys[i]);
        font = atlas->AddFontFromMemoryTTF(const_cast<uint8_t*>(data.data()), static_cast<int>(data.size()), size,
                                           &config, ranges.Data);
      }
      // A merging call returns the font it merged into, so the pointer left from the last pass is
      // the same one the first pass made.
      fonts[{family, static_cast<int>(size * 2)}] = font;
    };
    add(Family::Proportional, 14.5f);  // the first font is ImGui's default: the Body style
    // A family and size used for drawing must be in these lists. get() reports no error for one
    // that is not; the text just comes out in another font.
    for (float s : {13.0f, 15.0f, 19.0f}) add(Family::Proportional, s);
    for (float s : {16.0f, 24.0f, 28.0f, 30.0f}) add(Family::Title, s);
    for (float s : {10.0f, 10.5f, 11.0f, 13.0f}) add(Family::Label, s);
    add(Family::Monospace, 13.0f);
    atlas->Build();
    baked = wanted;
    dirty = false;
  }

  ImFont* get(Family family, float size) {
    auto it = fonts.find({family, static_cast<int>(size * 2)});
    return it != fonts.end() ? it->second : ImGui::GetFont();
  }
};

// The dialog's folder, listing and selection. Its folder stays for the next opening while the
// launcher runs.
struct LauncherFileDialog {
  // open_request carries a click from open_file_dialog to the next draw_file_dialog. ImGui finds a
  // popup by an id that depends on the window it is opened in, so OpenPopup has to be called
  // beside BeginPopupModal and not inside the panel whose button was clicked.
  bool open_request = false, focus = false;
  fs::path folder;
  std::string typed, error;
  std::vector<LauncherDialogItem> items;
  // Runs parallel to items, one flag for each, and list() resets both together. anchor is an index
  // into the same vector, the row a Shift selection starts from, or -1 when nothing has been
  // picked since the folder was listed.
  std::vector<bool> selected;
  int anchor = -1;

  void list(const fs::path& where) {
    folder = where;
    bool unreadable = false;
    items = launcher_dialog_list(folder, unreadable);
    // Only the label is flattened to one line. The item's path keeps its exact bytes, so a file
    // with a line break in its name can still be opened.
    for (LauncherDialogItem& item : items) item.label = one_line(item.label);
    error = unreadable ? "This folder cannot be read." : "";
    selected.assign(items.size(), false);
    anchor = -1;
  }
};

namespace {

// Text in the given font at its baked size with extra spacing after each character; clipped to
// max_width with an ellipsis when given. Returns the width drawn.
float spaced_width(ImFont* font, std::string_view text, float spacing) {
  // The sum includes the spacing after the last character. Two characters of advance 7 with
  // spacing 1.2 give 16.4, though the ink ends near 15.2; callers that centre a text take one
  // spacing off again.
  float w = 0;
  each_char(text, [&](ImWchar c) { w += font->GetCharAdvance(c) + spacing; });
  return w;
}

void spaced_draw(ImDrawList* list, ImFont* font, ImVec2 pos, ImU32 colour, std::string_view text, float spacing,
                 float max_width = -1) {
  float ellipsis = max_width >= 0 ? font->GetCharAdvance(0x2026) : 0;
  // The whole text is measured first, so one that just fits is drawn without an ellipsis. Once
  // clipping, a character is drawn only if the ellipsis still fits after it. With six characters
  // of advance 10, no spacing, an ellipsis of 10 and max_width 50, the first four are drawn and
  // the ellipsis takes 40 to 50.
  bool clip = max_width >= 0 && spaced_width(font, text, spacing) > max_width;
  float x = pos.x;
  // each_char has no way to stop early, so the characters after the ellipsis are walked and
  // skipped by this flag.
  bool done = false;
  each_char(text, [&](ImWchar ch) {
    if (done) return;
    float advance = font->GetCharAdvance(ch);
    if (clip && x + advance + ellipsis > pos.x + max_width) {
      font->RenderChar(list, font->FontSize, ImVec2(x, pos.y), colour, 0x2026);
      done = true;
      return;
    }
    // RenderChar writes into the draw list without choosing a texture. That works for any of these
    // fonts because they share one atlas, as long as the atlas is the list's current texture. A
    // space has no ink and only moves x.
    if (ch != ' ') font->RenderChar(list, font->FontSize, ImVec2(x, pos.y), colour, ch);
    x += advance + spacing;
  });
}

// The text and button helpers shared by the drawing methods, each of which makes its own Painter
// on the stack over the view's fonts. Label text is spaced by 0.12 of its size; the measuring
// helpers and the drawing ones repeat that factor and must agree, or text would no longer sit
// inside the frames computed for it.
class Painter {
 public:
  explicit Painter(LauncherFonts& fonts) : fonts_(fonts) {}
  ImFont* font(Family f, float size) { return fonts_.get(f, size); }

  // Label text as an item at the cursor.
  void label(std::string_view text, float size, LauncherColor colour, float max_width = -1) {
    ImFont* f = font(Family::Label, size);
    float spacing = 0.12f * size;
    float w = spaced_width(f, text, spacing);
    if (max_width >= 0) w = std::min(w, max_width);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    spaced_draw(ImGui::GetWindowDrawList(), f, pos, col(colour), text, spacing, max_width);
    // Draw-list text is unknown to ImGui's layout. The Dummy turns it into an item, so that
    // SameLine continues after it and IsItemHovered can ask about it, which hyperlink relies on.
    ImGui::Dummy(ImVec2(w, f->FontSize));
  }
  void title(std::string_view text, float size, float spacing, LauncherColor colour) {
    ImFont* f = font(Family::Title, size);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    spaced_draw(ImGui::GetWindowDrawList(), f, pos, col(colour), text, spacing);
    ImGui::Dummy(ImVec2(spaced_width(f, text, spacing), f->FontSize));
  }
  // Plain text on one line, cut with an ellipsis at max_width.
  void plain_line(std::string_view text, float size, LauncherColor colour, float max_width) {
    ImFont* f = font(Family::Proportional, size);
    std::string line = one_line(text);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::PushFont(f);
    ImGui::PushStyleColor(ImGuiCol_Text, colv(colour));
    ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), pos, ImVec2(pos.x + max_width, pos.y + f->FontSize + 4),
                              pos.x + max_width, pos.x + max_width, line.c_str(), line.c_str() + line.size(),
                              nullptr);
    ImGui::PopStyleColor();
    ImGui::PopFont();
    // The item takes the full max_width even when the text is shorter, so a tooltip on it, such as
    // the one for a card's status sentence, answers over the whole column.
    ImGui::Dummy(ImVec2(max_width, f->FontSize));
  }
  // The width that button() will use for the same text, size and minimum. Callers that place
  // buttons from the right edge need it before the button exists, so the formula here and the one
  // in button() must stay equal.
  float label_button_width(std::string_view text, float size, ImVec2 min_size) {
    float w = spaced_width(font(Family::Label, size), text, 0.12f * size) + 2 * ImGui::GetStyle().FramePadding.x;
    return std::max(w, min_size.x);
  }
  // A pill button drawn with label text; white or outlined.
  bool button(const char* id, std::string_view text, float size, ImVec2 min_size, bool white, bool enabled = true) {
    ImFont* f = font(Family::Label, size);
    float spacing = 0.12f * size;
    ImVec2 pad = ImGui::GetStyle().FramePadding;
    ImVec2 box(std::max(spaced_width(f, text, spacing) + 2 * pad.x, min_size.x),
               std::max(f->FontSize + 2 * pad.y, min_size.y));
    if (!enabled) ImGui::BeginDisabled();
    // The three states get the same fill, so neither hovering nor pressing changes the pill.
    // ImGui's button supplies the frame and the click only: the ids passed in begin with ##, which
    // ImGui does not show, and the text is drawn over it below.
    ImGui::PushStyleColor(ImGuiCol_Button, white ? colv(color_white) : ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, white ? colv(color_white) : ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, white ? colv(color_white) : ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, white ? ImVec4(0, 0, 0, 0) : colv(color_outline));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, white ? 0.0f : 1.0f);
    // Taken before the button is made, because ImGui::Button moves the cursor on and the text is
    // placed from the button's corner.
    ImVec2 at = ImGui::GetCursorScreenPos();
    bool clicked = ImGui::Button(id, box);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(4);
    // Takes off the spacing after the last letter, which would otherwise push the text left of the
    // centre by half of it.
    float w = spaced_width(f, text, spacing) - spacing;
    LauncherColor fg = white ? color_on_light : color_text;
    // BeginDisabled dims what ImGui draws through its style. The text goes to the draw list with a
    // colour of its own, so it is dimmed here by the same factor.
    if (!enabled) fg = launcher_scale_color(fg, ImGui::GetStyle().DisabledAlpha);
    // This adds no item, so after the return ImGui's last item is still the button. The cards'
    // tooltips depend on that when they call IsItemHovered next.
    spaced_draw(ImGui::GetWindowDrawList(), f,
                ImVec2(std::floor(at.x + (box.x - w) / 2), std::floor(at.y + (box.y - f->FontSize) / 2)), col(fg), text,
                spacing);
    if (!enabled) ImGui::EndDisabled();
    return clicked && enabled;
  }
  float button_height(float size, ImVec2 min_size) {
    return std::max(font(Family::Label, size)->FontSize + 2 * ImGui::GetStyle().FramePadding.y, min_size.y);
  }

 private:
  LauncherFonts& fonts_;
};

void paint_gradient(ImDrawList* list, ImVec2 a, ImVec2 b, LauncherColor left, LauncherColor right) {
  // ImGui takes the corners clockwise from the upper left, so left, right, right, left makes a
  // horizontal gradient.
  list->AddRectFilledMultiColor(a, b, col(left), col(right), col(right), col(left));
}

// A badge at the cursor: the frame first (its size follows from the text), then the label.
void badge(Painter& p, std::string_view text, LauncherColor colour) {
  ImFont* f = p.font(Family::Label, 10.5f);
  float spacing = 0.12f * 10.5f;
  ImVec2 at = ImGui::GetCursorScreenPos();
  // The extra 20 and 6 are margins of 10 at each side and 3 above and below, the same 10 and 3 by
  // which the text is moved in. The rounding of 255 is cut down by ImGui to what the height
  // allows, which gives round ends.
  ImVec2 size(spaced_width(f, text, spacing) + 20, f->FontSize + 6);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), col(launcher_badge_fill(colour)), 255);
  list->AddRect(at, ImVec2(at.x + size.x, at.y + size.y), col(launcher_badge_border(colour)), 255, 0, 1.0f);
  spaced_draw(list, f, ImVec2(at.x + 10, at.y + 3), col(colour), text, spacing);
  ImGui::Dummy(size);
}

void spinner(float radius = 8) {
  ImVec2 at = ImGui::GetCursorScreenPos();
  float h = ImGui::GetFrameHeight();
  ImVec2 c(at.x + radius, at.y + h / 2);
  // The angle comes from ImGui's clock and not from a frame count, so the speed is the same
  // however often frames are drawn: 6 radians a second, about one turn. The arc covers 4.2
  // radians, two thirds of a circle.
  float t = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PathArcTo(c, radius - 1, t, t + 4.2f, 24);
  list->PathStroke(col(color_text), 0, 2.0f);
  ImGui::Dummy(ImVec2(radius * 2, h));
}

void hyperlink(Painter& p, std::string_view text, float size, const char* url) {
  ImVec2 at = ImGui::GetCursorScreenPos();
  p.label(text, size, color_text);
  if (ImGui::IsItemHovered()) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImVec2 end = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, end.y), end, col(color_accent), 1.0f);
    // Reacts to the press, not the release, and only while the label made just above is under the
    // pointer.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) SDL_OpenURL(url);  // the address is one argument
  }
}

void tray_glyph(float s) {
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(s, s));
  // The shape is laid out on a grid of 64 units and scaled by u. At s = 64 a unit is one pixel and
  // the strokes are 4.8 wide.
  float u = s / 64, w = 0.075f * s, cx = at.x + s / 2, top = at.y, bottom = at.y + s, left = at.x, right = at.x + s;
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImU32 white = col(color_white);
  ImVec2 tip(cx, top + 8 * u);
  list->AddLine(ImVec2(cx, top + 42 * u), tip, white, w);
  list->AddLine(ImVec2(cx - 13 * u, top + 21 * u), tip, white, w);
  list->AddLine(ImVec2(cx + 13 * u, top + 21 * u), tip, white, w);
  ImVec2 tray[4] = {{left + 8 * u, top + 38 * u}, {left + 8 * u, bottom - 8 * u}, {right - 8 * u, bottom - 8 * u},
                    {right - 8 * u, top + 38 * u}};
  for (int i = 0; i < 3; ++i) list->AddLine(tray[i], tray[i + 1], white, w);
  // Separate lines leave notches where they meet, so a disc as wide as the stroke is put on each
  // corner of the tray, and one on the arrow's tip below.
  for (ImVec2 point : tray) list->AddCircleFilled(point, w / 2, white, 16);
  list->AddCircleFilled(tip, w / 2, white, 16);
}

// Opens one of the fixed bars or the area between them. ImGui::End is due even when this returns
// false, so callers put only the contents inside the if. The window must stay behind the report,
// the history and the dialog, hence the flag that keeps a click from raising it.
bool begin_panel(const char* id, ImVec2 pos, ImVec2 size, float border) {
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kSide, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, border);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, colv(color_background));
  bool shown = ImGui::Begin(id, nullptr,
                            ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
  // Begin has taken over the padding, rounding and border by now. Undoing them here gives tooltips
  // and child windows made inside the panel the normal look again.
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  return shown;
}

uint64_t unix_now() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto s = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  // A clock set before 1970 gives a negative count, which as an unsigned number would be a date in
  // the far future; it counts as 0.
  return s > 0 ? static_cast<uint64_t>(s) : 0;
}

bool log_exists(const LibraryEntry& entry, const fs::path& data_folder) {
  // With the error code, a file system error does not throw in the middle of a frame. A log whose
  // state cannot be asked for counts as none, and its card then has no Details button.
  std::error_code ec;
  fs::file_status status = fs::status(launcher_log_path(entry, data_folder), ec);
  return !ec && fs::exists(status);
}

}  // namespace

// Needs the window's GL context to be current. The pixels are RGBA bytes without gaps between
// rows; the caller owns the texture that comes back.
unsigned launcher_upload_texture(uint32_t width, uint32_t height, const uint8_t* pixels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Only one level is uploaded, so the filter has to be one without mipmaps. With GL's default
  // minifying filter the texture would be incomplete and would not show its picture.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, pixels);
  return texture;
}

LauncherView::LauncherView() : fonts_(std::make_unique<LauncherFonts>()), dialog_(std::make_unique<LauncherFileDialog>()) {}
// Defined here because the fonts' and the dialog's types are complete only in this file, and
// deleting them needs that. Textures are not freed by it; release() does that while the GL context
// is still there.
LauncherView::~LauncherView() = default;

void LauncherView::install_look() {
  // Comes first, since it writes the whole colour table; the entries not set below keep the dark
  // theme's values.
  ImGui::StyleColorsDark();
  ImGuiStyle& s = ImGui::GetStyle();
  ImVec4* c = s.Colors;
  c[ImGuiCol_Text] = colv(color_text);
  c[ImGuiCol_WindowBg] = colv(color_surface);
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = colv(color_surface);
  c[ImGuiCol_Border] = colv(color_border);
  c[ImGuiCol_FrameBg] = colv(color_surface);
  c[ImGuiCol_FrameBgHovered] = colv(color_hover_fill);
  c[ImGuiCol_FrameBgActive] = colv(color_hover_fill);
  c[ImGuiCol_Button] = colv(color_surface);
  c[ImGuiCol_ButtonHovered] = colv(color_hover_fill);
  c[ImGuiCol_TitleBg] = colv(color_surface);
  c[ImGuiCol_TitleBgActive] = colv(color_surface);
  c[ImGuiCol_ScrollbarBg] = colv(color_surface);
  c[ImGuiCol_Separator] = colv(color_border);
  c[ImGuiCol_TextSelectedBg] = colv(launcher_scale_color(color_accent, 0.6f));
  c[ImGuiCol_Header] = colv(launcher_scale_color(color_accent, 0.6f));
  c[ImGuiCol_HeaderHovered] = colv(color_hover_fill);
  c[ImGuiCol_HeaderActive] = colv(color_hover_fill);
  c[ImGuiCol_NavHighlight] = colv(color_accent);
  c[ImGuiCol_ModalWindowDimBg] = ImVec4(0.01f, 0.01f, 0.03f, 0.6f);
  s.WindowBorderSize = 1;
  s.WindowRounding = 18;
  s.ChildRounding = 12;
  s.PopupRounding = 12;
  // Far more than any frame's half height: ImGui limits the rounding to the frame's size, so
  // buttons and fields get round ends at whatever height they have.
  s.FrameRounding = 255;
  s.GrabRounding = 255;
  s.ScrollbarRounding = 255;
  s.FrameBorderSize = 1;
  // The look's spacing.
  s.ItemSpacing = ImVec2(10, 8);
  s.FramePadding = ImVec2(16, 7);
  fonts_->want(kFixedTexts);
}

// Called by the loop before ImGui's new frame. It announces the texts known ahead of drawing and
// bakes only if one of them, or something drawn in the last frame, brought a new character. On
// true the caller must recreate the GL font texture, or glyphs would be read from the old picture.
bool LauncherView::update_fonts(const LauncherState& state) {
  LauncherFonts& f = *fonts_;
  // The cards' texts are asked for as the cards are drawn (a library may hold far more entries
  // than show): a new character there is baked before the next frame, which draw() asks for.
  for (const std::string& line : state.notice_history) f.want(line);
  if (state.report) {
    f.want(state.report->app_name);
    f.want(state.report->report.message);
    for (const std::string& item : state.report->report.items) f.want(launcher_item_text(item));
    // Only the parts of the log that draw_report shows are announced, here its tail and in a crash
    // its last 20 lines. The walk is repeated each frame the report is open, so a whole long log
    // would cost time and bake characters nobody sees.
    if (state.report->normal_end) f.want(launcher_log_tail(state.report->log_text));
    if (const std::string& technical = state.report->report.technical; !technical.empty()) {
      f.want(technical);
      f.want(launcher_crash_sentence(technical));
      f.want(launcher_last_lines(state.report->log_text, 20));
    }
  }
  // Typed text changes while a frame is drawn, so a new character is baked at the start of the
  // next one. The loop draws at least one more frame after input, which is when it appears
  // properly.
  f.want(search_);
  f.want(dialog_->typed);
  for (const auto& item : dialog_->items) f.want(item.label);
  f.want(dialog_->folder.string());
  if (!f.dirty) return false;
  f.build();
  return true;
}

// Icons are loaded when their card is first drawn and kept by path. An empty result is kept too,
// so a file that is gone or cannot be decoded is not read again for each frame; its card shows the
// initial until forget_icons drops the path.
std::optional<unsigned> LauncherView::icon(const LibraryEntry& entry) {
  if (!entry.icon) return std::nullopt;
  if (auto it = icons_.find(*entry.icon); it != icons_.end()) return it->second;
  std::optional<unsigned> texture;
  // Counts the attempts to load, including failed ones, but not the answers from the cache.
  ++icon_decodes_;
  if (auto bytes = host_read_own_file(*entry.icon)) {
    auto decoded = png_decode(*bytes);
    if (auto* image = std::get_if<CgImageState>(&decoded))
      if (unsigned t = launcher_upload_texture(image->width, image->height, image->pixels.data())) texture = t;
  }
  icons_.emplace(*entry.icon, texture);
  return texture;
}

// The loop calls it before the frame's draw lists are made. They hold texture names until they are
// rendered, so deleting one between drawing and rendering would take away a picture still to be
// shown.
void LauncherView::forget_icons(const std::vector<fs::path>& paths) {
  for (const fs::path& path : paths) {
    auto it = icons_.find(path);
    if (it == icons_.end()) continue;
    if (it->second) {
      GLuint t = *it->second;
      glDeleteTextures(1, &t);
    }
    icons_.erase(it);
  }
}

// To be called while the GL context still exists. The program ends with _Exit, so no destructor
// would do this in its place.
void LauncherView::release() {
  for (auto& [path, texture] : icons_)
    if (texture) {
      GLuint t = *texture;
      glDeleteTextures(1, &t);
    }
  icons_.clear();
}

void LauncherView::open_file_dialog() {
  LauncherFileDialog& d = *dialog_;
  const char* home = std::getenv("HOME");
  std::error_code ec;
  // The folder from last time may have been deleted since, so it is checked again. The next
  // choices are the home folder and then the working folder. Either way the folder is listed
  // afresh, which also clears the old selection.
  if (!d.folder.empty() && fs::is_directory(d.folder, ec))
    d.list(d.folder);  // where the last opening left it
  else
    d.list(home && *home ? fs::path(home) : fs::current_path());
  d.typed.clear();
  d.open_request = true;
  d.focus = true;
}

void LauncherView::draw_file_dialog(LauncherState& state) {
  LauncherFileDialog& d = *dialog_;
  const char* title = "Add games and apps";
  if (d.open_request) {
    ImGui::OpenPopup(title);
    d.open_request = false;
  }
  ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // Keeps a margin of 20 around the dialog in a small window. At the shell's minimum of 640 by 440
  // this comes out at exactly 600 by 400.
  ImGui::SetNextWindowSize(ImVec2(std::min(600.0f, display.x - 40), std::min(400.0f, display.y - 40)));
  // EndPopup belongs only to a BeginPopupModal that returned true, unlike End and EndChild, so a
  // closed dialog leaves here without it.
  if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                                  ImGuiWindowFlags_NoSavedSettings))
    return;
  std::vector<fs::path> chosen;
  bool close = false;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14, 6));
  ImGui::SetNextItemWidth(-1);
  if (d.focus) {
    ImGui::SetKeyboardFocusHere();
    d.focus = false;
  }
  bool entered = ImGui::InputTextWithHint("##path", "Type a path, or pick from the list", &d.typed,
                                          ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::PopStyleVar();
  std::string where = "In " + one_line(d.folder.string()) + "   \u00b7   iOS apps (.ipa and .app)";
  ImGui::TextDisabled("%s", where.c_str());
  // Given as a negative height, this makes the list fill the dialog except for the row of buttons
  // below it.
  float buttons = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
  ImGui::BeginChild("##files", ImVec2(0, -buttons), true);
  if (!d.error.empty()) ImGui::TextDisabled("%s", d.error.c_str());
  // A copy of the path, acted on after the list is finished: list() replaces d.items, which the
  // loop is still walking and from which the path comes.
  std::optional<fs::path> enter;
  for (size_t i = 0; i < d.items.size(); ++i) {
    const auto& item = d.items[i];
    // Rows are told apart by their index, since two files can have the same label after one_line.
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::Selectable(item.label.c_str(), d.selected[i], ImGuiSelectableFlags_AllowDoubleClick)) {
      bool app = item.kind == LauncherDialogKind::App;
      switch (launcher_dialog_click(item.kind, ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))) {
        case LauncherDialogAction::Enter: enter = item.path; break;
        case LauncherDialogAction::Add: chosen = {item.path}; break;
        case LauncherDialogAction::Select: {
          // Shift and Ctrl gather apps; a folder is only ever selected alone.
          ImGuiIO& io = ImGui::GetIO();
          // Shift and Ctrl need an app as their starting point. If the last pick was a folder, or
          // there was none, the click falls through to the plain case and starts a new selection,
          // so a folder cannot end up selected together with an app.
          bool anchored = d.anchor >= 0 && d.items[static_cast<size_t>(d.anchor)].kind == LauncherDialogKind::App;
          if (app && io.KeyShift && anchored) {
            // With the anchor at row 2, a Shift click on row 5 selects the apps in rows 2 to 5 and
            // clears the rest. The anchor stays at 2, so a second Shift click on row 0 gives rows
            // 0 to 2. Ctrl flips one row and moves the anchor there.
            size_t a = std::min<size_t>(static_cast<size_t>(d.anchor), i), b = std::max<size_t>(static_cast<size_t>(d.anchor), i);
            for (size_t k = 0; k < d.items.size(); ++k)
              d.selected[k] = k >= a && k <= b && d.items[k].kind == LauncherDialogKind::App;
          } else if (app && io.KeyCtrl && anchored) {
            d.selected[i] = !d.selected[i];
            d.anchor = static_cast<int>(i);
          } else {
            std::fill(d.selected.begin(), d.selected.end(), false);
            d.selected[i] = true;
            d.anchor = static_cast<int>(i);
          }
          break;
        }
      }
    }
    ImGui::PopID();
  }
  ImGui::EndChild();
  if (enter) d.list(*enter);
  bool open = ImGui::Button("Open");
  ImGui::SameLine();
  if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) close = true;
  // A double click in the list has already filled chosen and goes before this.
  if ((open || entered) && chosen.empty()) {
    // Typed text goes before a selection in the list. Only Enter can open a typed folder in the
    // list: the Open button passes the typed path on to be added, folder or not.
    if (!d.typed.empty()) {
      fs::path typed(d.typed);
      std::error_code ec;
      // Enter on a plain folder opens it in the list; anything else is taken as it is.
      if (entered && fs::is_directory(typed, ec) && launcher_lower_extension(typed) != "app")
        d.list(typed), d.typed.clear();
      else
        chosen = {typed};
    } else {
      // Open adds the selected apps, or enters the one selected folder.
      std::optional<fs::path> folder;
      for (size_t i = 0; i < d.items.size(); ++i) {
        if (!d.selected[i]) continue;
        if (d.items[i].kind == LauncherDialogKind::App) chosen.push_back(d.items[i].path);
        else folder = d.items[i].path;
      }
      if (chosen.empty() && folder) d.list(*folder);
    }
  }
  // The old notices go first, so that whatever launcher_add_files has to say is not swept away
  // with them.
  if (!chosen.empty()) {
    launcher_expire_notices(state, std::chrono::steady_clock::now(), true);
    launcher_add_files(state, chosen);
    close = true;
  }
  if (close) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

// Draws the card at the cursor and returns its height, 68 + 2 * 14 = 96. draw_library counts
// hidden cards with a constant of the same value, so a change of height must be made in both
// places. Clicks are only noted in requests, because the caller is still walking the library.
float LauncherView::draw_card(LauncherState& state, size_t index, bool any_running, LauncherRequests& requests) {
  Painter p(*fonts_);
  const LibraryEntry& entry = state.library[index];
  for (const std::string* text : {&entry.name, &entry.version, &entry.min_os, &entry.status.reason}) fonts_->want(*text);
  bool running = state.running && state.running->entry == index;
  std::optional<unsigned> texture = icon(entry);
  bool has_log = log_exists(entry, state.data_folder);  // one query serves the width and Details

  ImVec2 at = ImGui::GetCursorScreenPos();
  float width = ImGui::GetContentRegionAvail().x;
  const float margin = 14, side = 68;
  ImVec2 end(at.x + width, at.y + side + 2 * margin);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(at, end, col(color_surface), 18);
  list->AddRect(at, end, col(running ? color_success : color_border), 18, 0, 1.0f);

  ImVec2 icon_at(at.x + margin, at.y + margin);
  ImVec2 icon_end(icon_at.x + side, icon_at.y + side);
  if (texture) {
    list->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(*texture)), icon_at, icon_end,
                          ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE, 16);
  } else {
    paint_gradient(list, icon_at, icon_end, color_accent, color_hot);
    ImFont* f = p.font(Family::Title, 28);
    std::string initial = launcher_initial(entry.name);
    ImVec2 extent = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, initial.c_str(), initial.c_str() + initial.size());
    list->AddText(f, f->FontSize, ImVec2(icon_at.x + (side - extent.x) / 2, icon_at.y + (side - extent.y) / 2),
                  col(color_white), initial.c_str(), initial.c_str() + initial.size());
  }

  // The text column.
  float available = width - 2 * margin - side - 10;
  // Leaves 350 for three buttons or 250 for two, but not less than 140 for the text. In the
  // minimum window, 640 wide, a card without a scrollbar beside it is 596 wide: 490 remain after
  // the icon and margins, and 490 - 350 is just 140.
  float column = std::max(available - (has_log ? 350.0f : 250.0f), 140.0f);
  float x = icon_end.x + 10;
  ImGui::SetCursorScreenPos(ImVec2(x, icon_at.y + 2));
  ImGui::BeginGroup();
  p.plain_line(entry.name, 19, color_text, column);
  p.label(launcher_details_line(entry), 10, color_muted, column);
  bool checking = std::any_of(state.checking.begin(), state.checking.end(),
                              [&](const fs::path& c) { return launcher_same_path(c, entry.path); });
  // Asked once and handed to both calls below, so the badge and the Launch button judge by the
  // same answer and cannot contradict each other within a frame.
  const std::optional<std::string> missing = launcher_missing_file(entry);
  std::optional<std::string> blocker = launcher_launch_blocker(entry, missing);
  if (blocker) blocker = home_relative(*blocker);
  LauncherBadge b = launcher_status_badge(entry, checking, unix_now(), missing);
  b.sentence = home_relative(b.sentence);
  fonts_->want(b.sentence);
  if (blocker) fonts_->want(*blocker);
  badge(p, b.text, b.color);
  if (!b.sentence.empty()) {
    ImGui::SameLine();
    // What the badge and the gap after it have used of the column; the sentence gets the rest, or
    // nothing when the badge alone fills it.
    float used = ImGui::GetCursorScreenPos().x - x;
    p.plain_line(b.sentence, 13, color_muted, std::max(column - used, 0.0f));
    if (ImGui::IsItemHovered()) wrapped_tooltip(b.sentence, std::min(ImGui::GetIO().DisplaySize.x - 40, 480.0f));
  }
  ImGui::EndGroup();

  // The action row, right to left from the card's inner edge, centred on the icon's mid-line.
  float spacing = ImGui::GetStyle().ItemSpacing.x, mid = icon_at.y + side / 2;
  const char* launch_text = running ? "Running" : "\u25b6  Launch";
  // The widths are needed before any button is drawn, since each one is placed by its right edge
  // and right then moves left by its width and a gap. Without a log there is no Details button,
  // and Launch moves up to Remove.
  float remove_w = p.label_button_width("Remove", 11, ImVec2(0, 32));
  float details_w = has_log ? p.label_button_width("Details", 11, ImVec2(0, 32)) : 0;
  float launch_w = p.label_button_width(launch_text, 13, ImVec2(112, 38));
  float right = end.x - margin;
  // The cards use the same button ids, so the index is what keeps one card's Launch apart from
  // another's.
  ImGui::PushID(static_cast<int>(index));
  ImGui::SetCursorScreenPos(ImVec2(right - remove_w, mid - p.button_height(11, ImVec2(0, 32)) / 2));
  if (p.button("##remove", "Remove", 11, ImVec2(0, 32), false)) requests.remove = index;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", launcher_remove_tooltip(entry).c_str());
  right -= remove_w + spacing;
  if (has_log) {
    ImGui::SetCursorScreenPos(ImVec2(right - details_w, mid - p.button_height(11, ImVec2(0, 32)) / 2));
    if (p.button("##details", "Details", 11, ImVec2(0, 32), false)) requests.details = index;
    right -= details_w + spacing;
  }
  ImGui::SetCursorScreenPos(ImVec2(right - launch_w, mid - p.button_height(13, ImVec2(112, 38)) / 2));
  const bool launchable = !any_running && !blocker;
  if (p.button("##launch", launch_text, 13, ImVec2(112, 38), true, launchable)) requests.launch = index;
  // ImGui reports no hover for a disabled item unless told to, and a blocked Launch button is
  // disabled just when its reason is wanted.
  if (blocker && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", blocker->c_str());
  ImGui::PopID();

  // The window test keeps a card quiet while the dialog or a report lies over it, which the
  // rectangle alone would not notice. The flag keeps the card lit while a button in it is held
  // down.
  bool over = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) && ImGui::IsMouseHoveringRect(at, end, false);
  // A double click on the card, away from its buttons, launches it as its Launch button would.
  if (over && launchable && !ImGui::IsAnyItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
    requests.launch = index;
  if (!running && over) list->AddRect(at, end, col(launcher_scale_color(color_accent, 0.8f)), 18, 0, 1.0f);
  return end.y - at.y;
}

// The requests of the card buttons, applied after the list was drawn; no entry is removed in a
// frame that began with an app running. A Remove clicked within the double-click interval after the
// click of a removal does nothing: the list has moved since, and the card under the pointer is
// another one.
void LauncherView::apply_requests(LauncherState& state, const LauncherRequests& requests, bool running_at_start) {
  // The user's next action takes the notices away (what it says comes after).
  if (requests.launch || requests.details || requests.remove)
    launcher_expire_notices(state, std::chrono::steady_clock::now(), true);
  // Launch and Details go before the removal, because their indices were taken from the list as it
  // was drawn and erasing an entry shifts the ones after it.
  if (requests.launch) launcher_launch(state, *requests.launch);
  if (requests.details) launcher_show_details(state, *requests.details);
  if (requests.remove && !running_at_start && *requests.remove < state.library.size()) {
    const uint32_t interval = static_cast<uint32_t>(ImGui::GetIO().MouseDoubleClickTime * 1000);
    // The time of the click itself when the shell passed one on, which on a slow frame is earlier
    // than now; otherwise ImGui's clock.
    uint32_t click = click_ms_.value_or(static_cast<uint32_t>(ImGui::GetTime() * 1000));
    // The difference is taken in 32 bits, so it stays right when the millisecond counter wraps:
    // from 0xFFFFFF00 to 0x64 it is 356. A click refused here does not move last_removal_ms_, so
    // the wait runs from the last real removal and repeated clicking cannot prolong it.
    if (last_removal_ms_ && static_cast<uint32_t>(click - *last_removal_ms_) < interval) return;
    last_removal_ms_ = click;
    // The smaller library also makes draw_library give up its held order in the next frame, since
    // that order is kept only while the number of entries is the same.
    state.library.erase(state.library.begin() + static_cast<std::ptrdiff_t>(*requests.remove));
    launcher_save_and_report(state);
  }
}

// The bar across the top: the logo, the title and tag line, the search field and the add button.
void LauncherView::draw_header(std::optional<unsigned> logo) {
  Painter p(*fonts_);
  ImVec2 display = ImGui::GetIO().DisplaySize;
  if (begin_panel("##header", ImVec2(0, 0), ImVec2(display.x, kHeader), 0)) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    float x = kSide;
    if (logo) {
      list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(*logo)), ImVec2(x, kHeader / 2 - 14.5f),
                     ImVec2(x + 46, kHeader / 2 + 14.5f));
      x += 46 + ImGui::GetStyle().ItemSpacing.x;
    }
    x += 4;
    ImFont* title = p.font(Family::Title, 24);
    ImFont* tag = p.font(Family::Label, 10);
    float block = title->FontSize + 8 + tag->FontSize;
    ImGui::SetCursorScreenPos(ImVec2(x, std::floor((kHeader - block) / 2)));
    ImGui::BeginGroup();
    p.title("VORNHAVEN", 24, 3.0f, color_text);
    p.label("Classic mobile games and apps on your PC", 10, color_muted);
    ImGui::EndGroup();
    float right = display.x - kSide;
    ImGui::SetCursorScreenPos(ImVec2(right - 150, kHeader / 2 - 18));
    if (p.button("##add", "+  Add apps", 13, ImVec2(150, 36), true)) open_file_dialog();
    right -= 150 + ImGui::GetStyle().ItemSpacing.x;
    ImFont* body = p.font(Family::Proportional, 14.5f);
    ImGui::PushFont(body);
    // Makes the field 34 high whatever the font's height: at 14.5 the padding is 9.75 above and
    // below. The position below, 17 above the bar's middle, counts on that height.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14, (34 - body->FontSize) / 2));
    ImGui::SetCursorScreenPos(ImVec2(right - 220, kHeader / 2 - 17));
    ImGui::SetNextItemWidth(220);
    ImGui::InputTextWithHint("##search", "Search your library", &search_);
    ImGui::PopStyleVar();
    ImGui::PopFont();
    // Across the whole bar, margins included.
    list->PushClipRect(ImVec2(0, 0), ImVec2(display.x, kHeader));
    paint_gradient(list, ImVec2(0, kHeader - 2), ImVec2(display.x, kHeader), color_accent, color_hot);
    list->PopClipRect();
  }
  ImGui::End();
}

// The notices as the footer shows them: each wrapped to at most three lines of the width left
// beside the credit and the history button, the home folder written as "~".
struct FooterNotice {
  // The whole notice on one line, for the tooltip; lines holds what fits in the footer, and cut
  // says that something was left out.
  std::string text;
  std::vector<std::string> lines;
  bool cut = false;
};

std::vector<FooterNotice> LauncherView::footer_notices(const LauncherState& state) const {
  std::vector<FooterNotice> out;
  // While an app runs or files are being added the footer shows that instead, so the notices take
  // no lines and footer_height goes back to one row.
  if (state.running || state.pending_adds > 0) return out;
  ImFont* font = fonts_->get(Family::Proportional, 14.5f);
  float width = std::max(ImGui::GetIO().DisplaySize.x - 2 * kSide - kFooterRight, 40.0f);
  auto measure = [font](std::string_view t) {
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, t.data(), t.data() + t.size()).x;
  };
  for (const std::string& notice : state.notices) {
    FooterNotice n;
    n.text = one_line(home_relative(notice));
    n.lines = launcher_wrap_text(n.text, width, kNoticeMaxLines, measure, n.cut);
    // Even an empty notice holds one line, so it keeps its place and the line counts in
    // footer_height and draw_footer agree.
    if (n.lines.empty()) n.lines.emplace_back();
    out.push_back(std::move(n));
  }
  return out;
}

float LauncherView::footer_height(const LauncherState& state) const {
  size_t lines = 0;
  for (const FooterNotice& n : footer_notices(state)) lines += n.lines.size();
  // The first line is already part of kFooter, so one, two and three lines give 46, 66 and 86.
  // draw_library subtracts the same result from its own height; that is how the two panels meet
  // without a gap.
  return lines > 1 ? kFooter + kNoticeLine * static_cast<float>(lines - 1) : kFooter;
}

// The bar across the bottom: what is running or being added, or a hint or the notices (one line
// each, the bar growing with them), and the credit.
void LauncherView::draw_footer(LauncherState& state) {
  Painter p(*fonts_);
  ImVec2 display = ImGui::GetIO().DisplaySize;
  const float footer = footer_height(state);
  if (begin_panel("##footer", ImVec2(0, display.y - footer), ImVec2(display.x, footer), 1)) {
    float mid = display.y - footer / 2;
    // Sets only the height, centring an item of the given height on the bar, and keeps the
    // horizontal position SameLine left. It has to be called again for each item because their
    // heights differ.
    auto line_at = [&](float height) { ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, mid - height / 2)); };
    ImGui::SetCursorScreenPos(ImVec2(kSide, mid));
    if (state.running) {
      line_at(ImGui::GetFrameHeight());
      spinner();
      ImGui::SameLine();
      const RunningApp& run = *state.running;
      // An index outside the library gives an empty name instead of a read past its end.
      std::string name = run.entry < state.library.size() ? one_line(state.library[run.entry].name) : "";
      auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - run.started);
      line_at(p.font(Family::Label, 11)->FontSize);
      p.label("Running " + name + "  \u00b7  " + std::to_string(seconds.count()) + "s", 11, color_success);
      ImGui::SameLine();
      line_at(32);
      if (p.button("##stop", "Stop", 11, ImVec2(0, 32), false) && state.running) {
        // The run is moved out and state.running emptied before it is stopped, so
        // launcher_on_run_exit already finds no app running. run refers into state.running and
        // must not be used from here on.
        RunningApp stopping = std::move(*state.running);
        state.running.reset();
        launcher_on_run_exit(state, launcher_stop_run(stopping));
      }
    } else if (state.pending_adds > 0) {
      line_at(ImGui::GetFrameHeight());
      spinner();
      ImGui::SameLine();
      line_at(p.font(Family::Label, 11)->FontSize);
      p.label(launcher_adding_text(state.pending_adds), 11, color_muted);
    } else if (state.notices.empty()) {
      line_at(p.font(Family::Label, 10.5f)->FontSize);
      p.label("Drop .ipa files or .app folders anywhere to add them", 10.5f, color_muted);
    } else {
      // Each notice wrapped on lines of its own, at most three; one cut short is read whole in its
      // tooltip, wrapped to the window.
      ImFont* font = p.font(Family::Proportional, 14.5f);
      std::vector<FooterNotice> notices = footer_notices(state);
      size_t lines = 0;
      for (const FooterNotice& n : notices) lines += n.lines.size();
      float width = std::max(display.x - 2 * kSide - kFooterRight, 40.0f);
      // The block of lines is centred in a bar that grew by the same 20 a line, so the margin
      // above and below stays 13 for any number of lines.
      float top = mid - kNoticeLine * static_cast<float>(lines) / 2;
      ImDrawList* list = ImGui::GetWindowDrawList();
      for (const FooterNotice& n : notices) {
        float first = top;
        for (const std::string& line : n.lines) {
          list->AddText(font, font->FontSize, ImVec2(kSide, std::floor(top + (kNoticeLine - font->FontSize) / 2)),
                        col(color_warning), line.c_str(), line.c_str() + line.size());
          top += kNoticeLine;
        }
        // The rectangle spans just the lines of this notice, from first to where top has moved, so
        // each shortened notice shows its own text.
        if (n.cut && ImGui::IsMouseHoveringRect(ImVec2(kSide, first), ImVec2(kSide + width, top), false))
          wrapped_tooltip(n.text, std::min(display.x - 40, 600.0f));
      }
    }
    // The notices since the launcher started, newest first, whatever the footer still shows.
    if (!state.notice_history.empty()) {
      float bw = p.label_button_width("Notices", 10.5f, ImVec2(0, 28));
      float made = spaced_width(p.font(Family::Label, 10.5f), "Made by Quennick", 0.12f * 10.5f);
      ImGui::SetCursorScreenPos(ImVec2(display.x - kSide - made - 2 * ImGui::GetStyle().ItemSpacing.x - bw, mid - 14));
      if (p.button("##notices", "Notices", 10.5f, ImVec2(0, 28), false)) history_open_ = true;
    }
    ImFont* credit = p.font(Family::Label, 10.5f);
    float spacing = 0.12f * 10.5f;
    float maker = spaced_width(credit, "Quennick", spacing), made = spaced_width(credit, "Made by", spacing);
    float gap = ImGui::GetStyle().ItemSpacing.x, right = display.x - kSide;
    ImGui::SetCursorScreenPos(ImVec2(right - maker - made - gap, mid - credit->FontSize / 2));
    p.label("Made by", 10.5f, color_muted);
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(right - maker, mid - credit->FontSize / 2));
    hyperlink(p, "Quennick", 10.5f, kMakerSite);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(ImVec2(0, display.y - footer), display);
    // The half pixel puts the centre of the line on a row of pixels, so it is one sharp row and
    // not two faint ones.
    list->AddLine(ImVec2(0, display.y - footer + 0.5f), ImVec2(display.x, display.y - footer + 0.5f),
                  col(color_border));
    list->PopClipRect();
  }
  ImGui::End();
}

// The panel between the bars: the drop zone of an empty library, else the cards that match the
// search; the cards' buttons only record requests.
void LauncherView::draw_library(LauncherState& state, bool any_running, LauncherRequests& requests) {
  Painter p(*fonts_);
  ImVec2 display = ImGui::GetIO().DisplaySize;
  float central_h = std::max(display.y - kHeader - footer_height(state), 0.0f);
  if (begin_panel("##central", ImVec2(0, kHeader), ImVec2(display.x, central_h), 0)) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(ImVec2(0, kHeader), ImVec2(display.x, kHeader + central_h));
    list->AddLine(ImVec2(0, kHeader + 0.5f), ImVec2(display.x, kHeader + 0.5f), col(color_border));
    list->PopClipRect();
    if (state.library.empty()) {
      ImVec2 a(kSide + 28, kHeader + 28), b(display.x - kSide - 28, kHeader + central_h - 28);
      bool over = ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(a, b, false);
      list->AddRectFilled(a, b, col(color_drop_fill), 24);
      // ImGui puts a stroke half a pixel in; a quarter more keeps the 1.5 band inside the edge.
      list->AddRect(ImVec2(a.x + 0.25f, a.y + 0.25f), ImVec2(b.x - 0.25f, b.y - 0.25f),
                    col(over ? color_accent : color_border), 24, 0, 1.5f);
      float zone_w = b.x - a.x, cx = (a.x + b.x) / 2;
      // The contents start 110 above the middle of the zone, rounded down to a 32nd of a pixel. In
      // a window 660 high with a one-row footer the zone is 482 high and the gap is 241 - 110 =
      // 131. In a very low zone it would be negative, and the next line then starts at the zone's
      // top edge.
      float gap = std::floor(((b.y - a.y) / 2 - 110) * 32) / 32;
      float y = a.y + std::max(gap, 0.0f);
      ImGui::SetCursorScreenPos(ImVec2(cx - 32, y));
      tray_glyph(64);
      y += 64 + 14;
      const char* heading = "DROP YOUR GAMES & APPS HERE";
      float hw = spaced_width(p.font(Family::Title, 24), heading, 2.0f) - 2.0f;
      ImGui::SetCursorScreenPos(ImVec2(std::floor(cx - hw / 2), y));
      p.title(heading, 24, 2.0f, color_text);
      y += p.font(Family::Title, 24)->FontSize + 6;
      ImFont* body = p.font(Family::Proportional, 15);
      std::string text = "Drag and drop an .ipa file or an .app folder (a game or an app) onto this window to add it to "
                         "your library.";
      const char* s = text.c_str();
      const char* e = s + text.size();
      while (s < e) {
        const char* wrap = body->CalcWordWrapPositionA(1.0f, s, e, zone_w);
        // If not even one character fits the width, the wrap position does not move, so one is
        // taken by force to keep the loop going. A byte is a character here, since the text is
        // plain ASCII. Spaces at a break are skipped below, or the next line would be centred with
        // them.
        if (wrap == s) wrap = s + 1;
        ImVec2 extent = body->CalcTextSizeA(body->FontSize, FLT_MAX, 0, s, wrap);
        list->AddText(body, body->FontSize, ImVec2(std::floor(cx - extent.x / 2), y), col(color_muted), s, wrap);
        y += body->FontSize;
        s = wrap;
        while (s < e && *s == ' ') ++s;
      }
      y += 18;
      float bw = p.label_button_width("Choose a file", 13, ImVec2(170, 38));
      ImGui::SetCursorScreenPos(ImVec2(std::floor(cx - bw / 2), y));
      if (p.button("##choose", "Choose a file", 13, ImVec2(170, 38), true)) open_file_dialog();
    } else {
      ImGui::SetCursorScreenPos(ImVec2(kSide, kHeader));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::BeginChild("##cards", ImVec2(display.x - 2 * kSide, central_h), false);
      // Read inside the child window, so it moves with the scrolling: y below is where a card
      // really is on the screen, which the visibility test needs.
      ImVec2 origin = ImGui::GetCursorScreenPos();
      float y = origin.y + 14;
      std::string lowered = launcher_lower(search_);
      // While the pointer is over the list it keeps its order, so the card under the pointer stays;
      // a pointer that left the window from the list (into the window of the app it launched,
      // say) holds it until it is back over this window and leaves the list. A played card moves
      // up then, or at the next add.
      bool pointer_over = ImGui::IsMouseHoveringRect(ImVec2(0, kHeader), ImVec2(display.x, kHeader + central_h), false);
      // The window system says whether the pointer is in this window (the GUI's own position may
      // be the desktop's pointer read relative to the window while another window is over it).
      bool away = SDL_GetMouseFocus() == nullptr;
      // An add or a removal changes the size and ends the hold. While the pointer is outside the
      // window the last answer simply stays, through holding_.
      bool hold = (away ? holding_ : pointer_over) && !held_order_.empty() && state.library.size() == held_count_;
      holding_ = hold;
      // A held order whose entries still have the paths they had is the last one as it is: each
      // frame costs a compare per entry, not a new order.
      bool unchanged = hold && held_indices_.size() == held_order_.size();
      for (size_t k = 0; unchanged && k < held_indices_.size(); ++k)
        unchanged = held_indices_[k] < state.library.size() &&
                    state.library[held_indices_[k]].path.native() == held_order_[k].native();
      if (!unchanged) {
        // Two forms of one order are kept: indices to draw from, and paths to recognise entries by
        // when the library has been rearranged and the indices point elsewhere. Without a hold the
        // order is worked out anew in each frame.
        held_indices_ = hold ? launcher_held_order(state.library, held_order_) : launcher_list_order(state.library);
        held_order_.clear();
        for (size_t index : held_indices_) held_order_.push_back(state.library[index].path);
        held_count_ = state.library.size();
      }
      const std::vector<size_t>& order = held_indices_;
      bool any_match = false;
      for (size_t index : order) {
        if (!launcher_search_matches(state.library[index], lowered)) continue;
        any_match = true;
        // Cards have one height, so those scrolled out of sight are only counted: a long library
        // would otherwise overflow one draw list's 16-bit vertex indices.
        constexpr float kCard = 68 + 2 * 14;
        if (!ImGui::IsRectVisible(ImVec2(origin.x, y), ImVec2(origin.x + 1, y + kCard))) {
          y += kCard + 10;
          continue;
        }
        ImGui::SetCursorScreenPos(ImVec2(origin.x, y));
        y += draw_card(state, index, any_running, requests) + 10;
      }
      if (!any_match) {
        std::string text = launcher_no_match_text(search_);
        ImFont* body = p.font(Family::Proportional, 15);
        ImVec2 extent = body->CalcTextSizeA(body->FontSize, FLT_MAX, 0, text.c_str(), text.c_str() + text.size());
        ImGui::GetWindowDrawList()->AddText(body, body->FontSize,
                                            ImVec2(std::floor(origin.x + (display.x - 2 * kSide - extent.x) / 2), y + 40),
                                            col(color_muted), text.c_str(), text.c_str() + text.size());
      }
      // Skipped cards add no items, so ImGui would take the list to end at the last card drawn.
      // Putting an empty item at y tells it the full height, and the scroll bar covers the hidden
      // cards too.
      ImGui::SetCursorScreenPos(ImVec2(origin.x, y));
      ImGui::Dummy(ImVec2(0, 0));
      ImGui::EndChild();
      ImGui::PopStyleVar();
    }
  }
  ImGui::End();
}

// The report window of the app whose details were asked for.
void LauncherView::draw_report(LauncherState& state) {
  Painter p(*fonts_);
  ImVec2 display = ImGui::GetIO().DisplaySize;
  if (state.report) {
    const ReportView& view = *state.report;
    bool open = true, close = false;
    ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // A height of 0 lets ImGui fit the window to its contents as measured in the frame before.
    ImGui::SetNextWindowSize(ImVec2(620, 0), ImGuiCond_Always);
    ImGui::PushFont(p.font(Family::Title, 16));
    // The part after ## is not shown but counts for the window's id, so an app whose name equals
    // another window's title does not share that window.
    std::string title = one_line(view.app_name) + "##report";
    bool shown = ImGui::Begin(title.c_str(), &open,
                              ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                  ImGuiWindowFlags_NoResize);
    // The title bar is drawn inside Begin in the title font. PopFont then takes the texture off the
    // report window's draw list, where PushFont (made before the window existed) never put it.
    ImGui::PopFont();
    ImGui::GetWindowDrawList()->PushTextureID(ImGui::GetIO().Fonts->TexID);
    if (shown) {
      ImDrawList* list = ImGui::GetWindowDrawList();
      ImVec2 at = ImGui::GetCursorScreenPos();
      float w = std::max(ImGui::GetContentRegionAvail().x, 560.0f);
      paint_gradient(list, at, ImVec2(at.x + w, at.y + 2), color_accent, color_hot);
      // ImGui adds its item spacing after the Dummy, so it is subtracted here: 12 - 8 leaves an
      // item 4 high, and the contents start 12 below the top of the strip.
      ImGui::Dummy(ImVec2(w, 2 + 10 - ImGui::GetStyle().ItemSpacing.y));
      ImFont* body = p.font(Family::Proportional, 15);
      if (!view.report.items.empty()) {
        LauncherBadge b = launcher_report_badge(view);
        badge(p, b.text, b.color);
        ImGui::PushFont(body);
        ImGui::TextWrapped("%s", launcher_report_heading(view.report.items).c_str());
        ImGui::PopFont();
        ImFont* mono = p.font(Family::Monospace, 13);
        // The text is measured at the width it will have inside begin_box, less the margin of 12
        // on both sides. Otherwise its lines would break elsewhere and the box would be too high
        // or too low. Above 220 the box stops growing and scrolls.
        float inner = w - 24;
        float content = 0;
        for (const std::string& item : view.report.items) {
          std::string line = "\u2022  " + launcher_item_text(item);
          content += mono->CalcTextSizeA(mono->FontSize, FLT_MAX, inner, line.c_str(), line.c_str() + line.size()).y +
                     ImGui::GetStyle().ItemSpacing.y;
        }
        float box = std::min(content, 220.0f) + 24;
        begin_box("##items", ImVec2(w, box));
        ImGui::PushFont(mono);
        for (const std::string& item : view.report.items)
          ImGui::TextWrapped("\u2022  %s", launcher_item_text(item).c_str());
        ImGui::PopFont();
        end_box();
      } else {
        LauncherBadge b = launcher_report_badge(view);
        badge(p, b.text, b.color);
        // A crash says in plain words what happened; the emulator's own line follows, and the log's
        // last lines below.
        const bool crash = !view.normal_end && !view.report.technical.empty();
        ImGui::PushFont(body);
        ImGui::TextWrapped("%s", crash ? launcher_crash_sentence(view.report.technical).c_str() : view.report.message.c_str());
        ImGui::PopFont();
        if (crash) {
          ImGui::PushFont(p.font(Family::Monospace, 13));
          ImGui::PushStyleColor(ImGuiCol_Text, colv(color_muted));
          ImGui::TextWrapped("%s", view.report.technical.c_str());
          ImGui::PopStyleColor();
          ImGui::PopFont();
        }
        // A run that ended normally has no failure to show: its log is the report.
        std::string_view log = crash ? launcher_last_lines(view.log_text, 20) : launcher_log_tail(view.log_text);
        // A failure without a technical line shows only its message here; its log can still be had
        // through the copy button.
        if ((view.normal_end || crash) && !log.empty()) {
          ImFont* mono = p.font(Family::Monospace, 13);
          float content = mono->CalcTextSizeA(mono->FontSize, FLT_MAX, w - 24, log.data(), log.data() + log.size()).y;
          begin_box("##log", ImVec2(w, std::min(content, 220.0f) + 24));
          ImGui::PushFont(mono);
          ImGui::PushTextWrapPos(0);
          ImGui::TextUnformatted(log.data(), log.data() + log.size());
          ImGui::PopTextWrapPos();
          ImGui::PopFont();
          end_box();
        }
      }
      ImGui::Dummy(ImVec2(0, 12 - ImGui::GetStyle().ItemSpacing.y));
      if (p.button("##copyreport", "Copy report", 13, ImVec2(0, 0), true))
        ImGui::SetClipboardText(launcher_report_text(view).c_str());
      ImGui::SameLine();
      if (p.button("##copylog", "Copy full log", 11, ImVec2(0, 32), false)) ImGui::SetClipboardText(view.log_text.c_str());
      ImGui::SameLine();
      if (p.button("##close", "Close", 11, ImVec2(0, 32), false)) close = true;
    }
    // Esc closes it as it closes the file dialog, unless the dialog is open over it.
    if (shown && !history_open_ && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) &&
        !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
      close = true;
    ImGui::End();
    // view refers into state.report, so the report is dropped only after the window is finished
    // and nothing reads it any more.
    if (!open || close) state.report.reset();
  }
}

// The notices since the launcher started, newest first, each whole and wrapped; Close or Esc
// closes it.
void LauncherView::draw_history(LauncherState& state) {
  if (!history_open_) return;
  Painter p(*fonts_);
  ImVec2 display = ImGui::GetIO().DisplaySize;
  bool open = true, close = false;
  float w = std::min(620.0f, display.x - 40);
  ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(w, 0), ImGuiCond_Always);
  ImGui::PushFont(p.font(Family::Title, 16));
  bool shown = ImGui::Begin("Notices##history", &open,
                            ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                ImGuiWindowFlags_NoResize);
  ImGui::PopFont();
  ImGui::GetWindowDrawList()->PushTextureID(ImGui::GetIO().Fonts->TexID);
  if (shown) {
    ImFont* body = p.font(Family::Proportional, 14.5f);
    float inner = ImGui::GetContentRegionAvail().x - 24;
    float content = 0;
    std::vector<std::string> texts;
    // The texts are drawn in the order they are stored, so newest first depends on
    // state.notice_history being kept that way.
    for (const std::string& notice : state.notice_history) {
      texts.push_back(home_relative(notice));
      const std::string& t = texts.back();
      content += body->CalcTextSizeA(body->FontSize, FLT_MAX, inner, t.c_str(), t.c_str() + t.size()).y +
                 ImGui::GetStyle().ItemSpacing.y;
    }
    // The list may take the window's height less 220, but at least 80; in a window 660 high that
    // is 440, plus the margins. Beyond that it scrolls.
    begin_box("##history_items", ImVec2(0, std::min(content, std::max(display.y - 220, 80.0f)) + 24));
    ImGui::PushFont(body);
    ImGui::PushTextWrapPos(0);
    for (const std::string& t : texts) ImGui::TextUnformatted(t.c_str(), t.c_str() + t.size());
    ImGui::PopTextWrapPos();
    ImGui::PopFont();
    end_box();
    ImGui::Dummy(ImVec2(0, 12 - ImGui::GetStyle().ItemSpacing.y));
    if (p.button("##history_close", "Close", 11, ImVec2(0, 32), false)) close = true;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
      close = true;
  }
  ImGui::End();
  if (!open || close) history_open_ = false;
}

// Returns true when another frame is needed for things to settle, and the loop then draws at least
// two more. The order matters: the bars and the library come first, the clicks on cards are
// applied next, and the windows over them last, so a report asked for in this frame is already
// drawn in it.
bool LauncherView::draw(LauncherState& state, std::optional<unsigned> logo) {
  draw_header(logo);
  draw_footer(state);
  LauncherRequests requests;
  // Read after the footer, so a Stop clicked in this frame already counts and the Launch buttons
  // are free again.
  bool running_at_start = state.running.has_value();
  draw_library(state, running_at_start, requests);
  apply_requests(state, requests, running_at_start);

  // Report window. Its first frame only measures it (its height fits its contents), so a newly
  // shown one asks for more frames.
  bool more = state.report.has_value() != report_shown_ || history_open_ != history_shown_ || dialog_->open_request ||
              fonts_->dirty;
  report_shown_ = state.report.has_value();
  history_shown_ = history_open_;
  // The order lets one press of Esc close one window only. draw_report still sees history_open_
  // set when the history is about to close, and both still see the dialog's popup open when the
  // dialog is about to close.
  draw_report(state);
  draw_history(state);
  draw_file_dialog(state);
  return more;
}

}  // namespace vh
