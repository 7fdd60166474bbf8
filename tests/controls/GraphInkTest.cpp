// Where a graph layer may hold ink: the boxes of its shapes mark the rows of every strip of
// columns they meet, widened to whole pixels, and nothing outside the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "controls/graph/GraphInk.h"

namespace {

using Rows = GraphInk::Rows;

TEST(GraphInkTest, ABoxMarksTheRowsOfTheStripsItMeets) {
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
    std::vector<Rows> strips;  // of a picture 150 wide: strips of 64, 64 and 22 columns
  };
  // clang-format off
  const Case cases[] = {
      {"within one strip",           3.0, 10.2, 9.5, 20.7,    {{10, 21}, {}, {}}},
      {"on whole pixels",            0.0, 10.0, 63.0, 20.0,   {{10, 21}, {}, {}}},
      {"across a strip's edge",      63.5, -2.5, 64.0, 4.0,   {{-3, 5}, {-3, 5}, {}}},
      {"over every strip",           -40.0, 5.0, 900.0, 6.0,  {{5, 7}, {5, 7}, {5, 7}}},
      {"left of the picture",        -9.0, 5.0, -0.5, 6.0,    {{}, {}, {}}},
      {"right of the picture",       150.0, 5.0, 170.0, 6.0,  {{}, {}, {}}},
      {"turned over",                20.0, 5.0, 10.0, 6.0,    {{}, {}, {}}},
      {"not a number",               std::nan(""), 5.0, 10.0, 6.0, {{}, {}, {}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    GraphInk ink;
    ink.Reset(150);
    ASSERT_EQ(ink.Strips(), 3);
    ink.AddBox(c.x0, c.y0, c.x1, c.y1);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(ink.Strip(s), c.strips[s]) << c.what << ", strip " << s;
  }
}

TEST(GraphInkTest, InkJoinsCutsAndStartsAnew) {
  GraphInk a, b;
  a.Reset(130);
  b.Reset(130);
  EXPECT_EQ(a.Right(2), 130);  // the last strip is cut to the picture
  a.AddBox(10, 40, 20, 49.5);
  b.AddBox(70, 5, 80, 9);
  b.AddBox(12, 60, 14, 70);
  a.Add(b);
  EXPECT_EQ(a.Strip(0), (Rows{40, 71}));
  EXPECT_EQ(a.Strip(1), (Rows{5, 10}));
  EXPECT_EQ(a.All(), (Rows{5, 71}));
  a.Cut(Rows{45, 100});
  EXPECT_EQ(a.Strip(0), (Rows{45, 71}));
  EXPECT_TRUE(a.Strip(1).Empty());
  a.Fill(Rows{3, 4});
  EXPECT_EQ(a.Strip(2), (Rows{3, 4}));
  a.Reset(130);
  EXPECT_TRUE(a.Empty());
}

}  // namespace
