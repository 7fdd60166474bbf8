// The module's group: declaration, effect types per channel configuration, view class.
#include <gtest/gtest.h>

#include <memory>

#include "framework/rtas/editor/IPlugCustomUICarbon.h"
#include "framework/rtas/IPlugGroup.h"
#include "framework/rtas/PlugDeclaration.h"
#include "tests/framework/rtas/InProcess.h"

using hostlib::FourCC;

TEST(GroupTest, CategoryTextGivesItsBits) {
  struct Case {
    const char* text;
    std::int32_t bits;
  };
  // The match is exact and case-sensitive. Unknown, empty or null text falls back to 8192, the
  // same bits as "Surround", while "None" is an entry of its own that gives 0.
  for (const Case& c : {Case{"SoundField", 512}, Case{"None", 0}, Case{"EQ", 1},
                        Case{"NoiseReduction", 128}, Case{"Dither", 256}, Case{"Surround", 8192},
                        Case{"", 8192}, Case{"soundfield", 8192}})
    EXPECT_EQ(kvrtas::CategoryBitsForText(c.text), c.bits) << c.text;
  EXPECT_EQ(kvrtas::CategoryBitsForText(nullptr), 8192);
}

TEST(GroupTest, StemFormatsByChannelCount) {
  // Indexed by channel count from 0 to 10. The stem values are not consecutive: 7 channels give 8
  // and 8 channels give 12. -1 means that the count has no format.
  const std::int32_t expected[] = {-1, 0, 1, 2, 3, 5, 6, 8, 12, -1, -1};
  for (int n = 0; n <= 10; ++n) EXPECT_EQ(kvrtas::StemFormatForChannels(n), expected[n]) << n;
  EXPECT_EQ(kvrtas::StemFormatForChannels(-1), -1);
}

TEST(GroupTest, DeclaresMakerProductAndEightEffectTypes) {
  auto module = hosttest::OpenInProcessModule();
  ASSERT_TRUE(module);
  hostlib::HostGroup* g = module->Group();
  EXPECT_STREQ(g->MakerName(), "Brindlecor");
  EXPECT_EQ(g->MakerCode(), FourCC("WRDN"));
  EXPECT_STREQ(g->ProductName(), "Korvanelle");
  EXPECT_EQ(g->ProductNumber(), 2);
  EXPECT_TRUE(g->HasCapability(14));
  EXPECT_TRUE(g->HasViewClass("IPlugDigiView"));
  ASSERT_EQ(g->NumEffectTypes(), 8);
  const hostlib::OSType codes[] = {FourCC("EFN1"), FourCC("EFN2"), FourCC("EFN3"), FourCC("EFN4"),
                                   FourCC("EFN5"), FourCC("EFN6"), FourCC("EFN7"), FourCC("EFN8")};
  // In the same order as the type codes above, so effect type i serves i + 1 channels: EFN7 has
  // stem 8.
  const std::int32_t stems[] = {0, 1, 2, 3, 5, 6, 8, 12};
  for (int i = 0; i < 8; ++i) {
    hostlib::HostEffectType* t = g->EffectTypeAt(i);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TypeCode(), codes[i]);
    EXPECT_EQ(t->PlugInCode(), FourCC("WR29"));
    EXPECT_EQ(t->CategoryBits(), 512);
    EXPECT_STREQ(t->Name(), "Korvanelle");
    EXPECT_EQ(t->QueryCapability(32), 6);
    EXPECT_EQ(t->InputStem(), stems[i]);
    EXPECT_EQ(t->OutputStem(), stems[i]);
    EXPECT_EQ(t->SideChainStem(), 0);
    ASSERT_EQ(t->NumCapabilities(), 3);
    EXPECT_EQ(t->CapabilityAt(0), 8);
    EXPECT_EQ(t->CapabilityAt(1), 48);
    EXPECT_EQ(t->CapabilityAt(2), 55);
  }
  EXPECT_EQ(g->EffectTypeAt(8), nullptr);
}

TEST(GroupTest, PairsBeyondTheTypeCodeListMakeNoType) {
  IPlugGroup g;
  // Ten pairs meet a list of eight type codes, so the last two are dropped. Type 7 still comes
  // from 8-8, not from the later 2-2 or 1-1.
  g.RegisterEffectTypesFor("1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8 2-2 1-1", 512);
  ASSERT_EQ(g.NumEffectTypes(), 8);
  EXPECT_EQ(g.EffectTypeAt(7)->TypeCode(), FourCC("EFN8"));
  EXPECT_EQ(g.EffectTypeAt(7)->InputStem(), 12);
}

TEST(GroupTest, UnreadablePositionsDoNotAdvanceTheTypeCounter) {
  IPlugGroup g;
  // 1-1 takes EFN1, x is skipped without using up a code, 9-9 takes EFN2 although no stem fits
  // nine channels, and 2-2 takes EFN3.
  g.RegisterEffectTypesFor("1-1 x 9-9 2-2", 8);
  ASSERT_EQ(g.NumEffectTypes(), 3);
  EXPECT_EQ(g.EffectTypeAt(1)->TypeCode(), FourCC("EFN2"));
  EXPECT_EQ(g.EffectTypeAt(1)->InputStem(), -1);  // 9 channels
  EXPECT_EQ(g.EffectTypeAt(2)->TypeCode(), FourCC("EFN3"));
  EXPECT_EQ(g.EffectTypeAt(2)->InputStem(), 1);
  EXPECT_EQ(g.EffectTypeAt(2)->CategoryBits(), 8);
}

TEST(GroupTest, TheHostViewClassMakesAnUnlinkedDigiView) {
  auto module = hosttest::OpenInProcessModule();
  ASSERT_TRUE(module);
  // static_cast checks nothing at run time, so this relies on the in-process group being a
  // CEffectGroup.
  auto* group = static_cast<hostlib::CEffectGroup*>(module->Group());
  // The caller owns the view that CreateView returns, so a unique_ptr takes it at once.
  std::unique_ptr<hostlib::CCustomView> view(group->CreateView("IPlugDigiView"));
  auto* digi = dynamic_cast<IPlugDigiView*>(view.get());
  ASSERT_NE(digi, nullptr);
  EXPECT_EQ(digi->mGlue, nullptr);
  EXPECT_EQ(group->CreateView("Other"), nullptr);
}
