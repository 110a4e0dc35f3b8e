// GradientFillRect (not yet painting).
#include <zipgfx.h>

extern "C" void WINAPI GradientFillRect(HDC, const RECT*, COLORREF, COLORREF, int) {}
