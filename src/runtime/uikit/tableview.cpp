// UITableView: its state and properties, the style defaults, loading the data source's sections
// and heights, and the nib initialiser. Row layout, reuse and geometry live in
// tableview_layout.cpp; selection and touches in tableview_select.cpp.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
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
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/tableview.h"
#include "runtime/uikit/scrollview.h"
#include "runtime/uikit/tableview_internal.h"
#include "runtime/uikit/view.h"

namespace vh {

namespace {

// Builds a table's stored sections from its data source's and delegate's answers and has the rows
// laid out from them. Reloads and layout passes both enter through run_exclusive, which admits one
// run per table: reload_now questions the guest and swaps in the new sections, the layout step
// places rows, and a last check redraws the filler separators if they changed. State sits in
// per-object records that the guest's own code may change during a message, so the longer routines
// fetch them again afterwards instead of holding references. The initialisers, accessors and
// method table expose this to the guest, and row or section edits become full reloads.
float frame_height(Environment& env, GuestAddr view) { return view ? ui_view_frame(env, view).size.height : 0.0f; }

// The truthiness of a nib flag: integers and booleans when not 0, reals when their integer part
// (saturated) is not 0, anything else NO.
bool archive_truth(const std::optional<ArchiveValue>& v) {
  if (!v) return false;
  switch (v->kind) {
    case ArchiveValue::Kind::Integer: return v->integer != 0;
    case ArchiveValue::Kind::Boolean: return v->boolean;
    // Truncation makes 0.9 NO and -1.5 YES. NaN needs its own test because it compares unequal to
    // 0 and would otherwise read as YES.
    case ArchiveValue::Kind::Real: return !std::isnan(v->real) && std::trunc(v->real) != 0;
    default: return false;
  }
}

// A float-answering method called through the method the target's class has for it (the
// answer's r0 read as f32 bits); none when the class has none.
std::optional<float> delegate_float(Environment& env, GuestAddr target, GuestAddr sel, std::span<const uint32_t> args) {
  if (!target) return std::nullopt;
  // The first word of a guest object is its class, which is where the method lookup starts.
  GuestAddr cls = env_cpu(env).memory().read_u32(target);
  std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), cls, sel);
  if (!imp) return std::nullopt;
  // The words are the receiver, the selector and at most two arguments; anything beyond the second
  // argument is dropped.
  uint32_t words[4] = {target, sel, 0, 0};
  size_t n = std::min<size_t>(args.size(), 2);
  for (size_t i = 0; i < n; ++i) words[2 + i] = args[i];
  // The bits are reinterpreted, not converted: 44.0 comes back as 0x42300000, which as a number
  // would be over a thousand million.
  return std::bit_cast<float>(objc_call_imp(env, *imp, std::span<const uint32_t>(words, 2 + n)).first);
}

// Does not return, so callers need no path after it. The text in what follows the number directly
// and must bring its own leading space.
[[noreturn]] void too_many(Environment& env, uint64_t n, const char* what) {
  env_guest_crash(env, "UITableView: the data source answered " + std::to_string(n) + what +
                           "; more than 16777216 rows are not supported");
}

// The reload proper; the caller holds the table's busy flag.
void reload_now(Environment& env, GuestAddr t) {
  // Copies just the settings this reload needs. The messages below can run guest code that changes
  // the delegate or row height, and the copy keeps every section of one reload on the same values.
  const UiTableViewState start = [&] {
    const UiTableViewState& s = ui_ext_table_view(env, t);
    UiTableViewState c;
    c.style = s.style;
    c.data_source = s.data_source;
    c.delegate = s.delegate;
    c.row_height = s.row_height;
    c.section_header_height = s.section_header_height;
    return c;
  }();
  GuestAddr D = start.data_source, G = start.delegate;

  ui_ext_table_view(env, t).laid_out.reset();  // the next pass places every row anew
  // The list is emptied before the first cell is recycled, so the loop walks a private copy and
  // the record no longer names cells that are being handed back.
  std::vector<UiTableViewVisibleCell> cells = std::exchange(ui_ext_table_view(env, t).visible_cells, {});
  for (const UiTableViewVisibleCell& c : cells) ui_table_view_recycle_cell(env, t, c.cell);
  // The release here gives up the placed list's own reference. The section holds a second one to
  // its header view, released further down when the old sections go.
  std::vector<UiTablePlacedHeaderView> headers = std::exchange(ui_ext_table_view(env, t).placed_header_views, {});
  for (const UiTablePlacedHeaderView& h : headers) {
    ui_view_remove_from_superview(env, h.view);
    objc_release(env, h.view);
  }

  // A data source that does not implement the count has one section.
  uint64_t n_sections = 1;
  if (ui_table_implements(env, D, "numberOfSectionsInTableView:"))
    n_sections = ui_table_count_from_answer(tv_send(env, D, "numberOfSectionsInTableView:", {t}));
  // Checked before the loop, so an absurd answer stops here instead of starting millions of
  // messages.
  if (n_sections > kUiTableMaxRows) too_many(env, n_sections, " sections");
  // The space a section without its own header or footer height gets: 10 points in a grouped table
  // (style 1), none in a plain one.
  float E = start.style == 1 ? 10.0f : 0.0f;

  // Looked up once per reload, not once per section; an absent method simply leaves its default in
  // place below.
  bool rows_asked = ui_table_implements(env, D, "tableView:numberOfRowsInSection:");
  bool heights_asked = ui_table_implements(env, G, "tableView:heightForRowAtIndexPath:");
  bool titles_asked = ui_table_implements(env, D, "tableView:titleForHeaderInSection:");
  bool views_asked = ui_table_implements(env, G, "tableView:viewForHeaderInSection:");
  std::vector<UiTableViewSection> sections;
  uint64_t total_rows = 0;
  for (uint32_t s = 0; s < n_sections; ++s) {
    UiTableViewSection sec;
    uint32_t n = rows_asked ? ui_table_count_from_answer(tv_send(env, D, "tableView:numberOfRowsInSection:", {t, s}))
                            : 0;
    // The limit applies to the rows of all sections together. The sum is 64 bits wide, so adding
    // 32-bit counts cannot wrap round before the test, and the test comes before memory is
    // reserved for the heights.
    total_rows += n;
    if (total_rows > kUiTableMaxRows) too_many(env, n, (" rows in section " + std::to_string(s)).c_str());
    sec.row_count = n;
    // An empty row_heights means that all rows of the section have this height; the list is filled
    // only when the delegate gives differing ones.
    sec.uniform_row_height = start.row_height;
    if (heights_asked && n) {
      GuestAddr height_sel = objc_intern_selector(env, "tableView:heightForRowAtIndexPath:");
      sec.row_heights.reserve(n);
      for (uint32_t r = 0; r < n; ++r) {
        GuestAddr path = ui_index_path_new(env, s, r);
        uint32_t args[] = {t, path};
        // A delegate that lost the method meanwhile answers the table's row height.
        sec.row_heights.push_back(delegate_float(env, G, height_sel, args).value_or(start.row_height));
      }
      // Rows of one height (to the bit) keep only that height.
      uint32_t first = std::bit_cast<uint32_t>(sec.row_heights[0]);
      bool same = true;
      // Heights of 44, 44, 44 shrink to the single value 44, while 44, 44, 60 keep the whole list.
      // Comparing bits lets identical NaNs count as the same, which a float comparison would not.
      for (float h : sec.row_heights) same = same && std::bit_cast<uint32_t>(h) == first;
      if (same) {
        sec.uniform_row_height = sec.row_heights[0];
        sec.row_heights = {};
      }
    }
    // A nil title leaves header_title unset, which matters for the default header height below.
    if (titles_asked)
      if (GuestAddr title = tv_send(env, D, "tableView:titleForHeaderInSection:", {t, s}))
        sec.header_title = ns_string_to_utf8(env, title);
    // The section owns this reference until a later reload replaces the section list or the table
    // is deallocated.
    if (views_asked) sec.header_view = objc_retain(env, tv_send(env, G, "tableView:viewForHeaderInSection:", {t, s}));
    // With the style's defaults, a section with a title or header view gets 22 points in a plain
    // table and 44 in a grouped one; without either it gets 0 or 10. A height answered by the
    // delegate overrides these.
    float header_default = (sec.header_title || sec.header_view) ? start.section_header_height : E;
    uint32_t args[] = {t, s};
    sec.header_height =
        ui_table_view_delegate_float(env, G, "tableView:heightForHeaderInSection:", args).value_or(header_default);
    sec.footer_height = ui_table_view_delegate_float(env, G, "tableView:heightForFooterInSection:", args).value_or(E);
    sections.push_back(std::move(sec));
  }

  // The new sections are in place before the old header views are released, so guest code run by a
  // release finds a complete list and never one with released views in it.
  std::vector<UiTableViewSection> old = std::exchange(ui_ext_table_view(env, t).sections, std::move(sections));
  for (const UiTableViewSection& s : old) objc_release(env, s.header_view);
  // Fetched only after the releases, and not carried over from before them.
  UiTableViewState& now = ui_ext_table_view(env, t);
  now.loaded = true;
  GuestAddr header = now.table_header_view, footer = now.table_footer_view;
  // The views at the table's two ends count towards the height, so changing either one calls for a
  // new reload.
  float height = ui_table_content_height(now.sections, frame_height(env, header), frame_height(env, footer));
  float width = tv_bounds(env, t).size.width;
  // The content is exactly as wide as the table's bounds, leaving nothing to scroll sideways.
  ui_ext_scroll_view(env, t).content_size = CGSize{width, height};
}

// Clears the table's busy flag however the run ends (a guest exception may unwind through it).
struct BusyGuard {
  Environment& env;
  GuestAddr t;
  ~BusyGuard() {
    // The record may be gone if the run led to the table's deallocation, so a missing one is
    // accepted.
    if (UiTableViewState* s = objc_record_peek_mut<UiTableViewState>(env, t)) s->busy = false;
  }
};

// Runs a reload or a layout pass; one asked for while another runs on the same table (from a
// data-source or delegate message) is run once when the running one ends, so the running one's
// copies stay the only truth meanwhile and no cell is listed twice.
// The separators below the last row of a plain table with separators and without a footer view
// (an app hides them with an empty footer view), one a row height apart from the end of the rows
// (its top when it has none) down to the bottom of its bounds; none when no empty row shows.
std::optional<UiTableFillerLines> filler_lines(Environment& env, GuestAddr t) {
  const UiTableViewState* s = objc_record_peek<UiTableViewState>(env, t);
  // Writing the height test as a negation rejects NaN along with 0 and negative heights. The
  // drawing loop steps by this height and would not advance with 0.
  if (!s || s->style != 0 || s->separator_style == 0 || s->table_footer_view || !(s->row_height > 0)) return std::nullopt;
  const CGRect b = tv_bounds(env, t);
  const float end = ui_table_place(s->sections, frame_height(env, s->table_header_view), 0, 0, 0).end_y;
  // The first line lies on the last point of the first empty row. With rows ending at 176, a
  // height of 44 and a bottom edge of 460 it is at 219 and shows; with rows ending at 420 it would
  // be at 463, so there are none.
  if (!(end + s->row_height - 1 < b.origin.y + b.size.height)) return std::nullopt;
  // Kept as raw bits so that two results compare exactly. The bounds are part of the value, so
  // scrolling or resizing also counts as a change.
  return UiTableFillerLines{ui_rect_words(b), std::bit_cast<uint32_t>(end), std::bit_cast<uint32_t>(s->row_height)};
}

// Draws the table again when the separators below its last row are not those it drew last.
void follow_filler_lines(Environment& env, GuestAddr t) {
  // Two absent results are equal, so a table that had no such lines and still has none is not
  // redrawn.
  const UiTableViewState* s = objc_record_peek<UiTableViewState>(env, t);
  if (s && s->filler_drawn != filler_lines(env, t)) ui_mark_for_display(env, t);
}

void UITableView_drawRect(Environment& env, GuestAddr self, GuestAddr, CGRect) {
  const std::optional<UiTableFillerLines> lines = filler_lines(env, self);
  // Recorded even when there is nothing to draw or no context. Otherwise follow_filler_lines would
  // see a difference after every pass and keep asking for another drawing.
  if (const UiTableViewState* s = objc_record_peek<UiTableViewState>(env, self); s && s->filler_drawn != lines)
    ui_ext_table_view(env, self).filler_drawn = lines;
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!lines || !ctx) return;
  const CGRect b = tv_bounds(env, self);
  const float step = std::bit_cast<float>(lines->row_height), bottom = b.origin.y + b.size.height;
  // Rows ending at 176 with a height of 44 give lines at 219, 263, 307 and so on to the bottom
  // edge; lines wholly above the visible top are stepped over without drawing.
  for (float y = std::bit_cast<float>(lines->first_y) + step - 1; y < bottom; y += step)
    if (y + 1 > b.origin.y) cg_fill_rect_rgba(env, ctx, CGRect{{b.origin.x, y}, {b.size.width, 1}}, {0.88f, 0.88f, 0.88f, 1});
}

void run_exclusive(Environment& env, GuestAddr t, bool reload) {
  UiTableViewState& s = ui_ext_table_view(env, t);
  // A nested request leaves a note and returns at once, so guest code calling reloadData from a
  // data-source method gets control back before that reload has happened.
  if (s.busy) {
    (reload ? s.reload_pending : s.layout_pending) = true;
    return;
  }
  s.busy = true;
  // Set up only after the early return above. Any sooner, a nested call would clear the outer
  // run's flag on its way out.
  BusyGuard guard{env, t};
  // A table never loaded has no sections to place, so its first layout pass becomes a reload.
  bool do_reload = reload || !s.loaded;
  for (;;) {
    if (do_reload) reload_now(env, t);
    ui_table_view_layout_rows_now(env, t);
    follow_filler_lines(env, t);
    // The run may have sent messages that ended the table, so the record is looked up again and a
    // missing one ends the loop.
    UiTableViewState* again = objc_record_peek_mut<UiTableViewState>(env, t);
    if (!again || !(again->reload_pending || again->layout_pending)) return;
    // Both notes are read before they are cleared, and one more turn serves them all: three
    // reloads and a layout asked for during a run cost a single reload followed by its layout.
    do_reload = again->reload_pending || !again->loaded;
    again->reload_pending = again->layout_pending = false;
  }
}

// ---- initialisers, properties, dealloc ----

GuestAddr UITableView_initWithFrameStyle(Environment& env, GuestAddr self, GuestAddr, CGRect frame, uint32_t style) {
  // The superclass may answer nil or another object, so the style goes to what it returned and not
  // to self.
  GuestAddr t = ui_view_super_send(env, self, "initWithFrame:", ui_rect_words(frame));
  if (t) ui_table_view_apply_style(env, t, style);
  return t;
}
GuestAddr UITableView_initWithFrame(Environment& env, GuestAddr self, GuestAddr sel, CGRect frame) {
  return UITableView_initWithFrameStyle(env, self, sel, frame, 0);
}

// Reads the view and scroll view settings from the archive directly instead of sending
// initWithCoder: to the superclass, so what the table needs from those levels must be decoded
// here.
GuestAddr UITableView_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  ui_nib_decode_view_properties(env, self, coder);
  CGSize content = ns_coder_decode_size(env, coder, "UIContentSize");
  bool paging = archive_truth(ns_coder_lookup_key(env, coder, "UIPagingEnabled"));
  // The key states the opposite of the property: a nib without it leaves scrolling enabled.
  bool scroll_disabled = archive_truth(ns_coder_lookup_key(env, coder, "UIScrollDisabled"));
  UiScrollViewState& sv = ui_ext_scroll_view(env, self);
  sv.content_size = content;
  sv.paging_enabled = paging;
  sv.scroll_enabled = !scroll_disabled;
  // Comes after the view properties because it supplies a background only where the nib gave none.
  ui_table_view_apply_style(env, self, tv_archive_int(ns_coder_lookup_key(env, coder, "UIStyle")));
  ui_ext_table_view(env, self).separator_style = tv_archive_int(ns_coder_lookup_key(env, coder, "UISeparatorStyle"));
  // Without the key the record keeps the row height it already has; a value that is not a number
  // or boolean gives 0.
  if (std::optional<ArchiveValue> v = ns_coder_lookup_key(env, coder, "UIRowHeight")) {
    float h = 0;
    if (v->is(ArchiveValue::Kind::Integer)) h = float(v->integer);
    else if (v->is(ArchiveValue::Kind::Boolean)) h = v->boolean ? 1.0f : 0.0f;
    else if (v->is(ArchiveValue::Kind::Real)) h = float(v->real);
    ui_ext_table_view(env, self).row_height = h;
  }
  auto object = [&](const char* key) -> GuestAddr {
    std::optional<ArchiveValue> v = ns_coder_lookup_key(env, coder, key);
    return v ? ns_coder_decode_object_value(env, coder, *v) : 0;
  };
  // Both objects are decoded before either is stored, so no reference into the record is held
  // while decoding creates objects.
  GuestAddr data_source = object("UIDataSource");
  GuestAddr delegate = object("UIDelegate");
  // Neither object is retained here, and dealloc accordingly leaves both out of its releases.
  ui_ext_table_view(env, self).data_source = data_source;
  ui_ext_table_view(env, self).delegate = delegate;
  // The scroll view's record has its own delegate field; setDelegate: keeps the two equal in the
  // same way.
  ui_ext_scroll_view(env, self).delegate = delegate;
  return self;
}

void UITableView_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The state is taken out of the record first, so guest code run by the releases below cannot
  // reach the table's half-released lists through it.
  if (std::optional<UiTableViewState> s = ui_ext_take_table_view(env, self)) {
    std::vector<GuestAddr> order;
    for (const auto& c : s->visible_cells) order.push_back(c.cell);
    for (const auto& [id, stack] : s->reuse_pool) order.insert(order.end(), stack.begin(), stack.end());
    // A header view on screen is listed here and again through its section, one release for each
    // of the two references taken.
    for (const UiTablePlacedHeaderView& h : s->placed_header_views) order.push_back(h.view);
    for (const auto& sec : s->sections) order.push_back(sec.header_view);
    order.push_back(s->table_header_view);
    order.push_back(s->table_footer_view);
    order.push_back(s->separator_color);
    for (GuestAddr o : order) objc_release(env, o);
  }
  ui_table_view_drop_extras(env, self);
  ui_scroll_view_drop_state(env, self);
  // Must stay last: the superclass's dealloc ends the object, and the dropped records are found by
  // its address.
  ui_view_super_send(env, self, "dealloc");
}

// The field is a template argument, so each property in the method table gets its own accessor
// without a hand-written function.
template <class V, V UiTableViewState::*F>
V get_field(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_table_view(env, self).*F;
}
// Stores the value and nothing more, with no retain and no reload. That suits numbers and the
// unretained data source; an owned object needs a setter of its own like the ones below. A new
// rowHeight is read by reload_now when it next runs.
template <class V, V UiTableViewState::*F>
void set_field(Environment& env, GuestAddr self, GuestAddr, V v) {
  ui_ext_table_view(env, self).*F = v;
}
void UITableView_setDelegate(Environment& env, GuestAddr self, GuestAddr, GuestAddr d) {
  ui_ext_table_view(env, self).delegate = d;
  ui_ext_scroll_view(env, self).delegate = d;
}
void UITableView_setSeparatorColor(Environment& env, GuestAddr self, GuestAddr, GuestAddr c) {
  // Retained before the old one is released, so setting the colour the table already holds cannot
  // free it in between.
  objc_retain(env, c);
  GuestAddr old = std::exchange(ui_ext_table_view(env, self).separator_color, c);
  objc_release(env, old);
}
// Serves the header and the footer view alike. The helper gets both the old and the new view, as
// they may be the same one.
template <GuestAddr UiTableViewState::*F>
void set_table_end_view(Environment& env, GuestAddr self, GuestAddr, GuestAddr v) {
  objc_retain(env, v);
  tv_release_replaced_view(env, std::exchange(ui_ext_table_view(env, self).*F, v), v);
  // The content height includes these views. A table not yet loaded needs nothing here, since its
  // first pass reloads anyway.
  if (ui_ext_table_view(env, self).loaded) ui_table_view_reload(env, self);
}

bool UITableView_isEditing(Environment& env, GuestAddr self, GuestAddr) {
  return ui_ext_table_view_editing(env, self).editing;
}
void UITableView_setEditing(Environment& env, GuestAddr self, GuestAddr, uint32_t on) {
  // Only the low byte of the argument carries the BOOL, so 0x100 counts as NO.
  if (on & 0xFF) env_guest_crash(env, "UITableView editing mode (delete and reorder controls) is not implemented");
  ui_ext_table_view_editing(env, self).editing = false;
}
void UITableView_setEditingAnimated(Environment& env, GuestAddr self, GuestAddr sel, uint32_t on, uint32_t) {
  UITableView_setEditing(env, self, sel, on);
}
uint32_t UITableView_numberOfSections(Environment& env, GuestAddr self, GuestAddr) {
  // Answers from the last completed reload: 0 before the first one, and still the old count while
  // a data source is being questioned.
  return uint32_t(ui_ext_table_view(env, self).sections.size());
}
uint32_t UITableView_numberOfRowsInSection(Environment& env, GuestAddr self, GuestAddr, uint32_t section) {
  const auto& s = ui_ext_table_view(env, self).sections;
  // The index is unsigned, so a negative section from the guest becomes a huge one and also
  // answers 0.
  return section < s.size() ? s[section].row_count : 0;
}
void UITableView_reloadData(Environment& env, GuestAddr self, GuestAddr) { ui_table_view_reload(env, self); }
// beginUpdates needs no work, because each edit in between reloads by itself and endUpdates
// reloads once more.
void UITableView_nothing(Environment&, GuestAddr, GuestAddr) {}
// The paths or sections and the animation are ignored; the data source is asked for everything
// again.
void UITableView_reloadIgnoring(Environment& env, GuestAddr self, GuestAddr, GuestAddr, uint32_t) {
  ui_table_view_reload(env, self);
}

using F32 = float;
// The entries marked leaf read or write records and send no messages. Methods that retain,
// release, reload or call the superclass are left unmarked, so check the mark when changing what
// an accessor does.
constexpr HostMethod kTableviewMethods[] = {
    {"initWithFrame:", host_fn<&UITableView_initWithFrame>},
    {"initWithFrame:style:", host_fn<&UITableView_initWithFrameStyle>},
    {"initWithCoder:", host_fn<&UITableView_initWithCoder>},
    {"dealloc", host_fn<&UITableView_dealloc>},
    {"style", host_fn<&get_field<uint32_t, &UiTableViewState::style>>, HostCallKind::leaf},
    {"dataSource", host_fn<&get_field<GuestAddr, &UiTableViewState::data_source>>, HostCallKind::leaf},
    {"setDataSource:", host_fn<&set_field<GuestAddr, &UiTableViewState::data_source>>, HostCallKind::leaf},
    {"delegate", host_fn<&get_field<GuestAddr, &UiTableViewState::delegate>>, HostCallKind::leaf},
    {"setDelegate:", host_fn<&UITableView_setDelegate>, HostCallKind::leaf},
    {"rowHeight", host_fn<&get_field<F32, &UiTableViewState::row_height>>, HostCallKind::leaf},
    {"setRowHeight:", host_fn<&set_field<F32, &UiTableViewState::row_height>>, HostCallKind::leaf},
    {"sectionHeaderHeight", host_fn<&get_field<F32, &UiTableViewState::section_header_height>>, HostCallKind::leaf},
    {"setSectionHeaderHeight:", host_fn<&set_field<F32, &UiTableViewState::section_header_height>>,
     HostCallKind::leaf},
    {"sectionFooterHeight", host_fn<&get_field<F32, &UiTableViewState::section_footer_height>>, HostCallKind::leaf},
    {"setSectionFooterHeight:", host_fn<&set_field<F32, &UiTableViewState::section_footer_height>>,
     HostCallKind::leaf},
    {"separatorStyle", host_fn<&get_field<uint32_t, &UiTableViewState::separator_style>>, HostCallKind::leaf},
    {"setSeparatorStyle:", host_fn<&set_field<uint32_t, &UiTableViewState::separator_style>>, HostCallKind::leaf},
    {"separatorColor", host_fn<&get_field<GuestAddr, &UiTableViewState::separator_color>>, HostCallKind::leaf},
    {"setSeparatorColor:", host_fn<&UITableView_setSeparatorColor>},
    {"tableHeaderView", host_fn<&get_field<GuestAddr, &UiTableViewState::table_header_view>>, HostCallKind::leaf},
    {"setTableHeaderView:", host_fn<&set_table_end_view<&UiTableViewState::table_header_view>>},
    {"tableFooterView", host_fn<&get_field<GuestAddr, &UiTableViewState::table_footer_view>>, HostCallKind::leaf},
    {"setTableFooterView:", host_fn<&set_table_end_view<&UiTableViewState::table_footer_view>>},
    {"isEditing", host_fn<&UITableView_isEditing>, HostCallKind::leaf},
    {"editing", host_fn<&UITableView_isEditing>, HostCallKind::leaf},
    {"setEditing:", host_fn<&UITableView_setEditing>},
    {"setEditing:animated:", host_fn<&UITableView_setEditingAnimated>},
    {"numberOfSections", host_fn<&UITableView_numberOfSections>, HostCallKind::leaf},
    {"numberOfRowsInSection:", host_fn<&UITableView_numberOfRowsInSection>, HostCallKind::leaf},
    {"reloadData", host_fn<&UITableView_reloadData>},
    {"drawRect:", host_fn<&UITableView_drawRect>},
    {"endUpdates", host_fn<&UITableView_reloadData>},
    {"beginUpdates", host_fn<&UITableView_nothing>, HostCallKind::leaf},
    {"reloadSections:withRowAnimation:", host_fn<&UITableView_reloadIgnoring>},
    {"reloadRowsAtIndexPaths:withRowAnimation:", host_fn<&UITableView_reloadIgnoring>},
    {"insertRowsAtIndexPaths:withRowAnimation:", host_fn<&UITableView_reloadIgnoring>},
    {"deleteRowsAtIndexPaths:withRowAnimation:", host_fn<&UITableView_reloadIgnoring>},
    {"insertSections:withRowAnimation:", host_fn<&UITableView_reloadIgnoring>},
    {"deleteSections:withRowAnimation:", host_fn<&UITableView_reloadIgnoring>},
};

// The class's methods: this module's, the layout module's and the selection module's, joined
// once into one table.
std::span<const HostMethod> all_methods() {
  // Built on first use and not changed afterwards, which keeps the returned span valid for the
  // rest of the run.
  static const std::vector<HostMethod> all = [] {
    std::vector<HostMethod> v(std::begin(kTableviewMethods), std::end(kTableviewMethods));
    for (const HostMethod& m : ui_table_view_layout_methods()) v.push_back(m);
    for (const HostMethod& m : ui_table_view_select_methods()) v.push_back(m);
    for (const HostMethod& m : ui_table_view_extras_methods()) v.push_back(m);
    return v;
  }();
  return all;
}

}  // namespace

void ui_table_view_apply_style(Environment& env, GuestAddr t, uint32_t style) {
  ui_ext_scroll_view(env, t);
  UiTableViewState& s = ui_ext_table_view(env, t);
  s.style = style;
  // Also replaces any header height set earlier, so a caller wanting its own must set it after the
  // style.
  s.section_header_height = style == 1 ? 44.0f : 22.0f;
  if (UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), t)) {
    v->clips_to_bounds = true;
    // A grouped table's groups stand on the grouped background's pinstripes, as the system
    // colour of that name draws them.
    if (!v->background_color) {
      tv_default_background(env, t, style == 1 ? CgColorValue{0.84f, 0.86f, 0.9f, 1} : CgColorValue{1, 1, 1, 1});
      // Has to follow the default background, since it marks the colour object the view holds by
      // then.
      if (style == 1) ui_color_set_system(env, v->background_color, "groupTableViewBackgroundColor");
    }
  }
}

void ui_table_view_reload(Environment& env, GuestAddr t) { run_exclusive(env, t, true); }
// Places rows from the stored sections without questioning the data source again, unless the table
// was never loaded.
void ui_table_view_layout_rows(Environment& env, GuestAddr t) { run_exclusive(env, t, false); }

// Looks the method up in the object's class and sends no respondsToSelector:, so a guest override
// of that is not consulted. A nil object implements nothing.
bool ui_table_implements(Environment& env, GuestAddr obj, std::string_view selector) {
  if (!obj) return false;
  GuestAddr cls = env_cpu(env).memory().read_u32(obj);
  return objc_cached_method_lookup(objc_runtime(env), cls, objc_intern_selector(env, selector)).has_value();
}

// No value means that the target is nil or lacks the method, which lets callers supply their
// default with value_or; an answered 0 is a real height and is kept.
std::optional<float> ui_table_view_delegate_float(Environment& env, GuestAddr target, std::string_view selector,
                                                  std::span<const uint32_t> args) {
  return delegate_float(env, target, objc_intern_selector(env, selector), args);
}

std::span<const HostClassDescriptor> uikit_table_view_classes() {
  static const HostClassDescriptor classes[] = {{"UITableView", {}, all_methods(), "UIScrollView"}};
  return classes;
}

}  // namespace vh
