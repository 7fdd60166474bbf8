// A small editor with a control of each drawing kind, rendered headless and compared with the
// golden picture tests/framework/graphics/golden/fixture_editor.png. Pixels away from text must match
// within one step per channel; inside text boxes only the amount of ink is compared, since
// glyph shapes may differ slightly between FreeType versions. Set KV_UPDATE_GOLDEN=1 to write
// a new golden picture after checking the rendered one by eye.
#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "platform/imaging/CairoPixels.h"
#include "platform/imaging/Draw.h"
#include "platform/imaging/Png.h"
#include "tests/support/GfxTestPlug.h"
#include "tests/support/ReferencePicture.h"

namespace {

constexpr int kW = 240;
constexpr int kH = 120;

// An image strip control: shows the frame of its value.
class StripControl : public IControl {
 public:
  StripControl(IPlugBase* plug, IRECT r, int paramIdx, IImage image)
      : IControl(plug, IRECTResize(r.left, r.top, r.W(), r.H()), paramIdx), mImage(image) {}
  bool Draw(IGraphics* g) override {
    const int frame = 1 + static_cast<int>(mValue * (mImage.N - 1) + 0.5);
    return g->DrawBitmap(&mImage, &mRECT, frame, &mBlend);
  }
  IImage mImage;
};

// Rectangles: a filled rounded box with an outline, a plain outline, a translucent fill.
class ShapeControl : public IControl {
 public:
  ShapeControl(IPlugBase* plug, IRECT r) : IControl(plug, IRECTResize(r.left, r.top, r.W(), r.H())) {}
  bool Draw(IGraphics* g) override {
    const IColor fill(255, 40, 90, 160), edge(255, 220, 220, 240), glass(96, 255, 255, 255);
    IRECT box(mRECT.left, mRECT.top, mRECT.left + 40, mRECT.bottom);
    g->FillRoundRect(&fill, &box, &mBlend, 6, true);
    g->DrawRoundRect(&edge, &box, &mBlend, 6, true);
    IRECT frame(mRECT.left + 46, mRECT.top, mRECT.right, mRECT.bottom);
    g->DrawRect(&edge, &frame, &mBlend);
    IRECT inner(frame.left + 4, frame.top + 4, frame.right - 4, frame.bottom - 4);
    g->FillRectArea(&glass, &inner, &mBlend);
    return true;
  }
};

// Lines: plain, anti-aliased and sub-pixel.
class LinesControl : public IControl {
 public:
  LinesControl(IPlugBase* plug, IRECT r) : IControl(plug, IRECTResize(r.left, r.top, r.W(), r.H())) {}
  bool Draw(IGraphics* g) override {
    const float l = static_cast<float>(mRECT.left), t = static_cast<float>(mRECT.top);
    const float w = static_cast<float>(mRECT.W()), h = static_cast<float>(mRECT.H());
    const IColor yellow = ColorYellow, green(200, 0, 255, 120), orange = ColorOrange;
    g->DrawLine(&yellow, l, t + h - 1, l + w - 1, t, &mBlend, false);
    g->DrawLine(&green, l, t, l + w - 1, t + h - 1, &mBlend, true);
    for (int i = 0; i < 4; ++i)
      g->DrawLineF(&orange, l + 2.0f, t + 3.3f + i * 4.25f, l + w - 3.0f, t + 5.6f + i * 4.25f,
                   &mBlend, true);
    return true;
  }
};

// A text label.
class LabelControl : public IControl {
 public:
  LabelControl(IPlugBase* plug, IRECT r, const char* text, IText style)
      : IControl(plug, IRECTResize(r.left, r.top, r.W(), r.H())), mLabel(text) {
    mText = style;
  }
  bool Draw(IGraphics* g) override { return g->DrawTextBlock(&mText, mLabel, &mRECT); }
  const char* mLabel;
};

// A vector-drawn control: cairo draws into a surface of its own for this one draw, the pixels
// are swapped into the editor's word and handed over as a wrapped one-frame image.
class CairoControl : public IControl {
 public:
  CairoControl(IPlugBase* plug, IRECT r, int paramIdx)
      : IControl(plug, IRECTResize(r.left, r.top, r.W(), r.H()), paramIdx) {}
  bool Draw(IGraphics* g) override {
    const int w = mRECT.W(), h = mRECT.H();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.5);
    cairo_arc(cr, w / 2.0, h / 2.0, h / 2.0 - 1.0, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, 3.0);
    cairo_set_source_rgba(cr, 1.0, 0.2, 0.1, 1.0);
    cairo_arc(cr, w / 2.0, h / 2.0, h / 2.0 - 4.0, -M_PI / 2.0, -M_PI / 2.0 + mValue * 2.0 * M_PI);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    unsigned char* bytes = cairo_image_surface_get_data(s);
    kvimg::ConvertCairoRows(bytes, w, h, cairo_image_surface_get_stride(s));
    auto* px = reinterpret_cast<kvimg::Pixel*>(bytes);
    const int span = cairo_image_surface_get_stride(s) / 4;
    kvimg::WrapBitmap wrapped(px, w, h, span);
    IImage img(&wrapped);
    g->DrawBitmap(&img, &mRECT, 1, &mBlend);
    cairo_surface_destroy(s);
    return true;
  }
};

std::string WriteStripPng(const std::string& dir) {
  // Four stacked 30 x 20 frames: a bar that grows with the frame, over a dark gradient.
  kvimg::MemBitmap strip(30, 80);
  for (int f = 0; f < 4; ++f) {
    for (int y = 0; y < 20; ++y)
      kvimg::FillRect(&strip, 0, f * 20 + y, 30, 1, kvimg::MakeWord(255, 20, 20 + 3 * y, 40), 1.0f,
                      kvimg::kBlendCopy);
    kvimg::FillRect(&strip, 3, f * 20 + 6, 6 + 7 * f, 8, kvimg::MakeWord(255, 90, 230, 90), 1.0f,
                    kvimg::kBlendCopy);
  }
  const std::string path = dir + "kv_fixture_strip.png";
  kvimg::WritePng(path, strip);
  return path;
}


// Builds the fixture editor; returns the text boxes (where text is compared by ink only).
std::vector<IRECT> BuildFixture(EditorFixture& f) {
  IGraphics* g = f.graphics;
  const IColor bg(255, 28, 30, 36);
  g->AddBackgroundPanel(&bg);
  IImage strip = g->LoadBitmapResource(1, "kv_fixture_strip.png", 4, false);
  auto* meter = new StripControl(f.plug, IRECT(8, 8, 38, 28), 3, strip);
  g->AppendControl(meter);
  IImage big = g->GetScaledBitmap(&strip, 45, 120);
  g->AppendControl(new StripControl(f.plug, IRECT(44, 8, 89, 38), -1, big));
  auto* grey = new StripControl(f.plug, IRECT(8, 34, 38, 54), -1, strip);
  g->AppendControl(grey);
  grey->SetGrayed(true);
  g->AppendControl(new ShapeControl(f.plug, IRECT(96, 8, 170, 38)));
  g->AppendControl(new LinesControl(f.plug, IRECT(176, 8, 232, 38)));
  g->AppendControl(new CairoControl(f.plug, IRECT(176, 44, 232, 100), 3));
  IText left(13, ColorWhite, "Verdana", IText::kStyleNormal, IText::kAlignNear);
  IText centre(12, IColor(255, 255, 200, 80), "Verdana", IText::kStyleBold, IText::kAlignCenter,
               IText::kVAlignMiddle);
  IText right(11, IColor(180, 160, 220, 255), "Verdana", IText::kStyleNormal, IText::kAlignFar,
              IText::kVAlignBottom);
  const IRECT boxes[] = {IRECT(8, 62, 168, 78), IRECT(8, 80, 168, 96), IRECT(8, 98, 168, 114)};
  g->AppendControl(new LabelControl(f.plug, boxes[0], "-23.0 LUFS", left));
  g->AppendControl(new LabelControl(f.plug, boxes[1], "Short-term", centre));
  g->AppendControl(new LabelControl(f.plug, boxes[2], "True peak -1.0 dBTP", right));
  auto* add = new ShapeControl(f.plug, IRECT(96, 44, 170, 56));
  add->mBlend = IChannelBlend(IChannelBlend::kBlendAdd, 0.5f);
  g->AppendControl(add);
  f.plug->GetParam(3)->mValue = 0.7;
  f.plug->RefreshParamControls();
  // The text boxes widened by a pixel, for glyphs that reach past their box.
  std::vector<IRECT> out;
  for (const IRECT& b : boxes) out.emplace_back(b.left - 1, b.top - 2, b.right + 1, b.bottom + 2);
  return out;
}

std::string GoldenPath() { return std::string(KV_SOURCE_DIR) + "/tests/framework/graphics/golden/fixture_editor.png"; }

}  // namespace

// ctest runs tests in parallel processes: each gets a folder of its own for the files it writes.
static std::string ProcessTempDir() {
  const std::string dir = ::testing::TempDir() + "kvgfx_" + std::to_string(getpid()) + "/";
  mkdir(dir.c_str(), 0700);
  return dir;
}

TEST(FixtureEditorTest, RendersLikeTheGoldenPicture) {
  const std::string dir = ProcessTempDir();
  WriteStripPng(dir);
  EditorFixture f(kW, kH, dir);
  const std::vector<IRECT> textBoxes = BuildFixture(f);
  ASSERT_TRUE(f.graphics->Tick());
  const kvimg::Bitmap& screen = f.graphics->mScreen;
  const std::string rendered = dir + "fixture_editor_rendered.png";
  ASSERT_TRUE(f.graphics->WriteScreenPng(rendered));
  reftest::Comparison c;
  c.textBoxes = textBoxes;
  c.backdrop = 28 + 30 + 36;  // the background panel's grey
  reftest::ExpectLikeReference(screen, GoldenPath(), rendered, c);
}

TEST(FixtureEditorTest, IncrementalRepaintMatchesFullRepaint) {
  const std::string dir = ProcessTempDir();
  WriteStripPng(dir);
  EditorFixture inc(kW, kH, dir);
  BuildFixture(inc);
  inc.graphics->Tick();
  // The plug-in changes the bound parameter: only the two controls bound to it repaint.
  inc.graphics->mBlits.clear();
  inc.graphics->SetParamControlsFromPlug(3, 0.25, true);
  ASSERT_TRUE(inc.graphics->Tick());
  ASSERT_EQ(inc.graphics->mBlits.size(), 1u);
  EXPECT_EQ(inc.graphics->mBlits[0], IRECT(8, 8, 232, 100));

  EditorFixture full(kW, kH, dir);
  BuildFixture(full);
  full.graphics->SetParamControlsFromPlug(3, 0.25, true);
  full.graphics->Tick();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(inc.graphics->mScreen.At(x, y), full.graphics->mScreen.At(x, y)) << x << "," << y;
}
