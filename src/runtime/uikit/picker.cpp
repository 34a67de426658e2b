// UIPickerView: wheels of 44-point rows drawn from the delegate's titles or placed from its row
// views, moved by vertical drags and taps, reporting the rows selected. Only the rows within
// sight (and one on each side) are ever asked for.
#include "runtime/uikit/picker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/coder.h"
#include "runtime/foundation/string.h"
#include "runtime/cg/paint.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/control.h"
#include "runtime/uikit/drawn_control.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/records/content_views.h"
#include "runtime/uikit/scrollview.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/switch.h"
#include "runtime/uikit/text.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_anim.h"

namespace vh {

namespace {

// Draws and drives a wheel picker whose contents come from guest objects: the data source gives
// the counts, the delegate the widths, titles or row views. A wheel's position is its selected row
// plus its drag in rows, and both drawing and row-view placement work from that. Touches change
// the drag, then select_row settles it, redraws and tells the delegate. Questions to the guest can
// run code that alters this picker, so its state is fetched again after them and indexes are
// checked anew. The picker owns the row views it has placed, but neither its data source nor its
// delegate.
constexpr float kRow = 44.0f;
constexpr float kMargin = 9.0f;
constexpr float kGap = 4.0f;
constexpr float kHeight = 216.0f;
constexpr float kTapSlop = 6.0f;
constexpr int64_t kMaxComponents = 256;

using Phase = UiPickerTouchPhase;

CGRect bounds_of(Environment& env, GuestAddr view) {
  const UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view);
  return s ? s->bounds : CGRect{};
}

// The receiver's implementation of the selector, found without forwarding; none for nil.
std::optional<GuestAddr> implementation(Environment& env, GuestAddr receiver, GuestAddr sel) {
  // The nil test has to come first, because the next line reads the first word of the object, its
  // class pointer, from guest memory.
  if (!receiver) return std::nullopt;
  return objc_cached_method_lookup(objc_runtime(env), env.mem().read_u32(receiver), sel);
}
bool implements(Environment& env, GuestAddr receiver, std::string_view selector) {
  return implementation(env, receiver, objc_intern_selector(env, selector)).has_value();
}
// Sends the message when implemented; none otherwise.
std::optional<uint32_t> ask(Environment& env, GuestAddr receiver, std::string_view selector,
                            std::initializer_list<uint32_t> args) {
  GuestAddr sel = objc_intern_selector(env, selector);
  if (!implementation(env, receiver, sel)) return std::nullopt;
  return objc_send_message(env, receiver, sel, args).first;
}

// The component count, the lists resized to it; a negative answer counts as 0.
int64_t component_count(Environment& env, GuestAddr self) {
  int32_t n = int32_t(ask(env, ui_ext_picker_view(env, self).data_source, "numberOfComponentsInPickerView:", {self}).value_or(0));
  if (n > kMaxComponents)
    env_guest_crash(env, "UIPickerView: the data source answered " + std::to_string(n) +
                             " components; more than 256 components are not supported");
  size_t count = size_t(std::max(n, 0));
  // Fetched after the question, since the data source may have changed the picker meanwhile. The
  // resize keeps the selections of components that remain and starts new ones at row 0 without a
  // drag; callers rely on it before they index the lists.
  UiPickerViewState& r = ui_ext_picker_view(env, self);
  r.selected_rows.resize(count, 0);
  r.drag_offsets.resize(count, 0.0f);
  return int64_t(count);
}
int64_t row_count(Environment& env, GuestAddr self, int64_t component) {
  int32_t n = int32_t(ask(env, ui_ext_picker_view(env, self).data_source, "pickerView:numberOfRowsInComponent:",
                          {self, uint32_t(component)})
                          .value_or(0));
  return std::max(n, 0);
}

// Takes the delegate's positive widths as they are and shares what is left equally among the other
// columns. In a picker 320 wide, 302 lies between the margins: two flexible columns get (302 - 4)
// / 2 = 149 each, and if one asks for 100 the other gets 302 - 4 - 100 = 198.
std::vector<float> column_widths(Environment& env, GuestAddr self, int64_t n) {
  std::vector<float> widths(size_t(n), 0.0f);
  std::vector<bool> fixed(size_t(n), false);
  float available = bounds_of(env, self).size.width - 2 * kMargin, fixed_sum = 0;
  GuestAddr sel = objc_intern_selector(env, "pickerView:widthForComponent:");
  for (int64_t c = 0; c < n; c++) {
    GuestAddr delegate = ui_ext_picker_view(env, self).delegate;
    std::optional<GuestAddr> imp = implementation(env, delegate, sel);
    if (!imp) continue;
    // An answer that is not a positive width (0, negative, NaN) leaves the column flexible.
    float width = std::bit_cast<float>(objc_call_imp(env, *imp, {delegate, sel, self, uint32_t(c)}).first);
    if (!(width > 0)) continue;
    widths[size_t(c)] = width;
    fixed[size_t(c)] = true;
    fixed_sum += width;
  }
  int64_t flexible = std::count(fixed.begin(), fixed.end(), false);
  // Also the way out for n = 0, so the division below has a divisor of at least 1.
  if (flexible == 0) return widths;
  float share = (available - kGap * float(n - 1) - fixed_sum) / float(flexible);
  if (!(share > 0)) share = 0;
  for (int64_t c = 0; c < n; c++)
    if (!fixed[size_t(c)]) widths[size_t(c)] = share;
  return widths;
}

// The wheel position of the component: its selected row plus its drag in rows.
double wheel_position(Environment& env, GuestAddr self, int64_t c) {
  const UiPickerViewState& r = ui_ext_picker_view(env, self);
  if (size_t(c) >= r.selected_rows.size()) return 0;
  // Dragging up makes the offset positive and moves towards later rows: row 3 with 22 points of
  // drag is position 3.5.
  return double(r.selected_rows[size_t(c)]) + double(r.drag_offsets[size_t(c)] / kRow);
}
// The rows within sight of a wheel at position k in a picker `height` high; none when k or the
// height is not finite or there are no rows.
struct RowRange {
  // The default is an empty range: a loop from first to last does not run and no row tests as
  // inside it.
  int64_t first = 0, last = -1;
};
RowRange visible_rows(double k, float height, int64_t rows) {
  if (!std::isfinite(k) || !std::isfinite(height) || rows <= 0) return {};
  // 88 is two rows of 44, so this is half the height in rows. At height 216 it is about 2.45;
  // position 5 then gives floor(1.55) = 1 to ceil(8.45) = 9, cut to the last row when there are
  // fewer.
  double half = double(height) / 88.0;
  double lo = std::max(std::floor(k - half - 1), 0.0), hi = std::min(std::ceil(k + half + 1), double(rows - 1));
  if (hi < lo) return {};
  return {int64_t(lo), int64_t(hi)};
}

// Decides between the two modes: with this method the picker holds row views, without it drawRect:
// draws titles.
bool has_row_views(Environment& env, GuestAddr self) {
  return implements(env, ui_ext_picker_view(env, self).delegate, "pickerView:viewForRow:forComponent:reusingView:");
}

void drop_view(Environment& env, GuestAddr view) {
  // The picker's own reference goes last, so the view is alive while it is being removed.
  ui_view_remove_from_superview(env, view);
  objc_release(env, view);
}

// Sizes and centres a row view in its slot and adds it to the picker.
void place_view(Environment& env, GuestAddr self, GuestAddr view, float column_x, float width, float centre_y) {
  UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), view);
  if (!s) return;
  CGRect frame = ui_view_frame(env, view);
  // The view's own width is kept when positive and narrower than the column, otherwise the
  // column's is used. In a column of 149, a view of 100 by 30 keeps its size and one of 0 by 0
  // becomes 149 by 44.
  float w = frame.size.width > 0 && frame.size.width < width ? frame.size.width : width;
  float h = frame.size.height > 0 ? frame.size.height : kRow;
  CGPoint centre{column_x + width / 2, centre_y};
  UiViewAnimatedChange moved{0, {centre.x, centre.y}}, sized{1, {w, h}};
  ui_view_animation_add_property(env, view, moved);
  ui_view_animation_add_property(env, view, sized);
  if ((s = objc_host_object_get_uiview(objc_runtime(env), view))) {
    CGRect b = s->bounds;
    b.size = {w, h};
    ui_view_set_geometry(env, view, b, centre, s->transform);
  }
  ui_view_add_subview(env, self, view);
}

// Brings the row views in line with the wheel positions. For each component it takes the recorded
// views out of the state, sorts them into rows still in sight and rows gone, offers them to the
// delegate for reuse, and stores the placed ones back. While a view sits in one of the local
// lists, that list carries the picker's reference to it, so each path must pass it on, drop it or
// release it.
void place_row_views(Environment& env, GuestAddr self) {
  if (!has_row_views(env, self)) return;
  int64_t n = component_count(env, self);
  {
    UiPickerViewState& r = ui_ext_picker_view(env, self);
    std::vector<GuestAddr> gone;
    for (size_t c = size_t(n); c < r.row_views.size(); c++)
      for (const UiPickerRowView& v : r.row_views[c]) gone.push_back(v.view);
    r.row_views.resize(size_t(n));
    for (GuestAddr v : gone) drop_view(env, v);
  }
  std::vector<float> widths = column_widths(env, self, n);
  CGRect b = bounds_of(env, self);
  float centre = b.origin.y + b.size.height / 2, column_x = b.origin.x + kMargin;
  GuestAddr sel = objc_intern_selector(env, "pickerView:viewForRow:forComponent:reusingView:");
  for (int64_t c = 0; c < n; column_x += widths[size_t(c)] + kGap, c++) {
    double k = wheel_position(env, self, c);
    RowRange range = visible_rows(k, b.size.height, row_count(env, self, c));
    std::vector<UiPickerRowView> kept, aside, placed;
    {
      UiPickerViewState& r = ui_ext_picker_view(env, self);
      // Asking for the row count may have led to a reload with fewer components.
      if (size_t(c) >= r.row_views.size()) break;
      // Emptying the stored list moves ownership to the locals. If the delegate triggers another
      // placement from within this one, that call cannot release the same views a second time.
      for (const UiPickerRowView& v : std::exchange(r.row_views[size_t(c)], {}))
        (v.row >= range.first && v.row <= range.last ? kept : aside).push_back(v);
    }
    for (const UiPickerRowView& v : aside) ui_view_remove_from_superview(env, v.view);
    for (int64_t row = range.first; row <= range.last; row++) {
      GuestAddr reusable = 0;
      // A row is offered its own view first, then a spare. When the wheel goes from 5 to 6 at
      // height 216 in a long list, the range moves from 1-9 to 2-10: rows 2 to 9 are offered their
      // own views and row 10 the one from row 1.
      auto own = std::find_if(kept.begin(), kept.end(), [&](const UiPickerRowView& v) { return v.row == row; });
      if (own != kept.end()) {
        reusable = own->view;
        kept.erase(own);
      } else if (!aside.empty()) {
        reusable = aside.back().view;
        aside.pop_back();
      }
      GuestAddr delegate = ui_ext_picker_view(env, self).delegate;
      GuestAddr answer =
          delegate ? objc_send_message(env, delegate, sel, {self, uint32_t(row), uint32_t(c), reusable}).first : 0;
      if (!answer) {
        if (reusable) drop_view(env, reusable);
        continue;
      }
      if (answer != reusable) {
        // Retained before the offered view is dropped, in case that view holds the last reference
        // to the answer. When the delegate returns the offered view, its existing reference simply
        // moves on to placed.
        objc_retain(env, answer);
        if (reusable) drop_view(env, reusable);
      }
      place_view(env, self, answer, column_x, widths[size_t(c)], centre + float((double(row) - k) * kRow));
      placed.push_back({int32_t(row), answer});
    }
    for (const UiPickerRowView& v : kept) drop_view(env, v.view);
    for (const UiPickerRowView& v : aside) objc_release(env, v.view);
    UiPickerViewState& r = ui_ext_picker_view(env, self);
    // The component may have vanished during the delegate calls; then there is nowhere to keep the
    // views and they are dropped.
    if (size_t(c) < r.row_views.size()) r.row_views[size_t(c)] = std::move(placed);
    else
      for (const UiPickerRowView& v : placed) drop_view(env, v.view);
  }
}

// Selects the row (clamped) in the component, optionally telling the delegate.
void select_row(Environment& env, GuestAddr self, int64_t c, int64_t row, bool notify) {
  int64_t rows = row_count(env, self, c);
  // Out-of-range rows move to the nearest end and an empty component selects 0: of 5 rows, 9
  // becomes 4 and -2 becomes 0.
  row = rows > 0 ? std::clamp<int64_t>(row, 0, rows - 1) : 0;
  UiPickerViewState& r = ui_ext_picker_view(env, self);
  if (size_t(c) >= r.selected_rows.size()) return;
  r.selected_rows[size_t(c)] = int32_t(row);
  r.drag_offsets[size_t(c)] = 0;
  ui_mark_for_display(env, self);
  place_row_views(env, self);
  // Told last, when the new row is stored and placed, so a delegate that asks for the selected row
  // gets this one. Touches pass notify as true; selectRow:inComponent:animated: passes false.
  if (notify) ask(env, ui_ext_picker_view(env, self).delegate, "pickerView:didSelectRow:inComponent:", {self, uint32_t(row), uint32_t(c)});
}

// ---- the methods ----

GuestAddr UIPickerView_initWithFrame(Environment& env, GuestAddr self, GuestAddr, CGRect frame) {
  if (frame.size.height > 0) frame.size.height = kHeight;
  GuestAddr obj = ui_view_super_send(env, self, "initWithFrame:", ui_rect_words(frame));
  if (!obj) return 0;
  ui_ext_picker_view(env, obj);
  // Rows partly past the edges are drawn and placed too, so without clipping they would show
  // outside the picker.
  if (UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), obj)) s->clips_to_bounds = true;
  return obj;
}

GuestAddr UIPickerView_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr obj = ui_view_super_send(env, self, "initWithCoder:", {coder});
  if (!obj) return 0;
  auto object = [&](std::string_view key) {
    std::optional<ArchiveValue> v = ns_coder_lookup_key(env, coder, key);
    return v ? ns_coder_decode_object_value(env, coder, *v) : GuestAddr(0);
  };
  GuestAddr data_source = object("UIDataSource");
  GuestAddr delegate = object("UIDelegate");
  bool shows = ui_switch_on_from_archive(ns_coder_lookup_key(env, coder, "UIShowsSelectionIndicator"));
  // Taken after decoding, which can run guest code. Both objects are stored without a retain,
  // matching the setters and dealloc.
  UiPickerViewState& r = ui_ext_picker_view(env, obj);
  r.data_source = data_source;
  r.delegate = delegate;
  r.shows_selection_indicator = shows;
  if (UiViewState* s = objc_host_object_get_uiview(objc_runtime(env), obj)) s->clips_to_bounds = true;
  return obj;
}

void UIPickerView_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // Taking the state out first leaves this function in charge of the row views. The data source
  // and delegate are not released, as they were not retained.
  if (std::optional<UiPickerViewState> r = ui_ext_take_picker_view(env, self))
    for (const auto& list : r->row_views)
      for (const UiPickerRowView& v : list) objc_release(env, v.view);
  ui_view_super_send(env, self, "dealloc");
}

template <GuestAddr UiPickerViewState::*F>
GuestAddr get_object(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_picker_view(env, self).*F;
}
template <GuestAddr UiPickerViewState::*F>
void set_object(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  // A plain address, not retained: the guest has to keep the object alive or set nil before it
  // goes.
  ui_ext_picker_view(env, self).*F = value;
  ui_mark_for_display(env, self);
}
bool UIPickerView_showsSelectionIndicator(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_picker_view(env, self).shows_selection_indicator;
}
void UIPickerView_setShowsSelectionIndicator(Environment& env, GuestAddr self, GuestAddr, uint32_t on) {
  ui_ext_picker_view(env, self).shows_selection_indicator = on != 0;
}
int32_t UIPickerView_numberOfComponents(Environment& env, GuestAddr self, GuestAddr) {
  int32_t n = int32_t(ask(env, ui_ext_picker_view(env, self).data_source, "numberOfComponentsInPickerView:", {self}).value_or(0));
  return std::max(n, 0);
}
int32_t UIPickerView_numberOfRowsInComponent(Environment& env, GuestAddr self, GuestAddr, int32_t c) {
  return int32_t(row_count(env, self, c));
}
void clamp_selection(Environment& env, GuestAddr self, int64_t c) {
  int64_t rows = row_count(env, self, c);
  UiPickerViewState& r = ui_ext_picker_view(env, self);
  if (size_t(c) >= r.selected_rows.size()) return;
  int32_t& row = r.selected_rows[size_t(c)];
  row = rows > 0 ? int32_t(std::clamp<int64_t>(row, 0, rows - 1)) : 0;
}
void UIPickerView_reloadAllComponents(Environment& env, GuestAddr self, GuestAddr) {
  int64_t n = component_count(env, self);
  for (int64_t c = 0; c < n; c++) clamp_selection(env, self, c);
  ui_mark_for_display(env, self);
  place_row_views(env, self);
}
void UIPickerView_reloadComponent(Environment& env, GuestAddr self, GuestAddr, int32_t c) {
  if (c >= 0 && c < component_count(env, self)) clamp_selection(env, self, c);
  ui_mark_for_display(env, self);
}
void UIPickerView_selectRow(Environment& env, GuestAddr self, GuestAddr, int32_t row, int32_t c, uint32_t) {
  // component_count also sizes the lists, so a row can be selected before the picker is first
  // drawn. The animated flag is ignored and the wheel jumps at once.
  if (c >= 0 && c < component_count(env, self)) select_row(env, self, c, row, false);
}
int32_t UIPickerView_selectedRowInComponent(Environment& env, GuestAddr self, GuestAddr, int32_t c) {
  if (c < 0 || c >= component_count(env, self)) return -1;
  return ui_ext_picker_view(env, self).selected_rows[size_t(c)];
}
CGSize UIPickerView_rowSizeForComponent(Environment& env, GuestAddr self, GuestAddr, int32_t c) {
  int64_t n = component_count(env, self);
  if (c < 0 || c >= n) return {0, kRow};
  return {column_widths(env, self, n)[size_t(c)], kRow};
}
GuestAddr UIPickerView_viewForRow(Environment& env, GuestAddr self, GuestAddr, int32_t row, int32_t c) {
  const UiPickerViewState& r = ui_ext_picker_view(env, self);
  if (c < 0 || size_t(c) >= r.row_views.size()) return 0;
  for (const UiPickerRowView& v : r.row_views[size_t(c)])
    if (v.row == row) return v.view;
  return 0;
}
void UIPickerView_layoutSubviews(Environment& env, GuestAddr self, GuestAddr) { place_row_views(env, self); }

void fill(Environment& env, GuestAddr ctx, CGRect r, float red, float green, float blue, float alpha) {
  cg_fill_rect_rgba(env, ctx, r, {red, green, blue, alpha});
}

void UIPickerView_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  CGRect b = bounds_of(env, self);
  float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height, centre = y + h / 2;
  fill(env, ctx, b, 0.18f, 0.18f, 0.22f, 1);
  int64_t n = component_count(env, self);
  std::vector<float> widths = column_widths(env, self, n);
  bool titles = !has_row_views(env, self);
  GuestAddr font = 0;
  GuestAddr title_sel = objc_intern_selector(env, "pickerView:titleForRow:forComponent:");
  float column_x = x + kMargin;
  for (int64_t c = 0; c < n; column_x += widths[size_t(c)] + kGap, c++) {
    float cw = widths[size_t(c)];
    fill(env, ctx, {{column_x, y + kMargin}, {cw, h - 2 * kMargin}}, 0.97f, 0.97f, 0.97f, 1);
    if (!titles) continue;
    double k = wheel_position(env, self, c);
    RowRange range = visible_rows(k, h, row_count(env, self, c));
    for (int64_t row = range.first; row <= range.last; row++) {
      float top = centre + float((double(row) - k) * kRow) - kRow / 2;
      // Rows wholly outside the panel are skipped before the delegate is asked. At height 216 the
      // panel runs from 9 to 207; with the wheel at 5, the range 1 to 9 shrinks to rows 3 (top -2)
      // to 7 (top 174), since row 8 starts at 218.
      if (top > y + h - kMargin || top + kRow < y + kMargin) continue;
      GuestAddr delegate = ui_ext_picker_view(env, self).delegate;
      std::string title = "?";
      if (implementation(env, delegate, title_sel))
        if (GuestAddr s = objc_send_message(env, delegate, title_sel, {self, uint32_t(row), uint32_t(c)}).first)
          title = ns_string_to_utf8(env, s);
      if (!font)
        font = objc_send_message(env, objc_class_by_name(env, "UIFont"), objc_intern_selector(env, "boldSystemFontOfSize:"),
                                 {std::bit_cast<uint32_t>(20.0f)})
                   .first;
      cg_set_fill_rgba(env, ctx, {0.1f, 0.1f, 0.1f, 1});
      ui_text_draw_in_rect(env, ctx, title, font, {{column_x + 8, top}, {cw - 16, kRow}}, 1, 1, true);
    }
  }
  // The selection band, one row high around the middle, goes on after the titles and is
  // translucent so the selected one shows through. Its two lines lie just inside the top and
  // bottom edges.
  fill(env, ctx, {{x + 4, centre - 22}, {w - 8, 44}}, 0.55f, 0.6f, 0.85f, 0.35f);
  fill(env, ctx, {{x + 4, centre - 22}, {w - 8, 1}}, 0.4f, 0.45f, 0.7f, 1);
  fill(env, ctx, {{x + 4, centre + 21}, {w - 8, 1}}, 0.4f, 0.45f, 0.7f, 1);
}

void UIPickerView_touchesBegan(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr) {
  std::optional<CGPoint> p = ui_touches_location_in_view(env, self, touches);
  if (!p) return;
  int64_t n = component_count(env, self);
  std::vector<float> widths = column_widths(env, self, n);
  float column_x = bounds_of(env, self).origin.x + kMargin;
  for (int64_t c = 0; c < n; column_x += widths[size_t(c)] + kGap, c++) {
    // The gap to the right belongs to the column: at 320 wide with two equal columns, the first
    // takes x from 9 up to 162 and the second up to 315. A touch in the left margin starts
    // nothing.
    if (p->x >= column_x && p->x < column_x + widths[size_t(c)] + kGap) {
      UiPickerViewState& r = ui_ext_picker_view(env, self);
      r.touch_component = uint64_t(c);
      r.touch_start_y = r.touch_current_y = p->y;
      r.touch_phase = Phase::Pending;
      return;
    }
  }
}

void UIPickerView_touchesMoved(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr) {
  if (ui_ext_picker_view(env, self).touch_phase == Phase::None) return;
  std::optional<CGPoint> p = ui_touches_location_in_view(env, self, touches);
  if (!p) return;
  UiPickerViewState& r = ui_ext_picker_view(env, self);
  r.touch_current_y = p->y;
  if (r.touch_phase == Phase::Pending) {
    // A move of exactly 6 points is still a tap. Once dragging, the phase does not fall back, so
    // returning to within 6 points remains a drag.
    if (!(std::fabs(p->y - r.touch_start_y) > kTapSlop)) return;
    r.touch_phase = Phase::Dragging;
  }
  // Measured from the start of the touch, so the offset replaces the earlier one rather than
  // adding up. The index is checked since a reload during the touch can remove the component.
  if (r.touch_component < r.drag_offsets.size()) r.drag_offsets[size_t(r.touch_component)] = r.touch_start_y - p->y;
  ui_mark_for_display(env, self);
  place_row_views(env, self);
}

void UIPickerView_touchesEnded(Environment& env, GuestAddr self, GuestAddr, GuestAddr touches, GuestAddr) {
  UiPickerViewState& r = ui_ext_picker_view(env, self);
  Phase phase = std::exchange(r.touch_phase, Phase::None);
  if (phase == Phase::None) return;
  uint64_t c = r.touch_component;
  float start = r.touch_start_y, current = r.touch_current_y;
  double d;
  if (phase == Phase::Dragging) {
    // A drag from y 150 to 100 is 50 / 44 = 1.14 rows, rounded to 1; 70 points would give 1.59 and
    // so 2.
    d = double(start - current) / kRow;
  } else {
    std::optional<CGPoint> p = ui_touches_location_in_view(env, self, touches);
    CGRect b = bounds_of(env, self);
    // A tap counts from the middle: with the middle at 108, a tap at 160 is 52 / 44 = 1.18 rows
    // below and selects the next row. A tap on the middle row gives step 0 and still tells the
    // delegate.
    d = double((p ? p->y : current) - (b.origin.y + b.size.height / 2)) / kRow;
  }
  if (!std::isfinite(d)) d = 0;
  // Clamped before the cast, as converting a double too large for int64 is undefined. select_row
  // then limits the sum to the existing rows.
  int64_t step = int64_t(std::clamp(std::round(d), -4.0e9, 4.0e9));
  const UiPickerViewState& now = ui_ext_picker_view(env, self);
  if (c >= now.selected_rows.size()) return;
  select_row(env, self, int64_t(c), int64_t(now.selected_rows[size_t(c)]) + step, true);
}

void UIPickerView_touchesCancelled(Environment& env, GuestAddr self, GuestAddr, GuestAddr, GuestAddr) {
  UiPickerViewState& r = ui_ext_picker_view(env, self);
  if (std::exchange(r.touch_phase, Phase::None) == Phase::None) return;
  // The wheel returns to the selected row, which a drag leaves unchanged until it ends; the
  // delegate is not told.
  if (r.touch_component < r.drag_offsets.size()) r.drag_offsets[size_t(r.touch_component)] = 0;
  ui_mark_for_display(env, self);
}

constexpr HostMethod kPickerMethods[] = {
    {"initWithFrame:", host_fn<&UIPickerView_initWithFrame>},
    {"initWithCoder:", host_fn<&UIPickerView_initWithCoder>},
    {"dealloc", host_fn<&UIPickerView_dealloc>},
    {"dataSource", host_fn<&get_object<&UiPickerViewState::data_source>>, HostCallKind::leaf},
    {"setDataSource:", host_fn<&set_object<&UiPickerViewState::data_source>>, HostCallKind::leaf},
    {"delegate", host_fn<&get_object<&UiPickerViewState::delegate>>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&set_object<&UiPickerViewState::delegate>>, HostCallKind::leaf},
    {"showsSelectionIndicator", host_fn<&UIPickerView_showsSelectionIndicator>, HostCallKind::leaf},
    {"setShowsSelectionIndicator:", host_fn<&UIPickerView_setShowsSelectionIndicator>, HostCallKind::leaf},
    {"numberOfComponents", host_fn<&UIPickerView_numberOfComponents>},
    {"numberOfRowsInComponent:", host_fn<&UIPickerView_numberOfRowsInComponent>},
    {"reloadAllComponents", host_fn<&UIPickerView_reloadAllComponents>},
    {"reloadComponent:", host_fn<&UIPickerView_reloadComponent>},
    {"selectRow:inComponent:animated:", host_fn<&UIPickerView_selectRow>},
    {"selectedRowInComponent:", host_fn<&UIPickerView_selectedRowInComponent>},
    {"rowSizeForComponent:", host_fn<&UIPickerView_rowSizeForComponent>},
    {"viewForRow:forComponent:", host_fn<&UIPickerView_viewForRow>, HostCallKind::leaf},
    {"layoutSubviews", host_fn<&UIPickerView_layoutSubviews>},
    {"sizeThatFits:", host_fn<&ui_view_fit_width_asked<int(kHeight)>>, HostCallKind::leaf},
    {"drawRect:", host_fn<&UIPickerView_drawRect>},
    {"touchesBegan:withEvent:", host_fn<&UIPickerView_touchesBegan>},
    {"touchesMoved:withEvent:", host_fn<&UIPickerView_touchesMoved>},
    {"touchesEnded:withEvent:", host_fn<&UIPickerView_touchesEnded>},
    {"touchesCancelled:withEvent:", host_fn<&UIPickerView_touchesCancelled>},
};

constexpr HostClassDescriptor kPickerClasses[] = {
    {"UIPickerView", {}, kPickerMethods, "UIView"},
};

}  // namespace

std::span<const HostClassDescriptor> uikit_picker_classes() { return kPickerClasses; }

}  // namespace vh
