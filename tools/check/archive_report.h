// What the check command finds out about an archive, from the library's own code
// linked in: whether it opens and why not, and for each entry of its directory (or
// each one named) what the library reads as its name, whether it is handed out and
// why not, and for a BMP entry what each path of UnzipBitmap makes of it. Pure data,
// printed by report_output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/unzip_checks.h"
#include "archive/wide_string.h"
#include "bmp/bmp_header.h"

namespace zipgfx::check {

// A warning about what loads but surprises a host: a stable name and what it means
// for this entry.
struct Warning {
  const char* name;
  std::string description;  // UTF-8
};

// A name the walk entered for an entry, and the entry a request by it finds.
struct Reading {
  WideString text;                   // as decoded, before the fold
  bool secondReading;                // the UTF-8 reading of a name stored without the flag
  std::optional<std::size_t> finds;  // the index of the entry it finds
};

// Why an entry is not handed out, when the library's reasons do not say it alone:
// the entry is indexed, but each of its names finds another entry.
enum class EntryRefusal : std::uint8_t {
  kNone,       // the library's reason (an index or extraction check) says why
  kNameTaken,  // every name of it folds onto another entry's, which is found instead
};

// One path of UnzipBitmap.
struct PathReport {
  BmpCheck check = BmpCheck::kOk;  // kOk when the path makes a bitmap
  // The DLL, asked the same, disagrees (Windows only).
  bool hostDisagrees = false;
};

struct BitmapReport {
  BmpCheck parsed = BmpCheck::kOk;  // the header's own check, before either path
  BmpHeader header;                 // as far as it was read
  bool dimensionsRead = false;      // width and height (and the fields after them) were read
  PathReport converted;
  PathReport raw;
};

struct EntryReport {
  std::optional<std::size_t> index;  // in the directory; none for a requested name not found
  std::optional<WideString> requested;
  // The central header's fields, when it lies in the file.
  bool hasHeader = false;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::optional<std::uint32_t> compressedSize;  // with the ZIP64 extra field's values
  std::optional<std::uint32_t> uncompressedSize;
  std::optional<std::string> storedName;  // the stored bytes, read as UTF-8 where they are not
  IndexCheck indexCheck = IndexCheck::kIndexed;
  std::vector<Reading> readings;  // the name first, then a second reading
  bool handedOut = false;
  EntryRefusal refusal = EntryRefusal::kNone;
  std::string refusalDescription;  // with kNameTaken: which entry is found instead (UTF-8)
  ExtractCheck extractCheck = ExtractCheck::kOk;
  bool hostDisagrees = false;          // the DLL hands out what the library's code does not, or the reverse
  std::optional<BitmapReport> bitmap;  // for a handed-out entry that begins with "BM"
  std::vector<Warning> warnings;
};

struct ArchiveReport {
  WideString path;
  bool opens = false;
  OpenCheck openCheck = OpenCheck::kOk;
  bool hostDisagrees = false;         // the DLL opens what the library's code does not, or the reverse
  std::uint32_t declaredEntries = 0;  // central headers the end records count
  std::uint32_t walkedHeaders = 0;    // central headers the walk read
  std::uint32_t indexedHeaders = 0;
  std::vector<EntryReport> entries;
  std::vector<Warning> warnings;
};

// The DLL's exports, asked what a host would ask, where there is a DLL. Natively there
// is none and the library's own code gives every verdict.
class HostVerdicts {
 public:
  virtual bool OpenArchive(const WideString& path) = 0;
  // Whether UnzipFile hands out the entry name, with exactly these bytes when
  // expected is given.
  virtual bool HandsOut(const WideString& name, const ByteReader* expected) = 0;
  virtual bool MakesBitmap(const WideString& name, bool convert) = 0;
  virtual void CloseArchive() = 0;

 protected:
  ~HostVerdicts() = default;
};

// A bitmap of this many bytes or more may not fit in a 32-bit host's address space
// beside the archive's mapping and the extracted entry.
constexpr std::uint32_t kLargeFor32BitHosts = 256u << 20;

// Checks the archive at path: every entry of its directory when requested is empty,
// else the entries that those names find, in that order. host may be null.
ArchiveReport InspectArchive(const WideString& path, const std::vector<WideString>& requested, HostVerdicts* host);

// True when a host's converted path has everything it asked for: the archive opens
// and every entry checked is handed out and, when it is a BMP, converted; and the DLL
// agreed with the library's code throughout.
bool AllHandedOut(const ArchiveReport& report);

}  // namespace zipgfx::check
