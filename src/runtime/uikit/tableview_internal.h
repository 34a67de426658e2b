// What the table-view modules share among themselves: sends by name, the colours and fonts they
// make, the view marks and the integer reading of nib keys.
#pragma once
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/cg/color.h"
#include "runtime/cg/geometry.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct ArchiveValue;

inline uint32_t tv_f32(float f) { return std::bit_cast<uint32_t>(f); }

// A message by selector name; answers r0.
uint32_t tv_send(Environment& env, GuestAddr obj, std::string_view selector, std::initializer_list<uint32_t> args = {});
// A class message by class and selector names; answers r0.
uint32_t tv_send_class(Environment& env, std::string_view cls, std::string_view selector,
                       std::initializer_list<uint32_t> args = {});
// `alloc` to the named class, then `initWithFrame:`; answers the initialised object (+1).
GuestAddr tv_new_view(Environment& env, std::string_view cls, const CGRect& frame);
// UIColor's colorWithRed:green:blue:alpha: with alpha 1, and a named colour (both autoreleased).
GuestAddr tv_rgb(Environment& env, float r, float g, float b);
GuestAddr tv_named_color(Environment& env, std::string_view name);
// UIFont's systemFontOfSize: or boldSystemFontOfSize: (autoreleased).
GuestAddr tv_font(Environment& env, float size, bool bold);
// Sets the needs-layout flag of a view that has a view state.
void tv_mark_for_layout(Environment& env, GuestAddr view);
// The view's bounds, zeros without a view state.
CGRect tv_bounds(Environment& env, GuestAddr view);
// Gives the view a new plain colour of UIColor as its background unless it has one.
void tv_default_background(Environment& env, GuestAddr view, const CgColorValue& rgba);
// The end of replacing an owned view by `now` (already retained): the old one, when another view,
// leaves its superview; it is released either way (the same view again keeps its count).
void tv_release_replaced_view(Environment& env, GuestAddr old, GuestAddr now);
// A nib integer: an integer's low 32 bits, a boolean 0 or 1, a real saturated to 64 bits then
// truncated (NaN 0), anything else or an absent key 0.
uint32_t tv_archive_int(const std::optional<ArchiveValue>& v);

// The layout pass proper, for a loaded table whose busy flag the caller holds.
void ui_table_view_layout_rows_now(Environment& env, GuestAddr table);
// UITableView's methods kept by the layout and the selection modules.
std::span<const HostMethod> ui_table_view_layout_methods();
std::span<const HostMethod> ui_table_view_select_methods();
std::span<const HostMethod> ui_table_view_extras_methods();
// A new cell (+1) from the nib registered for the reuse identifier; 0 without one.
GuestAddr ui_table_view_cell_from_nib(Environment& env, GuestAddr table, const std::string& identifier);
// The table's background view, when it has one, fills what the table shows (its bounds) behind
// everything else in it.
void ui_table_view_place_background(Environment& env, GuestAddr table);
// Releases and drops the table's further settings (the background view, the cell nibs).
void ui_table_view_drop_extras(Environment& env, GuestAddr table);
// The same for a cell's further settings, from the cell's dealloc.
void ui_table_view_cell_drop_extras(Environment& env, GuestAddr cell);

}  // namespace vh
