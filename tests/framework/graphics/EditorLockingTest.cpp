// The draw cycle holds the plug-in mutex, so the audio thread's control updates never meet a
// control that is being tested or drawn.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "tests/support/GfxTestPlug.h"

namespace {

// True when another thread could take the plug-in mutex right now.
bool MutexFreeForOthers(IPlugBase* plug) {
  return std::async(std::launch::async, [plug] {
           if (!plug->mPlugLock.try_lock()) return false;
           plug->mPlugLock.unlock();
           return true;
         }).get();
}

class LockProbe : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  bool NeedsRedraw() override {
    mFreeInTest = MutexFreeForOthers(mPlug);
    return ProbeControl::NeedsRedraw();
  }
  bool Draw(IGraphics* g) override {
    mFreeInDraw = MutexFreeForOthers(mPlug);
    return ProbeControl::Draw(g);
  }
  bool mFreeInTest = true;
  bool mFreeInDraw = true;
};

}  // namespace

TEST(EditorLockingTest, RedrawTestAndDrawHoldThePlugInMutex) {
  EditorFixture f;
  auto* c = new LockProbe(f.plug, IRECT(0, 0, 10, 10), 3);
  f.graphics->AppendControl(c);
  ASSERT_TRUE(MutexFreeForOthers(f.plug));
  ASSERT_TRUE(f.graphics->Tick());
  EXPECT_FALSE(c->mFreeInTest);
  EXPECT_FALSE(c->mFreeInDraw);
  EXPECT_TRUE(MutexFreeForOthers(f.plug));  // and releases it afterwards
}

TEST(EditorLockingTest, AudioThreadUpdatesWhileTheEditorDraws) {
  EditorFixture f;
  ProbeControl* c = f.Add(IRECT(0, 0, 50, 50), 3);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int i = 1; i <= 2000; ++i) {
      std::lock_guard<std::recursive_mutex> lock(f.plug->mPlugLock);
      f.graphics->SetParameterFromPlugAndNotify(3, (i % 100) / 100.0, true);
    }
    done.store(true);
  });
  for (int i = 0; i < 100 || !done.load(); ++i) f.graphics->Tick();
  audio.join();
  EXPECT_GT(c->mDraws, 0);
  EXPECT_DOUBLE_EQ(c->mValue, 0.0);  // the last value pushed, 2000 % 100 / 100
  EXPECT_DOUBLE_EQ(f.plug->GetParam(3)->mValue, 0.0);
}
