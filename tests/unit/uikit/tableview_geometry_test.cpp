/*
 * Checks the vertical geometry of a table: which rows and headers are placed, where a row lies,
 * which row is at a height, and how high the content is. Sections are built as plain records by
 * two helpers, one with a shared row height and one with a height per row, and passed straight to
 * the functions, so no table view object is needed.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/uikit/records/table_view.h"
#include "runtime/uikit/tableview.h"

namespace vh {
namespace {

UiTableViewSection uniform(uint32_t rows, float h, float header = 0, float footer = 0, bool titled = false) {
  UiTableViewSection s;
  s.row_count = rows;
  s.uniform_row_height = h;
  s.header_height = header;
  s.footer_height = footer;
  if (titled) s.header_title = "t";
  return s;
}
// The count comes from the list, so the two agree.
UiTableViewSection listed(std::vector<float> heights) {
  UiTableViewSection s;
  s.row_count = uint32_t(heights.size());
  s.row_heights = std::move(heights);
  return s;
}

// A plain 480-point table of 44-point rows: rows 0-10 intersect [0, 480) (row 10 spans 440-484);
// after scrolling by 44, row 0 (0-44) no longer does and row 11 does.
TEST(TableGeometry, VisibleRowsUseStrictIntersection) {
  std::vector<UiTableViewSection> s{uniform(100, 44)};
  UiTablePlacement p = ui_table_place(s, 0, 0, 480, 320);
  ASSERT_EQ(p.rows.size(), 11u);
  EXPECT_EQ(p.rows.front().row, 0u);
  EXPECT_EQ(p.rows.back().row, 10u);
  EXPECT_FLOAT_EQ(p.rows.back().rect.origin.y, 440);
  p = ui_table_place(s, 0, 44, 524, 320);
  ASSERT_EQ(p.rows.size(), 11u);
  EXPECT_EQ(p.rows.front().row, 1u);
  EXPECT_EQ(p.rows.back().row, 11u);
  // A row whose top equals the visible bottom gets nothing.
  p = ui_table_place(s, 0, 0, 440, 320);
  EXPECT_EQ(p.rows.back().row, 9u);
  // The end covers all 100 rows, not just the visible ones: 100 × 44.
  EXPECT_FLOAT_EQ(p.end_y, 4400);
}

// Headers are noted for every section with a positive height and a title or view, visible or not.
TEST(TableGeometry, HeadersNotedForTitledSectionsOnly) {
  // Section 1 has a height but no title, section 2 a title but no height; neither is noted, though
  // section 1's 10 points still push later sections down.
  std::vector<UiTableViewSection> s{uniform(2, 44, 22, 0, true), uniform(2, 44, 10), uniform(1, 44, 0, 0, true),
                                    uniform(50, 44, 22, 0, true)};
  s[3].header_title.reset();
  // A view without a title is enough. This header starts at 352, below the visible bottom of 200,
  // and is still noted.
  s[3].header_view = 0x1000;
  UiTablePlacement p = ui_table_place(s, 100, 0, 200, 320);
  ASSERT_EQ(p.headers.size(), 2u);
  EXPECT_EQ(p.headers[0].section, 0u);
  EXPECT_FLOAT_EQ(p.headers[0].rect.origin.y, 100);
  EXPECT_EQ(p.headers[1].section, 3u);
  EXPECT_FLOAT_EQ(p.headers[1].rect.origin.y, 100 + 22 + 88 + 10 + 88 + 44);
}

TEST(TableGeometry, RowRectAndRowAtY) {
  // A 100-point table header and a titled plain section: row 0 at 122.
  std::vector<UiTableViewSection> s{uniform(3, 44, 22, 0, true), listed({10, 20}), uniform(0, 44, 10, 10)};
  s[1].footer_height = 5;
  auto r = ui_table_row_rect_in(s, 100, 0, 0, 320);
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->origin.y, 122);
  EXPECT_FLOAT_EQ(r->size.width, 320);
  r = ui_table_row_rect_in(s, 100, 1, 1, 320);
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->origin.y, 122 + 132 + 10);
  EXPECT_FLOAT_EQ(r->size.height, 20);
  // One past the last row, a section without rows, and a section that does not exist.
  EXPECT_FALSE(ui_table_row_rect_in(s, 100, 0, 3, 320));
  EXPECT_FALSE(ui_table_row_rect_in(s, 100, 2, 0, 320));
  EXPECT_FALSE(ui_table_row_rect_in(s, 100, 7, 0, 320));

  // A row owns its top edge but not its bottom: 165.9 is row 0 and 166 row 1. Heights in a header
  // or footer, outside the table or NaN give no row.
  struct Case {
    float y;
    bool some;
    uint32_t section, row;
  } cases[] = {{50, false, 0, 0},  {110, false, 0, 0}, {122, true, 0, 0}, {165.9f, true, 0, 0},
               {166, true, 0, 1},  {253.9f, true, 0, 2}, {254, true, 1, 0}, {283.9f, true, 1, 1},
               {284, false, 0, 0}, {1e9f, false, 0, 0}, {-1, false, 0, 0}, {NAN, false, 0, 0}};
  for (const Case& c : cases) {
    auto a = ui_table_row_at_y_in(s, 100, c.y);
    ASSERT_EQ(bool(a), c.some) << c.y;
    if (a) {
      EXPECT_EQ(*a, (UiTableRow{c.section, c.row})) << c.y;
    }
  }
}

TEST(TableGeometry, ContentHeightAndCounts) {
  // An empty section still takes its header and footer.
  EXPECT_FLOAT_EQ(ui_table_content_height(std::vector{uniform(0, 44, 10, 10)}, 0, 0), 20);
  EXPECT_FLOAT_EQ(ui_table_content_height(std::vector{uniform(3, 44)}, 0, 0), 132);
  // A negative row height is added as it stands, not clamped: the sum is 79.5.
  EXPECT_FLOAT_EQ(ui_table_content_height(std::vector{listed({1.5f, -3}), uniform(1, 44, 22, 0)}, 7, 8),
                  7 + 1.5f - 3 + 22 + 44 + 8);
  EXPECT_EQ(ui_table_count_from_answer(3), 3u);
  EXPECT_EQ(ui_table_count_from_answer(0x7FFFFFFF), 0x7FFFFFFFu);
  // Answers with the top bit set are negative as signed 32-bit numbers and count as no rows.
  EXPECT_EQ(ui_table_count_from_answer(0xFFFFFFFF), 0u);
  EXPECT_EQ(ui_table_count_from_answer(0x80000000), 0u);
}

}  // namespace
}  // namespace vh
