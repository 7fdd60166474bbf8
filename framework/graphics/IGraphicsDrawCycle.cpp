// The editor's draw cycle: the redraw test, the paint of what changed, and the backdrops kept
// beneath the controls that change often.
//
// The back buffer holds what a paint of every control in list order gives. A paint keeps it so
// by painting only the changes: for each control that changed, the area of its old and new
// pixels, drawn either from an empty picture (every control meeting the area, in list order) or
// from the control's kept backdrop (the control and those above it). Passes from an empty
// picture go first, then those from backdrops in list order; each pass brings the backdrops of
// the controls above its start up to date where it drew, so a later pass from a backdrop never
// puts back pixels that a change beneath has made stale.
#include <algorithm>
#include <cstring>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/PlugLock.h"

namespace {

bool Drawable(const IControl& c) { return !c.mHide && !c.mDrawSuppressed && !c.mRECT.Empty(); }

IRECT BufferRect(const kvimg::Bitmap* b) {
  return b && !b->IsEmpty() ? IRECT(0, 0, b->Width(), b->Height()) : IRECT();
}

// The empty picture a fresh back buffer holds, in r.
void ClearArea(kvimg::Bitmap* b, const IRECT& r) {
  for (int y = r.top; y < r.bottom; ++y)
    std::memset(b->Row(y) + r.left, 0, static_cast<std::size_t>(r.W()) * sizeof(kvimg::Pixel));
}

bool Touches(const IRECT& a, const IRECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void IGraphics::OnEditorIdle() {
  if (mPlug) mPlug->OnEditorIdle();
}

void IGraphics::ListChanged() { mBackdrops.Reset(mControls.size()); }

void IGraphics::ForgetPaints() {
  // The dirty marks are the audio thread's too.
  const PlugLock lock = LockPlug(mPlug);
  for (auto& c : mControls) {
    c->mDirty = true;
    c->mPaintedLookKnown = false;
  }
  ListChanged();
}

std::uint64_t IGraphics::BackdropSerial(const IControl* control, const IRECT& part) const {
  // Only a paint drawing the control puts its backdrop's pixels beneath it.
  const std::size_t i = mDrawingIndex;
  if (i >= mControls.size() || mControls[i].get() != control || part.Empty()) return 0;
  return Covers(mBackdrops.Area(i), part) ? mBackdrops.Serial(i) : 0;
}

void IGraphics::PutBackLeftOutBackdrop(const IControl* control) {
  const std::size_t i = mDrawingIndex;
  if (i < mControls.size() && mControls[i].get() == control) PutBackLeftOut(i);
}

bool IGraphics::LeftOutHoldsOwnPaint(const IControl* control, const IRECT& part) const {
  const std::size_t i = mDrawingIndex;
  if (i >= mControls.size() || mControls[i].get() != control || mLeftOut.Empty() ||
      !Covers(mLeftOut, part))
    return false;
  // Every control's pixels lie within its painted bounds: beneath the control there are only
  // the backdrop and the control's own pixels, which cover the part.
  for (std::size_t j = i + 1; j < mControls.size(); ++j)
    if (!Overlap(mControls[j]->mPaintedBounds, part).Empty()) return false;
  return true;
}

void IGraphics::PutBackLeftOut(std::size_t index) {
  if (mLeftOut.Empty()) return;
  mBackdrops.PutBack(index, mDrawBitmap.get(), mLeftOut, mPaints);
  mLeftOut = IRECT();
}

bool IGraphics::LooksAsPainted(IControl* c) {
  // A paint that logs its texts draws every control marked dirty.
  if (mTextLog || !c->mPaintedLookKnown || c->mPaintedBounds.Empty()) return false;
  mLookScratch.Clear();
  return c->DescribeLook(&mLookScratch) && mLookScratch == c->mPaintedLook;
}

void IGraphics::AddFullPass(const IRECT& r) {
  if (r.W() <= 0 || r.H() <= 0) return;
  IRECT merged = r;
  bool again = true;
  while (again) {
    again = false;
    for (std::size_t i = 0; i < mFullPasses.size(); ++i) {
      if (!Touches(mFullPasses[i], merged)) continue;
      merged = merged.Union(mFullPasses[i]);
      mFullPasses[i] = mFullPasses.back();
      mFullPasses.pop_back();
      again = true;
      break;
    }
  }
  mFullPasses.push_back(merged);
}

void IGraphics::CollectChanges() {
  const std::size_t n = mControls.size();
  if (mBackdrops.Size() != n) mBackdrops.Reset(n);
  const IRECT buffer = BufferRect(mDrawBitmap.get());
  mBackdrops.SetLimit(static_cast<std::size_t>(kBackdropShare * buffer.W() * buffer.H()));
  mBounds.assign(n, IRECT());
  mMakeBackdrop.assign(n, IRECT());
  mFullPasses.clear();
  mOwnPasses.clear();
  mPasses.clear();
  mChanged.clear();
  std::size_t drawn = 0;
  for (std::size_t i = 0; i < n; ++i) {
    IControl* c = mControls[i].get();
    if (!Drawable(*c)) {
      // A control that went away leaves pixels behind until what lies beneath is painted again.
      AddFullPass(c->mPaintedBounds);
      continue;
    }
    ++drawn;
    const bool painted = !c->mPaintedBounds.Empty();
    // A control asked to be painted again (mRedraw: its value went to it, or its owner asks for
    // the controls over it to be painted too) is painted whatever its look.
    if (painted && (!c->NeedsRedraw() || (!c->mRedraw && LooksAsPainted(c)))) {
      // Its pixels are those a paint now would give.
      if (c->NeedsRedraw()) c->ClearDirty();
      mBounds[i] = c->mPaintedBounds;
      continue;
    }
    mBounds[i] = c->PaintBounds(this);
    mChanged.push_back(i);
  }
  // A page or a scale switched: the controls that changed are painted, none gets a backdrop.
  const bool mass = 2 * mChanged.size() > drawn;
  for (std::size_t i : mChanged) {
    IControl* c = mControls[i].get();
    // Where it draws now and where it drew before (a text that became shorter).
    IRECT area = mBounds[i].Union(c->mPaintedBounds);
    const bool often = c->DrawsWithoutPlugLock() ||
                       (c->mChangedAtPaint != 0 && mPaints - c->mChangedAtPaint < kRecentPaints);
    if (i == 0 || mTextLog || !often || buffer.Empty()) {
      AddFullPass(area);
      continue;
    }
    const IRECT kept = mBackdrops.Area(i);
    if (!kept.Empty() && Covers(kept, Overlap(area, buffer))) {
      mOwnPasses.push_back({area, i});
      continue;
    }
    // Its backdrop is kept (or widened to where it draws now) by a pass from an empty picture.
    if (!mass || c->DrawsWithoutPlugLock()) {
      area = area.Union(kept);
      mMakeBackdrop[i] = Overlap(area, buffer);
    }
    AddFullPass(area);
  }
  for (const IRECT& r : mFullPasses) mPasses.push_back({r, 0});
  for (const Pass& own : mOwnPasses) {
    // A pass that an earlier one covers has been drawn by it.
    const bool covered = std::any_of(mPasses.begin(), mPasses.end(), [&](const Pass& p) {
      return Covers(p.area, own.area);
    });
    if (!covered) mPasses.push_back(own);
  }
}

bool IGraphics::NeedsRedraw(IRECT* area) {
  if (!area) return false;
  PlugLock lock = LockPlug(mPlug);
  CollectChanges();
  mChangesArea = IRECT();
  if (!mPasses.empty()) {
    for (const Pass& p : mPasses) mChangesArea = mChangesArea.Union(p.area);
    *area = area->Union(mChangesArea);
    mIdleTicks = 0;
    return true;
  }
  if (mIdleTicks < kIdleTicksBeforeRefresh) {
    ++mIdleTicks;
    return false;
  }
  for (std::size_t i = 0; i < mControls.size(); ++i) mControls[i]->OnIdleRefresh();
  mIdleTicks = 0;
  return false;
}

void IGraphics::DrawPass(const Pass& pass) {
  kvimg::Bitmap* buffer = mDrawBitmap.get();
  const IRECT inBuffer = Overlap(pass.area, BufferRect(buffer));
  mDrawRECT = pass.area;
  std::size_t first = pass.start;
  // An earlier pass of the same paint may have let the kept pixels go.
  if (first > 0 && !Covers(mBackdrops.Area(first), inBuffer)) first = 0;
  // The kept pixels and the back buffer are this thread's: no lock.
  if (first > 0) {
    // The pass's first control, when it is drawn now and paints the whole area from pixels it
    // kept over this backdrop, would paint the backdrop over.
    IControl* c = mControls[first].get();
    const IRECT& b = mBounds[first];
    const bool drawn = !b.Empty() && pass.area.Intersects(b) && Drawable(*c);
    const std::uint64_t serial = mBackdrops.Serial(first);
    if (drawn && c->CoversWithKeptPixels(this, inBuffer, serial)) {
      mBackdrops.Use(first, mPaints);
    } else {
      // A part it paints from kept pixels (a bar's body) is left out the same way.
      mLeftOut = drawn ? Overlap(c->PartPaintedFromKeptPixels(this, serial), inBuffer) : IRECT();
      mBackdrops.PutBackAround(first, buffer, inBuffer, mLeftOut, mPaints);
    }
  } else if (buffer) {
    ClearArea(buffer, inBuffer);
  }
  const std::size_t n = mBounds.size();
  for (std::size_t i = first; i < n; ++i) {
    // The list changes on this thread alone.
    if (mControls.size() != n) {
      mLeftOut = IRECT();
      ForgetPaints();
      return;
    }
    IControl* c = mControls[i].get();
    if (i > first && buffer) {
      // The back buffer in the area holds what lies beneath this control.
      const IRECT& want = mMakeBackdrop[i];
      if (!want.Empty() && Covers(inBuffer, want)) {
        mBackdrops.Make(i, *buffer, want, mPaints);
        mMakeBackdrop[i] = IRECT();
      } else {
        mBackdrops.Refresh(i, *buffer, inBuffer);
      }
    }
    IRECT& b = mBounds[i];
    const bool meets = !b.Empty() && pass.area.Intersects(b);
    const bool left = b.Empty() && pass.area.Intersects(c->mPaintedBounds);
    if (!meets && !left) continue;
    // One control at a time, so that the audio thread waits for one control's drawing at most.
    PlugLock lock = LockPlug(mPlug);
    if (!Drawable(*c)) {
      // Hidden since it was asked: what lies beneath goes back where it was left out.
      if (i == first) PutBackLeftOut(first);
      // Everything it left behind inside the area is painted over now.
      if (Covers(pass.area, c->mPaintedBounds)) c->mPaintedBounds = IRECT();
      c->mPaintedLookKnown = false;
      continue;
    }
    if (!meets) continue;
    const bool dirty = c->NeedsRedraw();
    // A change made since the changes were collected (the audio thread's, or one a control
    // drawn earlier in this pass made) may reach beyond the bounds found then: what the
    // control may touch now is part of its paint, and a paint clipped short of it is no paint
    // of its whole look.
    if (dirty) b = b.Union(c->PaintBounds(this));
    mLookScratch.Clear();
    const bool known = c->DescribeLook(&mLookScratch);
    const bool same = known && c->mPaintedLookKnown && mLookScratch == c->mPaintedLook;
    const IRECT before = c->mPaintedBounds;
    const bool whole = Covers(pass.area, b) && Covers(pass.area, before);
    mDrawingIndex = i;
    if (c->DrawsWithoutPlugLock()) {
      // Its dirty marks are cleared before it draws: a change while it draws is drawn next time.
      c->ClearDirty();
      if (lock.owns_lock()) lock.unlock();
      c->Draw(this);
    } else {
      c->Draw(this);
      c->ClearDirty();
    }
    mDrawingIndex = static_cast<std::size_t>(-1);
    mLeftOut = IRECT();
    // Pixels of an earlier paint outside the area are still there.
    c->mPaintedBounds = Covers(pass.area, before) ? b : b.Union(before);
    if (!known) {
      c->mPaintedLookKnown = false;
    } else if (whole) {
      std::swap(c->mPaintedLook, mLookScratch);
      c->mPaintedLookKnown = true;
    } else if (!same) {
      c->mPaintedLookKnown = false;
    }
    if (dirty && !same) {
      if (whole) {
        c->mChangedAtPaint = mPaints;
      } else {
        // A change painted in part: the rest is painted next time. The mark is the audio
        // thread's too: under the mutex.
        if (lock.mutex() && !lock.owns_lock()) lock.lock();
        c->mDirty = true;
      }
    }
  }
}

bool IGraphics::Draw(IRECT* area) {
  if (mControls.empty() || !area) return true;
  // The area the last redraw test asked for (as far as it lies in the editor: a back end cuts
  // it to its view) is painted as the changes it found: the rest of the back buffer holds what
  // a paint gives. Any other area is painted whole.
  const IRECT editor(0, 0, mWidth, mHeight);
  const bool changes =
      !mChangesArea.Empty() && Overlap(*area, editor) == Overlap(mChangesArea, editor);
  mChangesArea = IRECT();
  {
    const PlugLock lock = LockPlug(mPlug);
    CollectChanges();
  }
  ++mPaints;
  IRECT shown = *area;
  if (!changes) {
    DrawPass({*area, 0});
    mPaintedAreas.push_back(*area);
    const bool blitted = BlitToScreen(&shown);
    mPaintedAreas.clear();
    return blitted;
  }
  // A change made since the redraw test is painted whole too, when it meets the area; one
  // that does not waits for a paint that reaches it.
  for (const Pass& p : mPasses) {
    if (!area->Intersects(p.area)) continue;
    DrawPass(p);
    shown = shown.Union(p.area);
    mPaintedAreas.push_back(p.area);
  }
  const bool blitted = BlitToScreen(&shown);
  mPaintedAreas.clear();
  return blitted;
}

