// What a host pays to load a skin under wine, against the floor of the platform:
// UnzipBitmap of single entries of each layout and size, a whole skin, and UnzipFile
// of many small deflated entries.
#pragma once

namespace zipgfx_bench {

// Prints the rows, writing the archives it times to path (and deleting them); false
// when an archive could not be written or a load gave the wrong result.
bool PrintLoadingRows(const wchar_t* path);

// Loads the skin of the rows warm, times over (or its floors, with floor), untimed: for
// a profiler.
bool LoadSkinRepeatedly(const wchar_t* path, bool floor, int times);

}  // namespace zipgfx_bench
