// UITableView's layout pass: cells for the rows that intersect the visible area (kept ones first,
// then new ones from the data source), the rest recycled through the reuse pool, the table's
// header and footer views and the section headers; the reuse pool and the geometry questions.
#include <algorithm>
#include <bit>
#include <string>

#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/scrollview.h"
#include "runtime/uikit/tableview.h"
#include "runtime/uikit/tableview_internal.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/color.h"
#include "runtime/uikit/control.h"
#include "runtime/ca/view_source.h"

namespace vh {

namespace {

float frame_height(Environment& env, GuestAddr view) { return view ? ui_view_frame(env, view).size.height : 0.0f; }

std::optional<GuestAddr> placed_cell(Environment& env, GuestAddr t, UiTableRow row) {
  for (const UiTableViewVisibleCell& c : ui_ext_table_view(env, t).visible_cells)
    if (c.section == row.section && c.row == row.row) return c.cell;
  return std::nullopt;
}

// A plain table's section title is a white bold title on a grey-blue band across the table; a
// grouped table's is slate-blue bold text with a white shadow a point below it, on the table's
// background, 20 points from the left.
GuestAddr header_label(Environment& env, const CGRect& rect, const std::string& title, bool grouped) {
  GuestAddr label = tv_new_view(env, "UILabel", rect);
  if (grouped) {
    tv_send(env, label, "setBackgroundColor:", {tv_named_color(env, "clearColor")});
    tv_send(env, label, "setTextColor:", {tv_rgb(env, 0.30f, 0.34f, 0.42f)});
    tv_send(env, label, "setShadowColor:", {tv_named_color(env, "whiteColor")});
    tv_send(env, label, "setShadowOffset:", {std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(1.0f)});
  } else {
    tv_send(env, label, "setBackgroundColor:", {tv_rgb(env, 0.56f, 0.62f, 0.67f)});
    tv_send(env, label, "setTextColor:", {tv_named_color(env, "whiteColor")});
  }
  tv_send(env, label, "setFont:", {tv_font(env, 17, true)});
  tv_send(env, label, "setText:", {objc_autorelease(env, ns_string_from_utf8(env, grouped ? title : "  " + title))});
  return label;
}

// Where a grouped table's title label lies in its header: 20 points in from each side, its line
// in the header's lower part, above the group.
CGRect grouped_title_rect(const CGRect& header) {
  const float h = std::min(header.size.height, 32.0f);
  return {{header.origin.x + 20, header.origin.y + header.size.height - h}, {std::max(header.size.width - 40, 0.0f), h}};
}

// A grouped table's cell draws its part of its section's group: the position decides its
// rounded corners and lines. The cell's own background colour becomes the group's fill and the
// cell's view itself clear, so that the table's background shows beside the group; a colour the
// app gives the cell later is taken again at the next pass.
void place_in_group(Environment& env, GuestAddr cell, bool grouped, bool first, bool last) {
  const uint8_t position =
      grouped ? uint8_t(kUiCellGrouped | (first ? kUiCellFirstInGroup : 0) | (last ? kUiCellLastInGroup : 0)) : 0;
  if (grouped) {
    const UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), cell);
    const GuestAddr background = v ? v->background_color : 0;
    if (background != ui_ext_table_view_cell(env, cell).group_clear_color) {
      const CgColorValue fill = background ? ui_color_rgba_or_clear(env, background) : CgColorValue{1, 1, 1, 1};
      const GuestAddr clear = tv_named_color(env, "clearColor");
      tv_send(env, cell, "setBackgroundColor:", {clear});
      UiTableViewCellState& c = ui_ext_table_view_cell(env, cell);
      c.group_fill = {fill.r, fill.g, fill.b, fill.a};
      c.group_clear_color = clear;
      ui_mark_for_display(env, cell);
    }
  }
  UiTableViewCellState& c = ui_ext_table_view_cell(env, cell);
  if (c.group_position != position) {
    c.group_position = position;
    ui_mark_for_display(env, cell);
    tv_mark_for_layout(env, cell);
  }
}

// Makes `view` a subview of table `t`. One already there stays where it is front to back (adding
// it again would mark it and the table for layout, and so lay the table out at every frame); one
// that is not is added behind the first of `in_front`.
void attach(Environment& env, GuestAddr t, GuestAddr view, const std::vector<GuestAddr>& in_front) {
  if (ui_view_superview(env, view) == t) return;
  ui_view_add_subview(env, t, view);
  ui_view_move_behind(env, t, view, in_front);
}

// ---- guest methods ----

void UITableView_layoutSubviews(Environment& env, GuestAddr self, GuestAddr) { ui_table_view_layout_rows(env, self); }

GuestAddr UITableView_dequeueReusableCellWithIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr id) {
  std::string key = id ? ns_string_to_utf8(env, id) : std::string();
  auto& pool = ui_ext_table_view(env, self).reuse_pool;
  auto it = pool.find(key);
  if (it == pool.end() || it->second.empty()) {
    GuestAddr made = ui_table_view_cell_from_nib(env, self, key);
    return made ? objc_autorelease(env, made) : 0;
  }
  GuestAddr cell = it->second.back();
  it->second.pop_back();
  tv_send(env, cell, "prepareForReuse");
  return objc_autorelease(env, cell);
}

GuestAddr UITableView_cellForRowAtIndexPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  return placed_cell(env, self, ui_index_path_section_row(env, path)).value_or(0);
}

GuestAddr UITableView_indexPathForCell(Environment& env, GuestAddr self, GuestAddr, GuestAddr cell) {
  for (const UiTableViewVisibleCell& c : ui_ext_table_view(env, self).visible_cells)
    if (c.cell == cell) return ui_index_path_new(env, c.section, c.row);
  return 0;
}

GuestAddr UITableView_indexPathForRowAtPoint(Environment& env, GuestAddr self, GuestAddr, CGPoint p) {
  std::optional<UiTableRow> row = ui_table_view_row_at_y(env, self, p.y);
  return row ? ui_index_path_new(env, row->section, row->row) : 0;
}

GuestAddr UITableView_visibleCells(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<GuestAddr> cells;
  for (const UiTableViewVisibleCell& c : ui_ext_table_view(env, self).visible_cells) cells.push_back(c.cell);
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), cells));
}

GuestAddr UITableView_indexPathsForVisibleRows(Environment& env, GuestAddr self, GuestAddr) {
  std::vector<UiTableViewVisibleCell> list = ui_ext_table_view(env, self).visible_cells;
  std::vector<GuestAddr> paths;
  for (const UiTableViewVisibleCell& c : list) paths.push_back(ui_index_path_new(env, c.section, c.row));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), paths));
}

CGRect UITableView_rectForRowAtIndexPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr path) {
  UiTableRow r = ui_index_path_section_row(env, path);
  return ui_table_view_row_rect(env, self, r.section, r.row).value_or(CGRect{});
}

void UITableView_scrollToRow(Environment& env, GuestAddr self, GuestAddr, GuestAddr path, uint32_t position,
                             uint32_t) {
  UiTableRow r = ui_index_path_section_row(env, path);
  ui_table_view_scroll_to_row(env, self, r.section, r.row, position);
}

constexpr HostMethod kTableviewLayoutMethods[] = {
    {"layoutSubviews", host_fn<&UITableView_layoutSubviews>},
    {"dequeueReusableCellWithIdentifier:", host_fn<&UITableView_dequeueReusableCellWithIdentifier>},
    {"cellForRowAtIndexPath:", host_fn<&UITableView_cellForRowAtIndexPath>, HostCallKind::leaf},
    {"indexPathForCell:", host_fn<&UITableView_indexPathForCell>},
    {"indexPathForRowAtPoint:", host_fn<&UITableView_indexPathForRowAtPoint>},
    {"visibleCells", host_fn<&UITableView_visibleCells>},
    {"indexPathsForVisibleRows", host_fn<&UITableView_indexPathsForVisibleRows>},
    {"rectForRowAtIndexPath:", host_fn<&UITableView_rectForRowAtIndexPath>},
    {"scrollToRowAtIndexPath:atScrollPosition:animated:", host_fn<&UITableView_scrollToRow>},
};

}  // namespace

std::span<const HostMethod> ui_table_view_layout_methods() { return kTableviewLayoutMethods; }

// The pass proper; the caller holds the table's busy flag and has loaded it. The rows are placed
// again only when something they are placed from changed since the last pass: the bounds, the
// data (a reload), the selection, the separator style or the table's header and footer views.
void ui_table_view_layout_rows_now(Environment& env, GuestAddr t) {
  CGRect b = tv_bounds(env, t);
  float top = b.origin.y, bottom = top + b.size.height, W = b.size.width;
  const UiTableViewState& s0 = ui_ext_table_view(env, t);
  GuestAddr data_source = s0.data_source, header = s0.table_header_view, footer = s0.table_footer_view;
  std::optional<UiTableRow> selected = s0.selected_row;
  bool separators = s0.separator_style != 0;
  const bool grouped = s0.style == 1;
  float header_h = frame_height(env, header);
  const UiTableLayoutInputs inputs{
      {std::bit_cast<uint32_t>(b.origin.x), std::bit_cast<uint32_t>(b.origin.y), std::bit_cast<uint32_t>(b.size.width),
       std::bit_cast<uint32_t>(b.size.height)},
      header, footer, std::bit_cast<uint32_t>(header_h), std::bit_cast<uint32_t>(frame_height(env, footer)),
      selected, s0.separator_style};
  ui_table_view_place_background(env, t);
  if (s0.laid_out == inputs) return;
  ui_ext_table_view(env, t).laid_out = inputs;  // as taken now: a change made by guest code during the pass runs the next one
  UiTablePlacement place = ui_table_place(s0.sections, header_h, top, bottom, W);
  struct HeaderContent {
    std::optional<std::string> title;
    GuestAddr view = 0;
  };
  std::vector<HeaderContent> header_content;
  for (const UiTablePlacedHeader& h : place.headers)
    header_content.push_back({s0.sections[h.section].header_title, s0.sections[h.section].header_view});
  // The section header views stay alive while placed by the references the sections hold; a
  // reload during this pass is deferred, so those references outlive it.

  // The table header and footer stay behind the rows, the rows behind the section headers.
  auto front_views = [&](bool with_cells) {
    std::vector<GuestAddr> out;
    if (with_cells)
      for (const UiTableViewVisibleCell& c : ui_ext_table_view(env, t).visible_cells) out.push_back(c.cell);
    for (const UiTablePlacedHeaderView& h : ui_ext_table_view(env, t).placed_header_views) out.push_back(h.view);
    return out;
  };
  if (header) {
    ui_view_set_frame(env, header, CGRect{{0, 0}, {W, header_h}});
    attach(env, t, header, front_views(true));
  }
  if (footer) {
    ui_view_set_frame(env, footer, CGRect{{0, place.end_y}, {W, frame_height(env, footer)}});
    attach(env, t, footer, front_views(true));
  }

  // Keep the placed cells of rows still visible (in their order), recycle the others.
  auto visible = [&](uint32_t sec, uint32_t row) {
    auto it = std::lower_bound(place.rows.begin(), place.rows.end(), std::pair{sec, row},
                               [](const UiTablePlacedRow& p, const std::pair<uint32_t, uint32_t>& k) {
                                 return std::pair{p.section, p.row} < k;
                               });
    return it != place.rows.end() && it->section == sec && it->row == row;
  };
  std::vector<UiTableViewVisibleCell> old = std::exchange(ui_ext_table_view(env, t).visible_cells, {});
  std::vector<UiTableViewVisibleCell> kept;
  std::vector<GuestAddr> gone;
  for (const UiTableViewVisibleCell& c : old) (visible(c.section, c.row) ? kept.push_back(c) : gone.push_back(c.cell));
  ui_ext_table_view(env, t).visible_cells = std::move(kept);
  for (GuestAddr cell : gone) ui_table_view_recycle_cell(env, t, cell);

  for (const UiTablePlacedRow& p : place.rows) {
    GuestAddr cell;
    if (std::optional<GuestAddr> have = placed_cell(env, t, {p.section, p.row})) {
      cell = *have;
    } else {
      GuestAddr path = ui_index_path_new(env, p.section, p.row);
      cell = tv_send(env, data_source, "tableView:cellForRowAtIndexPath:", {t, path});
      if (!cell) env_guest_crash(env, "UITableView dataSource returned a nil cell from tableView:cellForRowAtIndexPath:");
      objc_retain(env, cell);
      GuestAddr delegate = ui_ext_table_view(env, t).delegate;
      if (ui_table_implements(env, delegate, "tableView:willDisplayCell:forRowAtIndexPath:"))
        tv_send(env, delegate, "tableView:willDisplayCell:forRowAtIndexPath:", {t, cell, path});
      ui_ext_table_view(env, t).visible_cells.push_back({p.section, p.row, cell});
    }
    ui_view_set_frame(env, cell, p.rect);
    ui_ext_table_view_cell(env, cell).table_draws_separators = separators;
    const std::vector<UiTableViewSection>& sections = ui_ext_table_view(env, t).sections;
    const uint32_t rows = p.section < sections.size() ? sections[p.section].row_count : 0;
    place_in_group(env, cell, grouped, p.row == 0, p.row + 1 >= rows);
    ui_table_view_cell_set_selected(env, cell, selected && *selected == UiTableRow{p.section, p.row});
    attach(env, t, cell, front_views(false));
  }

  // Section headers: the entry of a section whose view (the delegate's, or a label of the same
  // title) is still the one to show stays; the others leave and new ones come in front.
  std::vector<UiTablePlacedHeaderView> old_headers = std::exchange(ui_ext_table_view(env, t).placed_header_views, {});
  std::vector<UiTablePlacedHeaderView> headers;
  for (size_t i = 0; i < place.headers.size(); ++i) {
    const HeaderContent& want = header_content[i];
    uint32_t section = place.headers[i].section;
    std::optional<std::string> title;  // a label's; none for the delegate's view
    if (!want.view) title = want.title.value_or("");
    auto same = std::find_if(old_headers.begin(), old_headers.end(), [&](const UiTablePlacedHeaderView& h) {
      return h.section == section && h.title == title && (title || h.view == want.view);
    });
    if (same != old_headers.end()) {
      headers.push_back(std::move(*same));
      old_headers.erase(same);
    } else {
      headers.push_back({section, 0, std::move(title)});
    }
  }
  for (const UiTablePlacedHeaderView& h : old_headers) {
    ui_view_remove_from_superview(env, h.view);
    objc_release(env, h.view);
  }
  for (size_t i = 0; i < headers.size(); ++i) {
    const CGRect& r = place.headers[i].rect;
    UiTablePlacedHeaderView& h = headers[i];
    if (!h.view)
      h.view = header_content[i].view ? objc_retain(env, header_content[i].view)
                                      : header_label(env, r, header_content[i].title.value_or(""), grouped);
    ui_view_set_frame(env, h.view, h.title && grouped ? grouped_title_rect(r) : r);
    attach(env, t, h.view, {});
    ui_ext_table_view(env, t).placed_header_views.push_back(h);
  }
}

void ui_table_view_recycle_cell(Environment& env, GuestAddr t, GuestAddr cell) {
  ui_view_remove_from_superview(env, cell);
  const UiTableViewCellState* c = cell ? objc_record_peek<UiTableViewCellState>(env, cell) : nullptr;
  if (c && c->reuse_identifier) {
    ui_ext_table_view(env, t).reuse_pool[*c->reuse_identifier].push_back(cell);
    return;
  }
  objc_release(env, cell);
}

std::optional<CGRect> ui_table_view_row_rect(Environment& env, GuestAddr t, uint32_t section, uint32_t row) {
  float header_h = frame_height(env, ui_ext_table_view(env, t).table_header_view);
  return ui_table_row_rect_in(ui_ext_table_view(env, t).sections, header_h, section, row, tv_bounds(env, t).size.width);
}

std::optional<UiTableRow> ui_table_view_row_at_y(Environment& env, GuestAddr t, float y) {
  float header_h = frame_height(env, ui_ext_table_view(env, t).table_header_view);
  return ui_table_row_at_y_in(ui_ext_table_view(env, t).sections, header_h, y);
}

void ui_table_view_scroll_to_row(Environment& env, GuestAddr t, uint32_t section, uint32_t row, uint32_t position) {
  std::optional<CGRect> r = ui_table_view_row_rect(env, t, section, row);
  if (!r) return;
  float Y = r->origin.y, H = r->size.height;
  CGRect b = tv_bounds(env, t);
  float ox = b.origin.x, oy = b.origin.y, BH = b.size.height;
  float target;
  switch (position) {
    case 1: target = Y; break;
    case 2: target = Y + H * 0.5f - 0.5f * BH; break;
    case 3: target = Y + H - BH; break;
    default:
      if (Y < oy) target = Y;
      else if (Y + H > BH + oy) target = Y + H - BH;
      else target = oy;
      break;
  }
  float content_h = ui_ext_scroll_view(env, t).content_size.height;
  target = std::min(std::max(target, 0.0f), std::max(content_h - BH, 0.0f));
  ui_scroll_view_set_offset(env, t, ox, target);
  ui_table_view_layout_rows(env, t);
}

}  // namespace vh
