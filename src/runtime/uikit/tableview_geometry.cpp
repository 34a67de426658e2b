// The walks over a table's cached sections: content height, row rectangles, the row under a
// height and what a layout pass places. Linear in sections and rows, with f32 sums in the
// order the rows come, so every walk agrees with the others to the bit.
#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/tableview.h"

namespace vh {

namespace {

// Sums the rows of a section in order onto y.
float add_rows(const UiTableViewSection& s, float y) {
  // An empty list of heights means that every row has the uniform height.
  if (s.row_heights.empty()) {
    // Added row by row, not as count times height, because the product can round differently from
    // a running f32 sum.
    for (uint32_t r = 0; r < s.row_count; ++r) y += s.uniform_row_height;
  } else {
    for (float h : s.row_heights) y += h;
  }
  return y;
}

}  // namespace

// With a table header of 10 and a table footer of 6, a section with header 20, two rows of 44 and
// footer 5 gives 10 + 113 + 6 = 129.
float ui_table_content_height(std::span<const UiTableViewSection> sections, float table_header_h,
                              float table_footer_h) {
  float y = table_header_h;
  for (const UiTableViewSection& s : sections) y += add_rows(s, s.header_height) + s.footer_height;
  return y + table_footer_h;
}

// Nullopt for a section or row that does not exist.
std::optional<CGRect> ui_table_row_rect_in(std::span<const UiTableViewSection> sections, float table_header_h,
                                           uint32_t section, uint32_t row, float w) {
  float y = table_header_h;
  for (uint32_t i = 0; i < sections.size(); ++i) {
    const UiTableViewSection& s = sections[i];
    y += s.header_height;
    if (i == section) {
      for (uint32_t j = 0; j < s.row_count; ++j) {
        float h = s.row_height(j);
        if (j == row) return CGRect{{0, y}, {w, h}};
        y += h;
      }
      // The section was found but is too short for the row, so later sections need no look.
      return std::nullopt;
    }
    y = add_rows(s, y) + s.footer_height;
  }
  return std::nullopt;
}

// Headers, footers and the space outside the sections answer nullopt.
std::optional<UiTableRow> ui_table_row_at_y_in(std::span<const UiTableViewSection> sections, float table_header_h,
                                               float y) {
  float c = table_header_h;
  for (uint32_t i = 0; i < sections.size(); ++i) {
    const UiTableViewSection& s = sections[i];
    c += s.header_height;
    for (uint32_t j = 0; j < s.row_count; ++j) {
      float h = s.row_height(j);
      // The top edge belongs to the row and the bottom edge to the next: with rows at 30 to 74 and
      // 74 to 118, a height of 74 is in the second. A row of height 0 is never hit.
      if (c <= y && y < c + h) return UiTableRow{i, j};
      c += h;
    }
    c += s.footer_height;
  }
  return std::nullopt;
}

UiTablePlacement ui_table_place(std::span<const UiTableViewSection> sections, float table_header_h, float top,
                                float bottom, float w) {
  UiTablePlacement out;
  float y = table_header_h;
  for (uint32_t i = 0; i < sections.size(); ++i) {
    const UiTableViewSection& s = sections[i];
    // Headers are listed whether or not they cross top to bottom, unlike rows; one with no height,
    // or with neither title nor view, is left out.
    if (s.header_height > 0 && (s.header_title || s.header_view))
      out.headers.push_back({i, CGRect{{0, y}, {w, s.header_height}}});
    y += s.header_height;
    for (uint32_t j = 0; j < s.row_count; ++j) {
      float h = s.row_height(j);
      // Strict on both sides, so a row that only touches the span's edge is not placed.
      if (top < y + h && bottom > y) out.rows.push_back({i, j, CGRect{{0, y}, {w, h}}});
      y += h;
    }
    y += s.footer_height;
  }
  // The end of the last section's footer; the table footer starts here and is not counted.
  out.end_y = y;
  return out;
}

std::optional<UiTableSectionRects> ui_table_section_rects_in(std::span<const UiTableViewSection> sections,
                                                          float table_header_h, uint32_t section, float w) {
  // Checked first, since the section is indexed directly below.
  if (section >= sections.size()) return std::nullopt;
  float y = table_header_h;
  for (uint32_t i = 0; i < section; ++i) y = add_rows(sections[i], y + sections[i].header_height) + sections[i].footer_height;
  const UiTableViewSection& s = sections[section];
  // From y 10 with header 20, two rows of 44 and footer 5, rows_top is 30, rows_end 118 and end
  // 123, so the section is 113 high.
  float rows_top = y + s.header_height, rows_end = add_rows(s, rows_top), end = rows_end + s.footer_height;
  return UiTableSectionRects{CGRect{{0, y}, {w, end - y}}, CGRect{{0, y}, {w, s.header_height}},
                             CGRect{{0, rows_end}, {w, s.footer_height}}};
}

// A count with the top bit set is a negative guest integer: an answer of -1 arrives as 0xFFFFFFFF
// and counts as 0 rows, not four billion.
uint32_t ui_table_count_from_answer(uint32_t answer) { return answer >= 0x80000000u ? 0 : answer; }

}  // namespace vh
