#pragma once
// The editor's busiest pixel rows eight pixels at a time, on processors with AVX2 (found once
// at run time, the build itself targets every x86-64; KV_ISA=sse2 turns them off). Each
// function does the first pixels of a row in multiples of eight and returns how many it did,
// none without AVX2: the caller does the rest four and one at a time. Every word is the one the
// narrower forms give.
#include <cstdint>

namespace kvimg::wide {

// Whether the processor has AVX2 and the wide forms are used (for the checks that both agree,
// they can be turned off).
bool Used();
void Use(bool on);

// Premultiplied source pixels over the destination in the editor's byte order (alpha in the
// low byte).
int OverRow(std::uint32_t* d, const std::uint32_t* s, int w);
// The same in cairo's byte order (alpha in the high byte), over the row `under` into `to`
// (which may be `under`), stored in the editor's byte order with toEditor.
int OverCairoRow(std::uint32_t* to, const std::uint32_t* under, const std::uint32_t* s, int w,
                 bool toEditor);
// Each word's bytes reversed, from cairo's order into the editor's; `to` may be `from`.
int SwapRow(std::uint32_t* to, const std::uint32_t* from, int w);
// Cairo's premultiplied word c scaled by each pixel's coverage m (each channel times the
// coverage, divided by 255 and rounded to nearest): what a shape of colour c paints on a clear
// surface.
int CoverageRow(const std::uint8_t* m, std::uint32_t c, std::uint32_t* row, int w);

}  // namespace kvimg::wide
