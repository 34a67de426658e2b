// UITableViewCell: the content view, the labels and image view made on first use with the
// style's fonts and colours, the layout beside the accessory, and the drawn selection, accessory
// glyph and separator. UITableViewCellContentView is a plain view class of its own.
#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/abi/adapter.h"
#include "common/archive_read.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/nib.h"
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/tableview.h"
#include "runtime/uikit/tableview_internal.h"
#include "runtime/uikit/text.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/screen.h"

namespace vh {

// ---- shared by the table-view modules ----

uint32_t tv_send(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args) {
  // Sends one message and keeps the first of the two reply words, so a float answer would come
  // back as its raw f32 bits. The receiver's class decides which method runs, so app code may run
  // in here; callers fetch the cell's state again afterwards instead of holding a reference to it
  // across the call.
  return objc_send_message(env, obj, objc_intern_selector(env, selector), args).first;
}
uint32_t tv_send_class(Environment& env, std::string_view cls, std::string_view selector,
                       std::initializer_list<uint32_t> args) {
  return objc_send_class_message(env, cls, selector, std::span<const uint32_t>(args.begin(), args.size())).first;
}
// Returns what initWithFrame: answers, not what alloc answered, because an initializer may hand
// back another object or nil. The caller owns the one reference that alloc gave and must store it
// or release it.
GuestAddr tv_new_view(Environment& env, std::string_view cls, const CGRect& frame) {
  GuestAddr obj = tv_send_class(env, cls, "alloc");
  auto w = ui_rect_words(frame);
  return objc_send_message(env, obj, objc_intern_selector(env, "initWithFrame:"), w).first;
}
// The components travel as f32 bit patterns in argument words, with alpha fixed at 1. By the Cocoa
// naming rule the colour is not owned by the caller, so it is passed straight on to a setter and
// not released.
GuestAddr tv_rgb(Environment& env, float r, float g, float b) {
  return tv_send_class(env, "UIColor", "colorWithRed:green:blue:alpha:", {tv_f32(r), tv_f32(g), tv_f32(b), tv_f32(1)});
}
GuestAddr tv_named_color(Environment& env, std::string_view name) { return tv_send_class(env, "UIColor", name); }
GuestAddr tv_font(Environment& env, float size, bool bold) {
  return tv_send_class(env, "UIFont", bold ? "boldSystemFontOfSize:" : "systemFontOfSize:", {tv_f32(size)});
}
// Sets just the flag; the layout itself runs later. A nil view or an object without view state is
// passed over.
void tv_mark_for_layout(Environment& env, GuestAddr view) {
  if (UiViewState* v = view ? objc_host_object_get_uiview(objc_runtime(env), view) : nullptr) v->needs_layout = true;
}
// Gives a zero rectangle for nil and for objects without view state, so callers can calculate with
// the result unchecked.
CGRect tv_bounds(Environment& env, GuestAddr view) {
  UiViewState* v = view ? objc_host_object_get_uiview(objc_runtime(env), view) : nullptr;
  return v ? v->bounds : CGRect{};
}
// The new colour arrives with one reference. The view takes it over if it has no background yet;
// otherwise it is released, so a colour set earlier wins over the default.
void tv_default_background(Environment& env, GuestAddr view, const CgColorValue& rgba) {
  GuestAddr color = ui_color_new(env, objc_class_by_name(env, "UIColor"), rgba);
  UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), view);
  if (v && !v->background_color) {
    v->background_color = color;
    return;
  }
  objc_release(env, color);
}
// Gives up the owner's reference to the old view. When old and new are the same view it must stay
// in its superview, and the release merely undoes the retain that the setter has just made.
void tv_release_replaced_view(Environment& env, GuestAddr old, GuestAddr now) {
  if (old && old != now) ui_view_remove_from_superview(env, old);
  objc_release(env, old);
}
// Reads an archived number of whatever kind as a 32-bit word, keeping the low half of its 64-bit
// value: -1 gives 0xFFFFFFFF, 2^32 + 5 gives 5. A missing value and the other kinds give 0.
uint32_t tv_archive_int(const std::optional<ArchiveValue>& v) {
  if (!v) return 0;
  switch (v->kind) {
    case ArchiveValue::Kind::Integer: return uint32_t(uint64_t(v->integer));
    case ArchiveValue::Kind::Boolean: return v->boolean ? 1 : 0;
    case ArchiveValue::Kind::Real: {
      double d = v->real;
      // NaN and values outside int64 are dealt with before the cast, which would be undefined for
      // them. Large reals saturate first and lose their upper half afterwards: 1e30 ends as
      // 0xFFFFFFFF, -1e30 as 0, while 3.7 simply truncates to 3.
      if (std::isnan(d)) return 0;
      // The comparison includes equality because the constant is 2^63, one more than the largest
      // int64.
      if (d >= 9.2233720368547758e18) return uint32_t(uint64_t(std::numeric_limits<int64_t>::max()));
      if (d <= -9.2233720368547758e18) return uint32_t(uint64_t(std::numeric_limits<int64_t>::min()));
      return uint32_t(uint64_t(int64_t(d)));
    }
    default: return 0;
  }
}

namespace {

// A grouped table's groups: 10 points in from the table's sides, corners of radius 10.
constexpr float kGroupInset = 10.0f, kGroupCornerRadius = 10.0f;

// For changes that alter both the drawing and the room left for the content, such as another
// accessory type.
void mark_both(Environment& env, GuestAddr cell) {
  ui_mark_for_display(env, cell);
  tv_mark_for_layout(env, cell);
}

// Common end of the three code-side initializers. It needs the cell's bounds, so the superclass
// must have set the frame already. The content view and the identifier's text are made first and
// the state is fetched after that, so no reference into the state is held across the messages.
void cell_setup(Environment& env, GuestAddr cell, uint32_t style, GuestAddr identifier) {
  GuestAddr content = tv_new_view(env, "UITableViewCellContentView", tv_bounds(env, cell));
  // 18 is flexible width (2) plus flexible height (16): the content view follows the cell's size
  // until layoutSubviews gives it an exact frame.
  tv_send(env, content, "setAutoresizingMask:", {18});
  ui_view_add_subview(env, cell, content);
  std::optional<std::string> id;
  if (identifier) id = ns_string_to_utf8(env, identifier);
  UiTableViewCellState& s = ui_ext_table_view_cell(env, cell);
  s.style = style;
  s.reuse_identifier = std::move(id);
  objc_release(env, s.content_view);
  // The state keeps the reference from alloc, apart from whatever the view hierarchy holds;
  // dealloc gives it back.
  s.content_view = content;
  // Style 1 draws the blue selection; 0 would draw none and 2 a grey one.
  s.selection_style = 1;
  tv_default_background(env, cell, {1, 1, 1, 1});
}

// Goes on with the object the superclass initializer returned, which need not be self, and passes
// a nil result on without touching any state.
GuestAddr init_with(Environment& env, GuestAddr self, const CGRect& frame, uint32_t style, GuestAddr identifier) {
  GuestAddr cell = ui_view_super_send(env, self, "initWithFrame:", ui_rect_words(frame));
  if (cell) cell_setup(env, cell, style, identifier);
  return cell;
}
// The caller gives no frame, so the cell starts at 320 by 44 points.
GuestAddr UITableViewCell_initWithStyle(Environment& env, GuestAddr self, GuestAddr, uint32_t style, GuestAddr id) {
  return init_with(env, self, {{0, 0}, {320, 44}}, style, id);
}
GuestAddr UITableViewCell_initWithFrameReuseIdentifier(Environment& env, GuestAddr self, GuestAddr, CGRect frame,
                                                       GuestAddr id) {
  return init_with(env, self, frame, 0, id);
}
// Without an identifier reuseIdentifier answers nil, and a table has no pool to file the cell
// under when it scrolls away.
GuestAddr UITableViewCell_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  return init_with(env, self, frame, 0, 0);
}

// Returns the main or the detail label, making it on first use. Style 0 makes no detail label and
// answers nil. The result belongs to the cell, so callers must not release it.
GuestAddr cell_label(Environment& env, GuestAddr cell, bool detail) {
  {
    const UiTableViewCellState& s = ui_ext_table_view_cell(env, cell);
    // An existing label is returned before the style is looked at, so a detail label that came
    // from an archive is found even in a style 0 cell.
    if (GuestAddr have = detail ? s.detail_text_label : s.text_label) return have;
    if (detail && s.style == 0) return 0;
  }
  uint32_t style = ui_ext_table_view_cell(env, cell).style;
  // A provisional frame; layoutSubviews replaces it with one that fits the style, the image and
  // the accessory.
  GuestAddr label = tv_new_view(env, "UILabel", {{10, 0}, {280, 44}});
  tv_send(env, label, "setBackgroundColor:", {tv_named_color(env, "clearColor")});
  GuestAddr font;
  if (!detail)
    font = tv_font(env, style == 2 ? 12 : style == 3 ? 18 : 20, true);
  else
    font = style == 3 ? tv_font(env, 14, false) : style == 2 ? tv_font(env, 15, true) : tv_font(env, 17, false);
  tv_send(env, label, "setFont:", {font});
  GuestAddr color;
  // The blue-grey text marks the value in style 1, which is the detail label, and the caption in
  // style 2, which is the main label.
  bool blue = (style == 1 && detail) || (style == 2 && !detail);
  if (blue)
    color = tv_rgb(env, 0.22f, 0.33f, 0.53f);
  else if (style == 3 && detail)
    color = tv_named_color(env, "grayColor");
  else
    color = tv_named_color(env, "blackColor");
  tv_send(env, label, "setTextColor:", {color});
  tv_send(env, label, "setHighlightedTextColor:", {tv_named_color(env, "whiteColor")});
  if (GuestAddr content = ui_ext_table_view_cell(env, cell).content_view) ui_view_add_subview(env, content, label);
  // Fetched anew because the messages since the first look may have changed the state, even filled
  // this very slot.
  UiTableViewCellState& s = ui_ext_table_view_cell(env, cell);
  GuestAddr& slot = detail ? s.detail_text_label : s.text_label;
  if (GuestAddr made = slot) {  // made meanwhile by the messages above: keep the first
    objc_release(env, label);
    return made;
  }
  // The slot takes over the reference from alloc, so no retain is needed here and dealloc does the
  // release.
  slot = label;
  tv_mark_for_layout(env, cell);
  return label;
}
GuestAddr UITableViewCell_textLabel(Environment& env, GuestAddr self, GuestAddr) { return cell_label(env, self, false); }
GuestAddr UITableViewCell_detailTextLabel(Environment& env, GuestAddr self, GuestAddr) {
  return cell_label(env, self, true);
}
// Made on first use like the labels, but with an empty frame: layoutSubviews gives it a size once
// it has an image. The slot is checked a second time after the messages, and a view already stored
// there is kept.
GuestAddr UITableViewCell_imageView(Environment& env, GuestAddr self, GuestAddr) {
  if (GuestAddr have = ui_ext_table_view_cell(env, self).image_view) return have;
  GuestAddr iv = tv_new_view(env, "UIImageView", {});
  if (GuestAddr content = ui_ext_table_view_cell(env, self).content_view) ui_view_add_subview(env, content, iv);
  UiTableViewCellState& s = ui_ext_table_view_cell(env, self);
  if (s.image_view) {
    objc_release(env, iv);
    return ui_ext_table_view_cell(env, self).image_view;
  }
  s.image_view = iv;
  return iv;
}
// The cell stores the identifier as host text, so a string is built from it on each call. The
// local copy keeps the text independent of the cell's state while that happens.
GuestAddr UITableViewCell_reuseIdentifier(Environment& env, GuestAddr self, GuestAddr) {
  std::optional<std::string> id = ui_ext_table_view_cell(env, self).reuse_identifier;
  return id ? objc_autorelease(env, ns_string_from_utf8(env, *id)) : 0;
}

template <GuestAddr UiTableViewCellState::*F>
GuestAddr get_object(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_table_view_cell(env, self).*F;
}
template <uint32_t UiTableViewCellState::*F>
uint32_t get_word(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_table_view_cell(env, self).*F;
}
// Field setter for the accessory type and the selection style. An unchanged value returns before
// anything is marked, so an app that sets the same accessory for each row shown causes no extra
// drawing or layout. The peek may find no record yet; the value is then written in any case.
template <uint32_t UiTableViewCellState::*F>
void set_word_marking(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  if (const UiTableViewCellState* now = objc_record_peek<UiTableViewCellState>(env, self); now && now->*F == v) return;
  ui_ext_table_view_cell(env, self).*F = v;
  mark_both(env, self);
}
// Replaces an owned view: the new one retained, the old one taken out of its superview and
// released; the same view again keeps its count.
template <GuestAddr UiTableViewCellState::*F>
void set_owned_view(Environment& env, GuestAddr self, GuestAddr, GuestAddr v) {
  // The retain comes before the release: if the same view is set again and the cell holds its last
  // reference, the opposite order would destroy it.
  objc_retain(env, v);
  // The exchange stores the new view before the old one is taken out and released, so code run by
  // the removal already sees the new value. The new view is not added as a subview here; for the
  // accessory view, layoutSubviews does that.
  tv_release_replaced_view(env, std::exchange(ui_ext_table_view_cell(env, self).*F, v), v);
  tv_mark_for_layout(env, self);
}

bool UITableViewCell_isSelected(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_table_view_cell(env, self).selected; }
// A guest BOOL occupies the low byte of its argument word, so the upper bits are masked off: 0x100
// counts as NO.
void UITableViewCell_setSelected(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  ui_table_view_cell_set_selected(env, self, (v & 0xFF) != 0);
}
// The animated argument is ignored; the new look is in place with the next drawing.
void UITableViewCell_setSelectedAnimated(Environment& env, GuestAddr self, GuestAddr, uint32_t v, uint32_t) {
  ui_table_view_cell_set_selected(env, self, (v & 0xFF) != 0);
}
bool UITableViewCell_isHighlighted(Environment& env, GuestAddr self, GuestAddr) { return ui_ext_table_view_cell(env, self).highlighted; }
// Changes the drawn background only and, unlike selection, tells the labels nothing. A value equal
// to the current one asks for no redraw.
void UITableViewCell_setHighlighted(Environment& env, GuestAddr self, GuestAddr, uint32_t v) {
  if (const UiTableViewCellState* now = objc_record_peek<UiTableViewCellState>(env, self);
      now && now->highlighted == ((v & 0xFF) != 0))
    return;
  ui_ext_table_view_cell(env, self).highlighted = (v & 0xFF) != 0;
  ui_mark_for_display(env, self);
}
void UITableViewCell_setHighlightedAnimated(Environment& env, GuestAddr self, GuestAddr sel, uint32_t v, uint32_t) {
  UITableViewCell_setHighlighted(env, self, sel, v);
}
void UITableViewCell_prepareForReuse(Environment& env, GuestAddr self, GuestAddr) {
  UiTableViewCellState& s = ui_ext_table_view_cell(env, self);
  s.selected = false;
  s.highlighted = false;
}

// The forwarding properties: sent to the cell's own textLabel or imageView, so an app's
// override of those is used.
constexpr char kTextLabel[] = "textLabel", kImageView[] = "imageView";
// The selector names are named arrays because a string literal cannot be a template argument;
// forward_get and forward_set below take the addresses of these arrays.
constexpr char kText[] = "text", kSetText[] = "setText:", kFont[] = "font", kSetFont[] = "setFont:";
constexpr char kTextColor[] = "textColor", kSetTextColor[] = "setTextColor:";
constexpr char kHlColor[] = "highlightedTextColor", kSetHlColor[] = "setHighlightedTextColor:";
constexpr char kAlign[] = "textAlignment", kSetAlign[] = "setTextAlignment:";
constexpr char kBreak[] = "lineBreakMode", kSetBreak[] = "setLineBreakMode:";
constexpr char kImage[] = "image", kSetImage[] = "setImage:";
constexpr char kHlImage[] = "highlightedImage", kSetHlImage[] = "setHighlightedImage:";

// Asks the cell for its label or image view by message, then asks that view. With the cell's own
// accessors this makes the view if need be, so even reading text creates a text label. A nil view
// answers 0.
template <const char* Via, const char* Sel>
uint32_t forward_get(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr v = tv_send(env, self, Via);
  return v ? tv_send(env, v, Sel) : 0;
}
// The value is handed on as a raw word, whether it is an object or an enum; retaining or copying
// it is up to the label or image view.
template <const char* Via, const char* Sel>
void forward_set(Environment& env, GuestAddr self, GuestAddr, uint32_t value) {
  if (GuestAddr v = tv_send(env, self, Via)) tv_send(env, v, Sel, {value});
}

void set_frame(Environment& env, GuestAddr view, float x, float y, float w, float h) {
  ui_view_set_frame(env, view, CGRect{{x, y}, {w, h}});
}

// Works inward from the right edge: the accessory reserves A, the content view gets the rest, an
// image moves the text start X, and the labels share the width T. The labels and the image view
// are placed in content view coordinates, the accessory view in cell coordinates. No label is made
// here; missing ones are skipped.
void UITableViewCell_layoutSubviews(Environment& env, GuestAddr self, GuestAddr) {
  CGRect b = tv_bounds(env, self);
  float W = b.size.width, H = b.size.height;
  // In a grouped table the content and the accessory lie inside the group, 10 points in from
  // each side of the cell.
  const float inset = ui_ext_table_view_cell(env, self).group_position ? kGroupInset : 0;
  // A is the width kept free at the right. An accessory view takes precedence over the accessory
  // type: a view 40 by 20 in a plain 320 by 44 cell goes to (270, 12) and reserves 50, while a
  // drawn glyph reserves a fixed 30.
  float A = 0;
  if (GuestAddr acc = ui_ext_table_view_cell(env, self).accessory_view) {
    CGSize sz = ui_view_frame(env, acc).size;
    set_frame(env, acc, W - inset - sz.width - 10, (H - sz.height) * 0.5f, sz.width, sz.height);
    // Added once: adding it again would mark the cell for layout, laying it out at every frame.
    if (ui_view_superview(env, acc) != self) ui_view_add_subview(env, self, acc);
    A = sz.width + 10;
  } else if (ui_ext_table_view_cell(env, self).accessory_type != 0) {
    A = 30;
  }
  // The width is held at 0 or more, as a narrow cell with a wide accessory would otherwise give a
  // negative one.
  if (GuestAddr content = ui_ext_table_view_cell(env, self).content_view)
    set_frame(env, content, inset, 0, std::max(W - 2 * inset - A, 0.0f), H);
  // The content view already starts at the inset, so from here on W is measured inside it: 320
  // becomes 300 in a grouped table.
  W -= 2 * inset;
  float X = 10;
  if (GuestAddr iv = ui_ext_table_view_cell(env, self).image_view) {
    // Without an image the image view's frame is left alone and the text starts at 10.
    if (GuestAddr image = tv_send(env, iv, "image")) {
      float iw = 0, ih = 0;
      if (std::optional<UiDrawnImage> im = ui_drawn_image(env, image)) {
        // Converts pixels to points: 200 pixels at scale 2 are 100 points. The lower limit keeps a
        // zero scale from dividing by zero.
        float scale = std::max(im->scale, 0.01f);
        iw = im->pixel_width / scale;
        ih = im->pixel_height / scale;
      }
      // The image is shrunk to the cell's height but not enlarged, and keeps its proportions. One
      // of 100 by 88 points in a 44 point row becomes 50 by 44, so the text starts at X = 70: 10
      // before the image and 10 after it.
      float h = std::isnan(H) ? ih : std::min(ih, H);
      float w = ih > 0 ? iw * h / ih : 0;
      set_frame(env, iv, 10, (H - h) * 0.5f, w, h);
      X = w + 20;
    }
  }
  // The text ends 10 points before the accessory area. A plain 320 point cell with a drawn glyph
  // and no image has T = 320 - 30 - 10 - 10 = 270.
  float T = std::max(W - A - X - 10, 0.0f);
  // A copy rather than a reference, since the frame changes and messages below may lead to changes
  // in the cell's state.
  const UiTableViewCellState s = ui_ext_table_view_cell(env, self);
  GuestAddr text = s.text_label, detail = s.detail_text_label;
  switch (s.style) {
    case 1:
      // Both labels get 60% of T and overlap in the middle fifth, which lets either text run past
      // the centre. With X = 10 and T = 270 the main label covers 10 to 172 and the detail label
      // 118 to 280.
      if (text) set_frame(env, text, X, 0, 0.6f * T, H);
      if (detail) {
        set_frame(env, detail, X + 0.4f * T, 0, 0.6f * T, H);
        // 2 is right alignment. It is sent again at every layout, so it replaces an alignment that
        // was set on this label in between.
        tv_send(env, detail, "setTextAlignment:", {2});
      }
      break;
    case 2:
      // A right-aligned caption column of 70 points, a gap of 10, then the detail label in what is
      // left: with T = 300 it starts at X + 80 and is 220 wide.
      if (text) {
        set_frame(env, text, X, 0, 70, H);
        tv_send(env, text, "setTextAlignment:", {2});
      }
      if (detail) set_frame(env, detail, X + 80, 0, std::max(T - 80, 0.0f), H);
      break;
    case 3:
      // Two lines, sized as shares of the height: in a 44 point row the main label covers 2 to
      // 26.2 and the detail label 24.2 to about 42.7.
      if (text) set_frame(env, text, X, 2, T, 0.55f * H);
      if (detail) set_frame(env, detail, X, 0.55f * H, T, 0.42f * H);
      break;
    default:
      // Other styles give the main label the full width; a detail label that exists all the same
      // keeps the frame it has.
      if (text) set_frame(env, text, X, 0, T, H);
      break;
  }
}

// Linear blend from a (t = 0) to b (t = 1); the result is opaque whatever alpha the inputs have.
CgColorValue mix(const CgColorValue& a, const CgColorValue& b, float t) {
  return {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b), 1};
}

// The outline of a grouped cell's part of its group, clockwise from the top left: the rectangle
// with its top corners rounded when the cell is its section's first row and its bottom corners
// when it is the last.
std::vector<CGPoint> group_outline(const CGRect& r, bool first, bool last) {
  // The radius shrinks when the cell is too small for it. A cell with rounded corners at both ends
  // has to fit two radii into its height, so a single row 16 points high gets 8 instead of 10.
  const float radius = std::min({kGroupCornerRadius, r.size.width / 2, r.size.height / (first && last ? 2 : 1)});
  const float x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
  std::vector<CGPoint> out;
  // Adds one corner: the plain point (px, py) when it is square or no radius is left, else nine
  // points on a quarter circle around (cx, cy), 11.25 degrees apart, starting at the angle from.
  auto corner = [&](bool round, float cx, float cy, float px, float py, float from) {
    if (!round || !(radius > 0)) {
      out.push_back({px, py});
      return;
    }
    constexpr int kSteps = 8;
    for (int k = 0; k <= kSteps; ++k) {
      const double a = (from + 90.0 * k / kSteps) * 3.14159265358979323846 / 180.0;
      out.push_back({float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a))});
    }
  };
  // Angles in the flipped user space: 180 is left, 270 up.
  corner(first, x0 + radius, y0 + radius, x0, y0, 180);
  // The four calls must stay in this order, each arc beginning on the side where the previous
  // corner ended; otherwise the outline would cross itself.
  corner(first, x1 - radius, y0 + radius, x1, y0, 270);
  corner(last, x1 - radius, y1 - radius, x1, y1, 0);
  corner(last, x0 + radius, y1 - radius, x0, y1, 90);
  return out;
}

// A grouped cell: its part of the white group, inset from the cell's sides, with rounded corners
// at the section's ends, a one-pixel grey border around the group and a line of the same grey
// between its rows (the lines only where the table draws separators).
void draw_group_part(Environment& env, GuestAddr ctx, const UiTableViewCellState& s, const CGRect& b, bool lit) {
  // A section's only row has both flags and gets four round corners; a row in the middle has
  // neither and stays a plain rectangle.
  const bool first = s.group_position & kUiCellFirstInGroup, last = s.group_position & kUiCellLastInGroup;
  // One device pixel in points: 0.5 at scale 2. Scales below 1 count as 1.
  const float px = 1.0f / std::max(ui_screen_geometry(env).scale, 1.0f);
  const CGRect part{{b.origin.x + kGroupInset, b.origin.y}, {std::max(b.size.width - 2 * kGroupInset, 0.0f), b.size.height}};
  const CgColorValue line{0.67f, 0.67f, 0.67f, 1};
  // A lit cell is filled with one flat colour, grey for selection style 2 and blue otherwise; an
  // unlit one uses the group fill held in its state.
  const CgColorValue fill = lit ? (s.selection_style == 2 ? CgColorValue{0.65f, 0.65f, 0.65f, 1} : CgColorValue{0.02f, 0.46f, 0.93f, 1})
                                : CgColorValue{s.group_fill[0], s.group_fill[1], s.group_fill[2], s.group_fill[3]};
  CGRect inner = part;
  if (s.table_draws_separators) {
    // The border is not stroked: the whole part is filled with grey and the smaller inner shape is
    // painted over it, leaving the line visible. A first row of 320 by 44 at scale 2 has a part
    // 300 wide from x = 10 and an inner shape 299 by 43 from (10.5, 0.5).
    cg_fill_polygon_rgba(env, ctx, group_outline(part, first, last), line);
    inner.origin.x += px;
    inner.size.width = std::max(inner.size.width - 2 * px, 0.0f);
    // Just the first row gives up a pixel at its top. The others rely on the bottom line of the
    // row above, so neighbouring rows are parted by one line and not two.
    if (first) inner.origin.y += px, inner.size.height -= px;
    // A row above another ends with the line between them; the last row with the border.
    inner.size.height = std::max(inner.size.height - px, 0.0f);
  }
  cg_fill_polygon_rgba(env, ctx, group_outline(inner, first, last), fill);
}

// Paints the whole cell whichever rectangle is asked for, from back to front: selection or group
// background, accessory glyph, separator. Outside a drawing pass there is no current context and
// nothing happens.
void UITableViewCell_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  const UiTableViewCellState s = ui_ext_table_view_cell(env, self);
  CGRect b = tv_bounds(env, self);
  float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  bool styled = s.selection_style != 0;
  if (s.group_position) {
    draw_group_part(env, ctx, s, b, styled && (s.selected || s.highlighted));
    // The accessory glyph below lies inside the group.
    w -= kGroupInset;
  } else if (styled && (s.selected || s.highlighted)) {
    CgColorValue top{0.02f, 0.55f, 0.96f, 1}, bottom{0.01f, 0.37f, 0.9f, 1};
    if (s.selection_style == 2) top = {0.75f, 0.75f, 0.75f, 1}, bottom = {0.55f, 0.55f, 0.55f, 1};
    // The gradient is made of 12 flat bands. Each is half a point taller than its share, so that
    // rounding leaves no gap, and the next band covers the excess. Dividing by 11 makes the first
    // band exactly the top colour and the last exactly the bottom one.
    for (int k = 0; k < 12; ++k)
      cg_fill_rect_rgba(env, ctx, CGRect{{x, y + k * h / 12}, {w, h / 12 + 0.5f}}, mix(top, bottom, k / 11.0f));
  }
  const char* glyph = nullptr;
  CgColorValue color{};
  CgColorValue white{1, 1, 1, 1};
  // Glyphs 1 and 3 turn white on a cell that is selected and shows its selection; being
  // highlighted alone does not change them. Glyph 2 stays blue throughout.
  switch (s.accessory_type) {
    case 1:
      glyph = ">";
      color = s.selected && styled ? white : CgColorValue{0.5f, 0.5f, 0.5f, 1};
      break;
    case 2:
      glyph = "\u24D8";
      color = {0.15f, 0.45f, 0.95f, 1};
      break;
    case 3:
      glyph = "\u2713";
      color = s.selected && styled ? white : CgColorValue{0.2f, 0.3f, 0.55f, 1};
      break;
    default: break;
  }
  if (glyph) {
    cg_set_fill_rgba(env, ctx, color);
    GuestAddr font = tv_font(env, 18, true);
    // The 20 point box fits into the 30 points that layoutSubviews reserves: in a plain 320 point
    // cell the content ends at 290 and the glyph lies between 292 and 312. In a grouped cell w is
    // already 10 less, giving 282 to 302.
    ui_text_draw_in_rect(env, ctx, glyph, font, CGRect{{w - 28, y}, {20, h}}, 1, 1, true);
  }
  // Plain cells draw a one point line along their bottom edge; grouped cells have had their lines
  // from draw_group_part.
  if (ui_ext_table_view_cell(env, self).table_draws_separators && !s.group_position)
    cg_fill_rect_rgba(env, ctx, CGRect{{x, y + h - 1}, {w, 1}}, {0.88f, 0.88f, 0.88f, 1});
}

// Everything is decoded into locals first, as decoding may create objects and run their code; the
// cell's state is then fetched and filled in one go.
GuestAddr UITableViewCell_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  ui_nib_decode_view_properties(env, self, coder);
  // Returns an owned reference, since the state will keep it; a key missing from the archive gives
  // nil.
  auto object = [&](const char* key) -> GuestAddr {
    std::optional<ArchiveValue> v = ns_coder_lookup_key(env, coder, key);
    return v ? objc_retain(env, ns_coder_decode_object_value(env, coder, *v)) : 0;
  };
  GuestAddr content = object("UIContentView");
  std::optional<std::string> id;
  if (std::optional<ArchiveValue> v = ns_coder_lookup_key(env, coder, "UIReuseIdentifier")) {
    if (GuestAddr str = ns_coder_decode_object_value(env, coder, *v)) id = ns_string_to_utf8(env, str);
  }
  uint32_t accessory = tv_archive_int(ns_coder_lookup_key(env, coder, "UIAccessoryType"));
  std::optional<ArchiveValue> sel = ns_coder_lookup_key(env, coder, "UISelectionStyle");
  // A missing key means the default style 1, whereas an archived 0 is kept and means no selection
  // drawing. tv_archive_int alone could not tell the two apart.
  uint32_t selection = sel ? tv_archive_int(sel) : 1;
  uint32_t style = tv_archive_int(ns_coder_lookup_key(env, coder, "UITableViewCellStyle"));
  GuestAddr text = object("UITextLabel");
  GuestAddr detail = object("UIDetailTextLabel");
  GuestAddr image = object("UIImageView");
  UiTableViewCellState& s = ui_ext_table_view_cell(env, self);
  // The old views are released after all the fields hold their new values. As the new ones were
  // retained on decoding, a view found on both sides survives.
  GuestAddr old[] = {s.content_view, s.text_label, s.detail_text_label, s.image_view};
  s.content_view = content;
  s.reuse_identifier = std::move(id);
  s.accessory_type = accessory;
  s.selection_style = selection;
  s.style = style;
  s.text_label = text;
  s.detail_text_label = detail;
  s.image_view = image;
  for (GuestAddr o : old) objc_release(env, o);
  return self;
}

// The state is taken out by value before the releases, so the loop works on a local copy even if a
// release runs other code. The superclass dealloc comes last because the object must not be used
// after it.
void UITableViewCell_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (std::optional<UiTableViewCellState> s = ui_ext_take_table_view_cell(env, self)) {
    for (GuestAddr o : {s->content_view, s->text_label, s->detail_text_label, s->image_view, s->accessory_view,
                        s->background_view, s->selected_background_view})
      objc_release(env, o);
  }
  ui_table_view_cell_drop_extras(env, self);
  ui_view_super_send(env, self, "dealloc");
}

// Stores the word as it is, without a retain: the cell does not keep its target alive.
template <GuestAddr UiCellAccessoryActionState::*Field>
void set_action_word(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  ui_ext_cell_accessory_action(env, self).*Field = value;
}
// Reads through a peek, so asking a cell on which nothing was set answers 0 instead of needing a
// record.
template <GuestAddr UiCellAccessoryActionState::*Field>
GuestAddr get_action_word(Environment& env, GuestAddr self, GuestAddr) {
  const UiCellAccessoryActionState* r = objc_record_peek<UiCellAccessoryActionState>(env, self);
  return r ? r->*Field : 0;
}
void UITableViewCell_setHidesAccessoryWhenEditing(Environment& env, GuestAddr self, GuestAddr, uint32_t on) {
  ui_ext_cell_accessory_action(env, self).hides_accessory_when_editing = (on & 0xFF) != 0;
}
bool UITableViewCell_hidesAccessoryWhenEditing(Environment& env, GuestAddr self, GuestAddr) {
  const UiCellAccessoryActionState* r = objc_record_peek<UiCellAccessoryActionState>(env, self);
  // A cell without such a record answers YES, the default UIKit documents for this property.
  return r ? r->hides_accessory_when_editing : true;
}

// Maps each selector to its host function. The functions marked leaf send no Objective-C message
// in their own bodies; those that make views, forward to them or release them are left unmarked.
// Keep to this when a function changes.
constexpr HostMethod kCellMethods[] = {
    {"initWithStyle:reuseIdentifier:", host_fn<&UITableViewCell_initWithStyle>},
    {"initWithFrame:reuseIdentifier:", host_fn<&UITableViewCell_initWithFrameReuseIdentifier>},
    {"initWithFrame:", host_fn<&UITableViewCell_initWithFrame>},
    {"initWithCoder:", host_fn<&UITableViewCell_initWithCoder>},
    {"textLabel", host_fn<&UITableViewCell_textLabel>},
    {"detailTextLabel", host_fn<&UITableViewCell_detailTextLabel>},
    {"imageView", host_fn<&UITableViewCell_imageView>},
    {"contentView", host_fn<&get_object<&UiTableViewCellState::content_view>>, HostCallKind::leaf},
    {"reuseIdentifier", host_fn<&UITableViewCell_reuseIdentifier>},
    {"accessoryType", host_fn<&get_word<&UiTableViewCellState::accessory_type>>, HostCallKind::leaf},
    {"setAccessoryType:", host_fn<&set_word_marking<&UiTableViewCellState::accessory_type>>, HostCallKind::leaf},
    {"accessoryView", host_fn<&get_object<&UiTableViewCellState::accessory_view>>, HostCallKind::leaf},
    {"setAccessoryView:", host_fn<&set_owned_view<&UiTableViewCellState::accessory_view>>},
    {"selectionStyle", host_fn<&get_word<&UiTableViewCellState::selection_style>>, HostCallKind::leaf},
    {"setSelectionStyle:", host_fn<&set_word_marking<&UiTableViewCellState::selection_style>>, HostCallKind::leaf},
    {"backgroundView", host_fn<&get_object<&UiTableViewCellState::background_view>>, HostCallKind::leaf},
    {"setBackgroundView:", host_fn<&set_owned_view<&UiTableViewCellState::background_view>>},
    {"selectedBackgroundView", host_fn<&get_object<&UiTableViewCellState::selected_background_view>>,
     HostCallKind::leaf},
    {"setSelectedBackgroundView:", host_fn<&set_owned_view<&UiTableViewCellState::selected_background_view>>},
    {"isSelected", host_fn<&UITableViewCell_isSelected>, HostCallKind::leaf},
    {"setSelected:", host_fn<&UITableViewCell_setSelected>},
    {"setSelected:animated:", host_fn<&UITableViewCell_setSelectedAnimated>},
    {"isHighlighted", host_fn<&UITableViewCell_isHighlighted>, HostCallKind::leaf},
    {"setHighlighted:", host_fn<&UITableViewCell_setHighlighted>, HostCallKind::leaf},
    {"setHighlighted:animated:", host_fn<&UITableViewCell_setHighlightedAnimated>, HostCallKind::leaf},
    {"prepareForReuse", host_fn<&UITableViewCell_prepareForReuse>, HostCallKind::leaf},
    {"text", host_fn<&forward_get<kTextLabel, kText>>},
    {"setText:", host_fn<&forward_set<kTextLabel, kSetText>>},
    {"font", host_fn<&forward_get<kTextLabel, kFont>>},
    {"setFont:", host_fn<&forward_set<kTextLabel, kSetFont>>},
    {"textColor", host_fn<&forward_get<kTextLabel, kTextColor>>},
    {"setTextColor:", host_fn<&forward_set<kTextLabel, kSetTextColor>>},
    {"selectedTextColor", host_fn<&forward_get<kTextLabel, kHlColor>>},
    {"setSelectedTextColor:", host_fn<&forward_set<kTextLabel, kSetHlColor>>},
    {"textAlignment", host_fn<&forward_get<kTextLabel, kAlign>>},
    {"setTextAlignment:", host_fn<&forward_set<kTextLabel, kSetAlign>>},
    {"lineBreakMode", host_fn<&forward_get<kTextLabel, kBreak>>},
    {"setLineBreakMode:", host_fn<&forward_set<kTextLabel, kSetBreak>>},
    {"image", host_fn<&forward_get<kImageView, kImage>>},
    {"setImage:", host_fn<&forward_set<kImageView, kSetImage>>},
    {"selectedImage", host_fn<&forward_get<kImageView, kHlImage>>},
    {"setSelectedImage:", host_fn<&forward_set<kImageView, kSetHlImage>>},
    {"layoutSubviews", host_fn<&UITableViewCell_layoutSubviews>},
    {"drawRect:", host_fn<&UITableViewCell_drawRect>},
    {"dealloc", host_fn<&UITableViewCell_dealloc>},
    {"setAccessoryAction:", host_fn<&set_action_word<&UiCellAccessoryActionState::accessory_action>>,
     HostCallKind::leaf},
    {"accessoryAction", host_fn<&get_action_word<&UiCellAccessoryActionState::accessory_action>>, HostCallKind::leaf},
    {"setEditAction:", host_fn<&set_action_word<&UiCellAccessoryActionState::edit_action>>, HostCallKind::leaf},
    {"editAction", host_fn<&get_action_word<&UiCellAccessoryActionState::edit_action>>, HostCallKind::leaf},
    {"setTarget:", host_fn<&set_action_word<&UiCellAccessoryActionState::target>>, HostCallKind::leaf},
    {"target", host_fn<&get_action_word<&UiCellAccessoryActionState::target>>, HostCallKind::leaf},
    {"setHidesAccessoryWhenEditing:", host_fn<&UITableViewCell_setHidesAccessoryWhenEditing>, HostCallKind::leaf},
    {"hidesAccessoryWhenEditing", host_fn<&UITableViewCell_hidesAccessoryWhenEditing>, HostCallKind::leaf},
};
// The content view class adds no methods of its own and behaves as a UIView, but it must be
// registered under this name, as cell_setup creates it by name.
constexpr HostClassDescriptor kTableviewCellClasses[] = {
    {"UITableViewCell", {}, kCellMethods, "UIView"},
    {"UITableViewCellContentView", {}, {}, "UIView"},
};

}  // namespace

// The new value is stored before the labels are told, so if their code selects the cell the same
// way again, the call ends at the comparison. The main label is read beforehand and the detail
// label fetched afterwards, so the state reference is not used once a message has been sent.
void ui_table_view_cell_set_selected(Environment& env, GuestAddr cell, bool selected) {
  UiTableViewCellState& s = ui_ext_table_view_cell(env, cell);
  if (s.selected == selected) return;
  s.selected = selected;
  GuestAddr text = s.text_label;
  ui_mark_for_display(env, cell);
  if (text) tv_send(env, text, "setHighlighted:", {selected ? 1u : 0u});
  if (GuestAddr detail = ui_ext_table_view_cell(env, cell).detail_text_label) tv_send(env, detail, "setHighlighted:", {selected ? 1u : 0u});
}

std::span<const HostClassDescriptor> uikit_table_view_cell_classes() { return kTableviewCellClasses; }

}  // namespace vh
