// zipgfx render -o OUT.bmp --size WxH [--gradient ...] [--image ...]...
#include <cstdint>
#include <variant>
#include <vector>

#include "archive_access.h"
#include "arguments.h"
#include "bmp_file.h"
#include "commands.h"
#include "gdi_owners.h"
#include "output.h"

namespace zipgfx::tool {
namespace {

// This text repeats rules kept elsewhere: ParseRender checks the gradient types 1 to 9, and the
// table of exports mirrors the switch in PaintImage, so a change in either place needs one here
// too. An image with both --source and --clip uses the --clip row, whose exports take the source
// rectangle as well.
constexpr wchar_t kHelp[] =
    L"usage: zipgfx render -o OUT.bmp --size WxH [LAYER]...\n"
    L"\n"
    L"Paints a picture of W x H pixels (at most 16384 each way), black at first, layer\n"
    L"by layer in the order given, and writes it to OUT.bmp as a 24-bit BMP file.\n"
    L"Colours are #RRGGBB, e.g. '#FF8000' (quote them in a shell).\n"
    L"\n"
    L"  --gradient TYPE C1 C2 [X Y W H]\n"
    L"      GradientFillRect of type TYPE from colour C1 to colour C2, over the whole\n"
    L"      picture or over the W x H rectangle at X,Y. Types: 1 vertical, 2 vertical\n"
    L"      mirrored, 3 horizontal, 4 horizontal mirrored, 5 diagonal from the top-left\n"
    L"      corner, 6 from the top-right, 7 from the bottom-left, 8 from the bottom-right,\n"
    L"      9 four quarters meeting in the centre.\n"
    L"  --image ARCHIVE ENTRY X Y [W H]\n"
    L"      loads the BMP entry ENTRY of ARCHIVE with UnzipBitmap and draws it at X,Y,\n"
    L"      at the size UnzipBitmap reported or scaled to W x H. These may follow it:\n"
    L"    --source SX SY SW SH   draw only that part of the bitmap (scaled to W x H when\n"
    L"                           they are given)\n"
    L"    --transparent          leave out the pixels of the bitmap's top-left colour\n"
    L"    --key C                leave out the pixels of colour C\n"
    L"    --clip CX CY CW CH     draw only inside the CW x CH rectangle at CX,CY\n"
    L"\n"
    L"The drawing export an image uses:\n"
    L"                  opaque              --transparent                   --key C\n"
    L"  whole bitmap    DrawImage           DrawImageTransparent            DrawImageTransparentEx\n"
    L"  --source        DrawImage2          DrawImageTransparent2           DrawImageTransparentEx2\n"
    L"  --clip          DrawImageWithClip   DrawImageTransparentWithClip    DrawImageTransparentExWithClip\n";

// A corner and a size, not two corners as in a RECT. Nothing here limits the sign of width and
// height.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct GradientLayer {
  int type = 0;
  COLORREF first = 0;
  COLORREF second = 0;
  // While this is true, area is not read and the gradient covers the picture's full size.
  bool wholePicture = true;
  Area area;
};

// One value for each column of the help's table. Only kGivenKey reads ImageLayer::key.
enum class Transparency { kOpaque, kCornerKey, kGivenKey };

// One --image with the options that followed it. Each has flag tells whether the fields after it
// were given; the parser also uses hasSource and hasClip to refuse a repeated option.
struct ImageLayer {
  std::wstring archive;
  std::wstring entry;
  int x = 0;
  int y = 0;
  bool hasSize = false;
  int width = 0;
  int height = 0;
  bool hasSource = false;
  Area source;
  Transparency transparency = Transparency::kOpaque;
  COLORREF key = 0;
  bool hasClip = false;
  Area clip;
};

using Layer = std::variant<GradientLayer, ImageLayer>;

// The layers stand in painting order. While parsing, the last one is also the layer that --source,
// --clip, --transparent and --key change.
struct RenderRequest {
  std::wstring output;
  int width = 0;
  int height = 0;
  std::vector<Layer> layers;
};

// Takes four integers; the caller has checked that they follow.
Area TakeArea(ArgumentCursor* cursor) {
  // Each Take moves the cursor on, so the order of these calls is the order on the command line:
  // 10 20 30 40 gives x 10, y 20, width 30, height 40.
  Area r;
  ParseInteger(cursor->Take(), &r.x);
  ParseInteger(cursor->Take(), &r.y);
  ParseInteger(cursor->Take(), &r.width);
  ParseInteger(cursor->Take(), &r.height);
  return r;
}

// Tells whether the right and bottom edges fit a RECT's 32-bit fields. The sums are made in 64
// bits because they could overflow an int: x 2147483647 with width 1 gives 2147483648, which is
// refused. Both limits are tested since a negative width can pass the lower one.
bool FitsInRectCoordinates(const Area& r) {
  const std::int64_t right = std::int64_t{r.x} + r.width;
  const std::int64_t bottom = std::int64_t{r.y} + r.height;
  return right >= INT32_MIN && right <= INT32_MAX && bottom >= INT32_MIN && bottom <= INT32_MAX;
}

// Sets the message and returns false, so that a check in ParseRender can report and leave in a
// single return statement.
bool Refuse(std::wstring* message, const std::wstring& text) {
  *message = text;
  return false;
}

// Reads the command line into request; on a mistake message says what it is.
bool ParseRender(const Arguments& arguments, RenderRequest* request, bool* help, std::wstring* message) {
  // These two flags catch both a repeated option and, after the loop, a missing one.
  bool hasOutput = false;
  bool hasSize = false;
  for (ArgumentCursor cursor(arguments); !cursor.AtEnd();) {
    const std::wstring argument = cursor.Take();
    // Looked up afresh for each argument, because adding a layer can move the vector's elements.
    // It is null when the last layer is a gradient, so an image option after --gradient is
    // refused, not applied to an earlier image.
    ImageLayer* image = request->layers.empty() ? nullptr : std::get_if<ImageLayer>(&request->layers.back());
    if (IsHelp(argument)) {
      *help = true;
      // Leaves before the checks for -o and --size, so help works without them. The request may be
      // half filled, and the caller must test help before using it. A mistake further left on the
      // command line is still reported first.
      return true;
    } else if (argument == L"-o" || argument == L"--output") {
      if (cursor.AtEnd()) return Refuse(message, argument + L" needs a FILE");
      if (hasOutput) return Refuse(message, L"more than one output file");
      request->output = cursor.Take();
      hasOutput = true;
    } else if (argument == L"--size") {
      if (cursor.AtEnd()) return Refuse(message, L"--size needs WxH");
      if (hasSize) return Refuse(message, L"more than one --size");
      const std::wstring& size = cursor.Take();
      if (!ParseSize(size, &request->width, &request->height)) {
        return Refuse(message, L"bad size " + size + L": expected WxH, each from 1 to " +
                                   std::to_wstring(kMaxPictureSide) + L", e.g. 640x480");
      }
      hasSize = true;
    } else if (argument == L"--gradient") {
      // Covers the three Take calls below: the type and both colours.
      if (!cursor.Has(3)) return Refuse(message, L"--gradient needs TYPE C1 C2");
      GradientLayer gradient;
      const std::wstring& type = cursor.Take();
      if (!ParseInteger(type, &gradient.type) || gradient.type < 1 || gradient.type > 9) {
        return Refuse(message, L"bad gradient type " + type + L": expected 1 to 9");
      }
      for (COLORREF* colour : {&gradient.first, &gradient.second}) {
        const std::wstring& text = cursor.Take();
        if (!ParseColour(text, colour)) return Refuse(message, L"bad colour " + text + L": expected #RRGGBB");
      }
      // The rectangle is optional and is recognised by four integers in a row. If fewer follow,
      // the next branch reports an incomplete rectangle: after the colours, 0 0 100 is refused
      // there and not as an unexpected argument.
      if (cursor.IntegersFollow(4)) {
        gradient.wholePicture = false;
        gradient.area = TakeArea(&cursor);
        // PaintGradient adds x to width and y to height in plain int, so areas whose sums would
        // overflow must be stopped here.
        if (!FitsInRectCoordinates(gradient.area)) return Refuse(message, L"--gradient's rectangle reaches too far");
      } else if (cursor.IntegersFollow(1)) {
        return Refuse(message, L"--gradient's rectangle needs X Y W H");
      }
      request->layers.emplace_back(gradient);
    } else if (argument == L"--image") {
      if (!cursor.Has(4)) return Refuse(message, L"--image needs ARCHIVE ENTRY X Y");
      ImageLayer layer;
      layer.archive = cursor.Take();
      layer.entry = cursor.Take();
      if (!cursor.IntegersFollow(2)) {
        // Has(4) counted X and Y too, so two words are still left for Peek to quote.
        return Refuse(message, L"--image needs whole numbers X Y after ARCHIVE ENTRY, not " + cursor.Peek() + L" " +
                                   cursor.Peek(1));
      }
      ParseInteger(cursor.Take(), &layer.x);
      ParseInteger(cursor.Take(), &layer.y);
      // Two integers here are the size to draw at. A single one is refused as half a size.
      if (cursor.IntegersFollow(2)) {
        layer.hasSize = true;
        ParseInteger(cursor.Take(), &layer.width);
        ParseInteger(cursor.Take(), &layer.height);
      } else if (cursor.IntegersFollow(1)) {
        return Refuse(message, L"--image's size needs W and H");
      }
      request->layers.emplace_back(layer);
    } else if (argument == L"--source" || argument == L"--clip") {
      if (image == nullptr) return Refuse(message, argument + L" must follow an --image");
      if (!cursor.IntegersFollow(4)) return Refuse(message, argument + L" needs four whole numbers X Y W H");
      // A reference into the layer, so that setting it below marks the layer itself and the next
      // such option for this image is refused.
      bool& has = argument == L"--source" ? image->hasSource : image->hasClip;
      if (has) return Refuse(message, L"more than one " + argument + L" for one --image");
      has = true;
      (argument == L"--source" ? image->source : image->clip) = TakeArea(&cursor);
    } else if (argument == L"--transparent" || argument == L"--key") {
      if (image == nullptr) return Refuse(message, argument + L" must follow an --image");
      // Anything but kOpaque means that one of the two options was already seen, so this refuses a
      // repeat of the same option as well as a mix of both.
      if (image->transparency != Transparency::kOpaque) {
        return Refuse(message, L"one --image takes one of --transparent and --key");
      }
      if (argument == L"--transparent") {
        image->transparency = Transparency::kCornerKey;
      } else {
        if (cursor.AtEnd()) return Refuse(message, L"--key needs a colour #RRGGBB");
        const std::wstring& text = cursor.Take();
        if (!ParseColour(text, &image->key)) return Refuse(message, L"bad colour " + text + L": expected #RRGGBB");
        image->transparency = Transparency::kGivenKey;
      }
    } else if (argument.size() > 1 && argument[0] == L'-') {
      // A lone "-" is too short for this branch and is reported as an unexpected argument. A stray
      // negative number such as -5 does land here.
      return Refuse(message, L"unknown option " + argument);
    } else {
      return Refuse(message, L"unexpected argument " + argument);
    }
  }
  // Checked only after the loop, since the options may come in any order.
  if (!hasOutput) return Refuse(message, L"needs -o OUT.bmp");
  if (!hasSize) return Refuse(message, L"needs --size WxH");
  return true;
}

void PaintGradient(const Exports& exports, HDC dc, const GradientLayer& layer, int width, int height) {
  const Area area = layer.wholePicture ? Area{0, 0, width, height} : layer.area;
  // RECT wants edges, not sizes: an area of 30 x 40 at 10,20 becomes left 10, top 20, right 40,
  // bottom 60. ParseRender has made sure that these sums fit.
  const RECT rect{area.x, area.y, area.x + area.width, area.y + area.height};
  exports.gradientFillRect(dc, &rect, layer.first, layer.second, layer.type);
}

// Draws one image layer with the export that matches its options. The archive is opened anew for
// each layer, and both owners are local: the bitmap is released before the archive it came from.
// Returns false when the archive or the entry cannot be loaded.
bool PaintImage(const Exports& exports, HDC dc, const ImageLayer& layer, std::wstring* error) {
  const Archive archive = OpenArchive(exports, layer.archive, error);
  if (!archive) return false;
  LONG reportedWidth = 0;
  LONG reportedHeight = 0;
  const Bitmap bitmap =
      LoadBitmapEntry(exports, archive.get(), layer.archive, layer.entry, true, &reportedWidth, &reportedHeight, error);
  if (!bitmap) return false;

  // The reported sizes may be negative; only their magnitude matters for drawing, so a height of
  // -48 becomes 48.
  const int bitmapWidth = static_cast<int>(reportedWidth < 0 ? -reportedWidth : reportedWidth);
  const int bitmapHeight = static_cast<int>(reportedHeight < 0 ? -reportedHeight : reportedHeight);
  // Without --source the whole bitmap is the source. The clip exports need this, because they take
  // a source rectangle in every case.
  const Area source = layer.hasSource ? layer.source : Area{0, 0, bitmapWidth, bitmapHeight};
  // Without W H the size comes from the source part, so it is drawn unscaled: a source of 24 x 24
  // covers 24 x 24 pixels, and with W H of 48 48 it is doubled.
  const int w = layer.hasSize ? layer.width : source.width;
  const int h = layer.hasSize ? layer.height : source.height;
  const Area& s = source;
  const Area& c = layer.clip;
  HBITMAP b = bitmap.get();
  switch (layer.transparency) {
    case Transparency::kOpaque:
      // Clip is tested before source in all three cases. The clip exports take both rectangles,
      // while the source exports have no place for a clip and would drop it.
      if (layer.hasClip) {
        exports.drawImageWithClip(b, dc, layer.x, layer.y, w, h, s.x, s.y, s.width, s.height, c.x, c.y, c.width,
                                  c.height);
      } else if (layer.hasSource) {
        exports.drawImage2(b, dc, layer.x, layer.y, w, h, s.x, s.y, s.width, s.height);
      } else {
        exports.drawImage(b, dc, layer.x, layer.y, w, h);
      }
      break;
    case Transparency::kCornerKey:
      // No colour is passed in this case; the export finds the key in the bitmap itself.
      if (layer.hasClip) {
        exports.drawImageTransparentWithClip(b, dc, layer.x, layer.y, w, h, s.x, s.y, s.width, s.height, c.x, c.y,
                                             c.width, c.height);
      } else if (layer.hasSource) {
        exports.drawImageTransparent2(b, dc, layer.x, layer.y, w, h, s.x, s.y, s.width, s.height);
      } else {
        exports.drawImageTransparent(b, dc, layer.x, layer.y, w, h);
      }
      break;
    case Transparency::kGivenKey:
      if (layer.hasClip) {
        exports.drawImageTransparentExWithClip(b, dc, layer.x, layer.y, w, h, s.x, s.y, s.width, s.height, c.x, c.y,
                                               c.width, c.height, layer.key);
      } else if (layer.hasSource) {
        exports.drawImageTransparentEx2(b, dc, layer.x, layer.y, w, h, s.x, s.y, s.width, s.height, layer.key);
      } else {
        exports.drawImageTransparentEx(b, dc, layer.x, layer.y, w, h, layer.key);
      }
      break;
  }
  return true;
}

}  // namespace

int RunRender(const Arguments& arguments) {
  const std::wstring command = L"render";
  RenderRequest request;
  bool help = false;
  std::wstring message;
  // Parsing and help come before the library is loaded, so both work even when the DLL cannot be
  // found.
  if (!ParseRender(arguments, &request, &help, &message)) return ReportUsage(command, message);
  if (help) {
    PrintOut(kHelp);
    return kExitSuccess;
  }

  // Declared before the device context and the picture, so it is destroyed after them, and the
  // exports stay usable while layers are painted.
  Library library;
  std::wstring error;
  if (!library.Load(&error)) return ReportFailure(error);
  const Exports& exports = library.Get();

  // A top-down 24-bit DIB section: its rows lie in memory top row first.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = request.width;
  info.bmiHeader.biHeight = -request.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  MemoryDc dc;
  void* bits = nullptr;
  // A failed device context gives a null bitmap, so the check below covers both failures. The
  // memory behind bits belongs to the DIB section, so picture must live until the file has been
  // written.
  OwnedBitmap picture(dc ? CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr);
  if (!picture || bits == nullptr) {
    return ReportFailure(L"cannot make a picture of " + std::to_wstring(request.width) + L"x" +
                         std::to_wstring(request.height));
  }
  {
    Selection selection(dc.Get(), picture.Get());
    if (!selection.Succeeded()) return ReportFailure(L"cannot select the picture into a device context");
    // Later layers paint over earlier ones. The first image that fails ends the command before the
    // output file is created, so an existing file of that name is left alone.
    for (const Layer& layer : request.layers) {
      if (const auto* gradient = std::get_if<GradientLayer>(&layer)) {
        PaintGradient(exports, dc.Get(), *gradient, request.width, request.height);
      } else if (!PaintImage(exports, dc.Get(), std::get<ImageLayer>(layer), &error)) {
        return ReportFailure(error);
      }
    }
    // GDI may batch drawing calls. They must be finished before the pixels are read straight from
    // memory through bits.
    GdiFlush();
  }
  // DIB rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes, and (15 + 3) / 4 *
  // 4 gives 16; a width of 640 needs 1920 and gets no padding.
  const std::size_t stride = (static_cast<std::size_t>(request.width) * 3 + 3) / 4 * 4;
  if (!WriteWholeFile(request.output,
                      MakeBmp24(request.width, request.height, static_cast<const std::uint8_t*>(bits), stride),
                      &error)) {
    return ReportFailure(error);
  }
  return kExitSuccess;
}

}  // namespace zipgfx::tool
