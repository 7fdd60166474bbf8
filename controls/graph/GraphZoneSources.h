#pragma once
// The zone gradient the main curve's area and stroke are painted with, rendered once into
// pixels of the plot's size for each look (plot size, zone colours and splits, alpha raise) and
// kept: an image source composites each span of a curve in one pass, where the gradient would
// be worked out again for every pixel of every frame. The pixels are those the gradient gives,
// so a layer looks the same either way.
#include <cairo.h>

#include <array>
#include <vector>

#include "controls/graph/GraphSettings.h"

class GraphZoneSources {
 public:
  // The alpha raises of the looks kept, one source each.
  static constexpr std::array<int, 2> kAlphaRaises = {0, 96};

  // Renders the sources anew for a plot of w x h pixels when the look changed. On the editor's
  // thread, before the layer jobs that read them start.
  void Prepare(const GraphZones& zones, int w, int h);
  // A source for cr of the zones with alpha raised by adj, its pixels shared with every other
  // job's (each job makes its own surface over them: cairo's surfaces and patterns are not
  // shared between threads). False when there is none of that raise or size: the caller
  // paints the gradient itself.
  bool SetSource(cairo_t* cr, int adj, int w, int h) const;

 private:
  struct Look {
    int w = 0, h = 0;
    std::array<IColor, kvgraph::kNumZones> colours{};
    std::array<double, kvgraph::kNumSplits> splits{};
    bool operator==(const Look&) const = default;
  };
  Look mLook;
  bool mReady = false;
  int mStride = 0;
  std::array<std::vector<unsigned char>, kAlphaRaises.size()> mPixels;
};
