// The rows of a diagonal pattern, built from two half ramps without computing a
// colour: row i is a window of the full ramp S = A followed by B, moved along it
// by the row shift k(i), and is written with one or two block copies.
#pragma once

#include <cstddef>

#include "base/pixel565.h"

namespace zipgfx {

// The half ramps of one area, each at least rw pixels: A runs from c1 towards the
// midpoint, B from the midpoint towards c2. Types 6 and 8 read the mirrors,
// aMirror[rw - 1 - j] = a[j], which are made once per area with MirrorRamp.
struct DiagonalRamps {
  ConstPixelSpan a;
  ConstPixelSpan b;
  ConstPixelSpan aMirror;
  ConstPixelSpan bMirror;
};

// rw / rh in single precision. The rounding of float arithmetic shows in the
// pattern (rw 2, rh 82 gives row 41 the shift 0, not 1), so it is kept exactly.
float ComputeRowStep(int rw, int rh);

// k(i): the single-precision product row * step, truncated. Never more than rw - 1,
// which only matters for areas beyond 32,767 pixels, where float rounding could
// otherwise reach rw.
int ComputeRowShift(int row, float step, int rw);

// mirror[n - 1 - j] = ramp[j] for the first n = min(ramp.size, mirror.size) pixels.
void MirrorRamp(ConstPixelSpan ramp, PixelSpan mirror);

// Writes the rw x rh pattern of type 5 to 8 into destination, row i beginning at
// destination.data + i * pitch. Returns false, writing nothing, for another type,
// a ramp shorter than rw, a pitch below rw or a destination too small for the
// area. An empty area (rw or rh not positive) writes nothing and succeeds.
bool BuildDiagonalRows(int type, const DiagonalRamps& ramps, int rw, int rh, PixelSpan destination, std::size_t pitch);

}  // namespace zipgfx
