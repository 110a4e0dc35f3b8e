// The painters behind GradientFillRect. Windows only: they draw through GDI.
#pragma once

#include <windows.h>

#include "gradient/diagonal_rows.h"

namespace zipgfx {

// GradientFillRect: nothing for a null target or rectangle or a type outside 1 to 9,
// else the pattern of the type over the rectangle.
void FillGradientRect(HDC target, const RECT* rect, COLORREF c1, COLORREF c2, int type);

// One call of the platform's rectangle gradient fill over span, from the colour
// `from` at its upper-left vertex to `to` at its lower-right one; mode is
// GRADIENT_FILL_RECT_V or GRADIENT_FILL_RECT_H.
void FillTwoColorRect(HDC dc, const RECT& span, COLORREF from, COLORREF to, ULONG mode);

// Types 1 (rows of one colour) and 3 (columns of one colour) from start to end;
// other types paint nothing.
void FillLinearGradient(HDC target, const RECT* rect, COLORREF start, COLORREF end, int type);

// The rectangle in the average of c1 and c2; the target's background colour is left
// set to it.
void FillSolidAverage(HDC target, const RECT* rect, COLORREF c1, COLORREF c2);

// Types 5 to 9, built in a 5-6-5 scratch bitmap and copied to the target in one blit.
void FillDiagonalGradient(HDC target, const RECT* rect, COLORREF c1, COLORREF c2, int type);

// The painting of FillDiagonalGradient once its memory context and scratch bitmap are
// made: scratch is a top-down 5-6-5 DIB section of the rectangle's even width and
// height (null when it could not be made), pixels its memory. When the pattern cannot
// be painted there (no scratch, a scratch that cannot be selected into memory, or a
// working buffer that cannot be allocated) the rectangle gets the average colour.
// The rectangle is not empty and its sizes fit a bitmap description.
void FillThroughScratch(HDC target, const RECT* rect, HDC memory, HBITMAP scratch, PixelSpan pixels, COLORREF c1,
                        COLORREF c2, int type);

// One diagonal pattern (type 5 to 8) in area, a rectangle inside the scratch bitmap
// selected into memory, whose pixels are pitch to a row and rows high. False, with
// the scratch left as it was, when a working buffer cannot be allocated or the area
// does not lie inside the scratch.
bool PaintDiagonalRect(HDC memory, Pixel565* pixels, int pitch, int rows, COLORREF c1, COLORREF c2, int type,
                       RECT area);

}  // namespace zipgfx
