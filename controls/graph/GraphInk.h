#pragma once
// Where a layer of the graph may hold ink: for each strip of kStripColumns columns of its
// picture, the run of rows its shapes may reach; every other pixel is transparent. A curve
// found from the boxes of its segments inks a strip only in the rows it crosses there, so a
// curve that wanders across the plot is composited and put into the editor over those alone,
// not over every row it reaches somewhere.
#include <cstddef>
#include <vector>

class GraphInk {
 public:
  static constexpr int kStripColumns = 64;

  // A run of rows [top, bottom) of a picture.
  struct Rows {
    int top = 0;
    int bottom = 0;
    bool Empty() const { return top >= bottom; }
    bool Holds(int y) const { return y >= top && y < bottom; }
    Rows Union(const Rows& o) const;
    Rows Intersect(const Rows& o) const;
    bool operator==(const Rows&) const = default;
  };

  // No ink, in a picture of the given width (its strips are made only when the width changes).
  void Reset(int width);
  // The rows in every strip.
  void Fill(Rows rows);
  // The pixels the box [x0, x1] x [y0, y1] of picture coordinates meets, widened to whole
  // pixels.
  void AddBox(double x0, double y0, double x1, double y1);
  // Adds what the other ink holds (of the same width).
  void Add(const GraphInk& o);
  // Each strip cut to the rows.
  void Cut(Rows within);
  int Width() const { return mWidth; }
  int Strips() const { return static_cast<int>(mStrips.size()); }
  Rows Strip(int s) const { return mStrips[static_cast<std::size_t>(s)]; }
  // The columns [left, right) of strip s.
  int Left(int s) const { return s * kStripColumns; }
  int Right(int s) const;
  // The rows of every strip together.
  Rows All() const;
  bool Empty() const { return All().Empty(); }

 private:
  int mWidth = 0;
  std::vector<Rows> mStrips;
};
