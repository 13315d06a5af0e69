// The list's movement rules on the browsing state alone.
#include "main/paging.h"

#include <gtest/gtest.h>

#include <ostream>

namespace bluefern {

// Declared outside the unnamed namespace so that GoogleTest's lookup by argument type finds it; a
// failed comparison then prints the three values.
std::ostream& operator<<(std::ostream& out, const BrowseState& s) {
  return out << "{SelRow " << s.SelRow << ", PageCount " << s.PageCount << ", TopRecord "
             << s.TopRecord << "}";
}

namespace {

// The state right after opening a phone book of n entries: last page, bottom-of-file row.
BrowseState Opened(RecordNumber n) {
  BrowseState s;
  // Leaves 15 entries and the bottom-of-file row on a 16-row page: 40 entries open at 26 with row
  // 16 selected. With 1 entry, 1 - 14 is raised to 1 and row 2 is selected.
  s.TopRecord = std::max<RecordNumber>(n - 14, 1);
  s.PageCount = PageCountFor(s.TopRecord, n);
  s.SelRow = s.PageCount + 1;
  return s;
}

BrowseState At(RecordNumber top, RecordNumber sel, RecordNumber n) {
  return {sel, PageCountFor(top, n), top};
}

struct Step {
  Movement move;
  BrowseState after;
  Redraw redraw;
};

// The steps in a phone book of n entries.
void ExpectSteps(const char* name, RecordNumber n, BrowseState state,
                 std::initializer_list<Step> steps) {
  int i = 0;
  for (const Step& step : steps) {
    MoveResult result = PlanMove(step.move, state, n);
    EXPECT_EQ(result.state, step.after) << name << ", step " << i << " from " << state;
    EXPECT_EQ(result.redraw, step.redraw) << name << ", step " << i;
    // The next step starts from the state PlanMove returned, not the expected one, so one wrong
    // step can make later ones fail too; read the first failure first.
    state = result.state;
    ++i;
  }
}

using enum Movement;

TEST(PagingTest, EdgeCases) {
  ExpectSteps("one entry", 1, Opened(1),
              {{kDown, At(1, 2, 1), Redraw::kNothing},
               {kUp, At(1, 1, 1), Redraw::kTwoRows},
               {kUp, At(1, 1, 1), Redraw::kNothing},
               {kDown, At(1, 2, 1), Redraw::kTwoRows},
               {kPgUp, At(1, 1, 1), Redraw::kTwoRows},
               {kPgDn, At(1, 2, 1), Redraw::kTwoRows},
               {kPgDn, At(1, 2, 1), Redraw::kNothing}});
  ExpectSteps("16 entries", 16, Opened(16),
              {{kPgUp, At(1, 16, 16), Redraw::kReload}, {kPgDn, At(16, 2, 16), Redraw::kReload}});
  ExpectSteps("40 entries from the top", 40, At(1, 16, 40),
              {{kDown, At(2, 16, 40), Redraw::kReload}});
  // A page moves by 15, so one entry stays in view: 1, 16, 31. From 31 only 10 entries are left,
  // so the selection drops from row 16 to 11, the bottom-of-file row.
  ExpectSteps("40 entries paging down", 40, At(1, 16, 40),
              {{kPgDn, At(16, 16, 40), Redraw::kReload},
               {kPgDn, At(31, 11, 40), Redraw::kReload},
               {kPgDn, At(31, 11, 40), Redraw::kNothing}});
  ExpectSteps("a further PgDn selects the bottom-of-file row", 40, At(31, 4, 40),
              {{kPgDn, At(31, 11, 40), Redraw::kTwoRows}});
  ExpectSteps("PgUp stops at the first entry", 40, At(10, 5, 40),
              {{kPgUp, At(1, 5, 40), Redraw::kReload}, {kPgUp, At(1, 1, 40), Redraw::kTwoRows}});
  ExpectSteps("Up at row 1 scrolls by one", 40, At(7, 1, 40),
              {{kUp, At(6, 1, 40), Redraw::kReload}});
}

// 25 scrolls lead from top 1 to 26, where entries 26 to 40 fill rows 1 to 15; the other 75 presses
// must change nothing. Row 16 lies past PageCount, so no entry is selected.
TEST(PagingTest, ScrollingDownStopsWithTheBottomOfFileRowOnRow16) {
  BrowseState state = At(1, 16, 40);
  for (int i = 0; i < 100; ++i) state = PlanMove(kDown, state, 40).state;
  EXPECT_EQ(state, At(26, 16, 40));
  EXPECT_EQ(state.PageCount, 15);
  EXPECT_FALSE(state.EntrySelected());
}

TEST(PagingTest, CountsPastSixteenBits) {
  ExpectSteps("40 000 entries", 40000, Opened(40000),
              {{kPgUp, At(39971, 16, 40000), Redraw::kReload},
               {kPgDn, At(39986, 16, 40000), Redraw::kReload}});
  EXPECT_EQ(Opened(40000).TopRecord, 39986);
}

}  // namespace
}  // namespace bluefern
