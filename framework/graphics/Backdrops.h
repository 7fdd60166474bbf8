#pragma once
// Backdrops: the pixels beneath controls that change often, as the controls below them drew
// them, kept by the editor's draw cycle. A paint of such a control puts its backdrop back and
// draws the control (and what lies above it) instead of drawing everything beneath again. Every
// paint that draws the controls beneath a kept backdrop brings it up to date where it drew.
//
// Each backdrop has a serial number that changes whenever its pixels do, so that a control can
// keep pictures of its own made over it (a bar meter's lit and unlit looks) for as long as the
// serial stays. Serial numbers are never given twice in the process, whatever editor or
// backdrop table gave them, so a number a control kept cannot come back for other pixels. The
// pixels kept are bounded: beyond the bound the least recently used backdrops go. Everything
// here is the drawing thread's: no lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/IGraphicsStructs.h"
#include "platform/imaging/Bitmap.h"

class IControl;

// The part where a and b overlap with pixels in it; empty when they do not.
IRECT Overlap(const IRECT& a, const IRECT& b);
// True when outer covers inner (an empty inner is covered by anything).
bool Covers(const IRECT& outer, const IRECT& inner);

class Backdrops {
 public:
  // Forgets every backdrop and sizes the table to a list of nControls controls.
  void Reset(std::size_t nControls);
  // The most pixels kept in all backdrops together.
  void SetLimit(std::size_t pixels) { mLimit = pixels; }
  // The number of controls the table is sized for.
  std::size_t Size() const { return mKept.size(); }

  // The area of the backdrop kept beneath the control at index (empty when none).
  IRECT Area(std::size_t index) const;
  // Its serial number (0 when none is kept).
  std::uint64_t Serial(std::size_t index) const;
  std::size_t KeptPixels() const { return mPixels; }

  // Keeps area of the buffer (whose pixels there are what lies beneath the control at index)
  // as that control's backdrop, replacing the one it had; the least recently used others go to
  // make room. False (and none kept) when the area does not fit the buffer or the bound.
  bool Make(std::size_t index, const kvimg::Bitmap& buffer, const IRECT& area, std::uint64_t paint);
  // The buffer holds what lies beneath the control at index within r: the part of r in its
  // backdrop is copied into it (its serial changes when the pixels differ).
  void Refresh(std::size_t index, const kvimg::Bitmap& buffer, const IRECT& r);
  // Puts r's part of the backdrop at index back into the buffer; paint marks it as used.
  void PutBack(std::size_t index, kvimg::Bitmap* buffer, const IRECT& r, std::uint64_t paint);
  // The same but for the part of r in hole, which is left as it is in the buffer.
  void PutBackAround(std::size_t index, kvimg::Bitmap* buffer, const IRECT& r, const IRECT& hole,
                     std::uint64_t paint);
  // Marks the backdrop at index as used by paint, its pixels left out of the buffer.
  void Use(std::size_t index, std::uint64_t paint);
  void Forget(std::size_t index);

 private:
  struct Kept {
    IRECT area;
    std::vector<kvimg::Pixel> pixels;  // area's pixels row by row
    std::uint64_t serial = 0;
    std::uint64_t lastUse = 0;
  };
  // Drops the least recently used backdrops but the one at keep until pixels more fit.
  bool MakeRoom(std::size_t pixels, std::size_t keep);

  std::vector<std::unique_ptr<Kept>> mKept;  // by control index
  std::size_t mPixels = 0;
  std::size_t mLimit = 0;
};
