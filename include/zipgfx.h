/*
 * zipgfx: ZIP archive access, 5-6-5 bitmaps, image drawing and gradient fills
 * for Windows hosts.
 *
 * Every function uses the Windows API calling convention and is exported from
 * zipgfx.dll under its plain name. Failure is reported only through the result:
 * a null handle or buffer, or zero. Whatever the library hands out goes back
 * through its own release function:
 *   archive handle   -> CloseZipFile
 *   extracted buffer -> CloseFile   (never free() or delete it yourself)
 *   HBITMAP          -> CloseBitmap
 * Buffers and bitmaps stay valid after their archive is closed. One archive
 * handle must not be used by two threads at once; separate handles may be.
 */
#ifndef ZIPGFX_H
#define ZIPGFX_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An open archive. Opaque: only the library looks inside. */
typedef struct ZIPGFX_ARCHIVE_* HZIPARCHIVE;

/* Archive access */
HZIPARCHIVE WINAPI OpenZipFile(LPCWSTR path);
void WINAPI CloseZipFile(HZIPARCHIVE archive);
/* Returns the entry's bytes, exactly *size of them; the name's letter case does not matter. */
BYTE* WINAPI UnzipFile(HZIPARCHIVE archive, LPCWSTR name, DWORD* size);
void WINAPI CloseFile(BYTE* buffer);

/* Bitmap loading: a 16-bit 5-6-5 bitmap of the BMP entry. convert (low byte) non-zero
 * converts 1-, 2-, 4- and 8-bit colour indices, RLE8 and RLE4, 5-5-5 and bit-field data,
 * 24- and 32-bit rows (after OS/2 and Windows headers); 64-bit rows and JPEG or PNG data
 * give null. Zero hands 16-bit rows over as they are and packs 24-bit rows; other data
 * give null. */
HBITMAP WINAPI UnzipBitmap(HZIPARCHIVE archive, LPCWSTR name, LONG* width, LONG* height, BOOL convert);
BOOL WINAPI CloseBitmap(HBITMAP bitmap);

/* Image drawing. Results report the clean-up, not the drawing. */
BOOL WINAPI DrawImage(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest);
BOOL WINAPI DrawImageTransparent(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest);
BOOL WINAPI DrawImageTransparentEx(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest,
                                   COLORREF key);
BOOL WINAPI DrawImage2(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                       int wSrc, int hSrc);
BOOL WINAPI DrawImageTransparent2(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest, int xSrc,
                                  int ySrc, int wSrc, int hSrc);
BOOL WINAPI DrawImageTransparentEx2(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest, int xSrc,
                                    int ySrc, int wSrc, int hSrc, COLORREF key);
BOOL WINAPI DrawImageWithClip(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest, int xSrc,
                              int ySrc, int wSrc, int hSrc, int xClip, int yClip, int wClip, int hClip);
BOOL WINAPI DrawImageTransparentWithClip(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest,
                                         int xSrc, int ySrc, int wSrc, int hSrc, int xClip, int yClip, int wClip,
                                         int hClip);
BOOL WINAPI DrawImageTransparentExWithClip(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest,
                                           int xSrc, int ySrc, int wSrc, int hSrc, int xClip, int yClip, int wClip,
                                           int hClip, COLORREF key);

/* Gradient fills: type 1 vertical, 2 vertical mirrored, 3 horizontal, 4 horizontal mirrored,
 * 5-8 diagonal, 9 four diagonal quarters meeting in the centre. Other types paint nothing. */
void WINAPI GradientFillRect(HDC target, const RECT* rect, COLORREF c1, COLORREF c2, int type);

#ifdef __cplusplus
}
#endif

#endif /* ZIPGFX_H */
