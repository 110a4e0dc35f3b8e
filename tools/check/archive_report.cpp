/*
 * Opens an archive with the library's own classes and reports, entry by entry, whether a request
 * finds it, whether it can be extracted and whether it makes a bitmap, with warnings for what may
 * surprise. A recorder notes the central headers while the archive opens; their names are then
 * looked up in the finished index, because a later entry can take a name from an earlier one; only
 * after that are entries reported. Entries are known throughout by their position in the
 * recorder's list. When a host is given, the same requests go to the DLL, and differing answers
 * are marked.
 */
#include "archive_report.h"

#include <memory>
#include <new>
#include <unordered_map>

#include "archive/extra_fields.h"
#include "archive/name_fold.h"
#include "bitmap/unzip_bmp.h"
#include "bmp/bmp_convert.h"
#include "utf.h"

namespace zipgfx::check {
namespace {

// Every central header the walk read, in the directory's order, with the names it
// entered for each.
class WalkRecorder : public DirectoryObserver {
 public:
  struct Header {
    const INTERNAL_FILE_INFO* header;  // null when not even its fixed part lies in the file
    IndexCheck check;
    std::vector<Reading> readings;
  };

  // Closes one header: the names that OnName gathered since the previous header belong to this
  // one, so the names must be announced before their header. The clear is needed because a
  // moved-from vector has no promised content.
  void OnCentralHeader(std::uint32_t, const INTERNAL_FILE_INFO* header, IndexCheck check) override {
    headers.push_back({header, check, std::move(pending_)});
    pending_.clear();
  }
  void OnName(const INTERNAL_FILE_INFO*, const WideString& name, NameIndex::KeyKind kind) override {
    // What the name finds stays empty for now: entries still to come may take it, so
    // InspectArchive fills it in after the walk.
    pending_.push_back({name, kind == NameIndex::KeyKind::kSecondReading, std::nullopt});
  }

  std::vector<Header> headers;
  // For each header, the other headers whose name finds it instead of them.
  std::vector<std::vector<std::size_t>> namesTaken;

 private:
  std::vector<Reading> pending_;
};

std::string Quoted(const WideString& text) { return "\"" + Utf8Of(text) + "\""; }

// Gives, for example, #3 "a.txt", or just #3 for a header that had no name entered.
std::string EntryLabel(const WalkRecorder& walk, std::size_t index) {
  const auto& readings = walk.headers[index].readings;
  return "#" + std::to_string(index) + (readings.empty() ? std::string() : " " + Quoted(readings.front().text));
}

// The entry that a request by text finds, as an index into the walk.
std::optional<std::size_t> Find(const CUnzip& archive,
                                const std::unordered_map<const INTERNAL_FILE_INFO*, std::size_t>& indexOf,
                                const WideString& text) {
  // FoldName changes its argument in place, so a copy is folded and the caller keeps the text as
  // it was asked for.
  WideString key = text;
  FoldName(&key);
  const INTERNAL_FILE_INFO* header = archive.GetNameIndex().Find(key.data(), key.size());
  // The index answers with a header pointer, which is turned back into a position in the walk. The
  // result is empty when nothing matches.
  const auto found = indexOf.find(header);
  if (header == nullptr || found == indexOf.end()) return std::nullopt;
  return found->second;
}

// Runs for headers that were not indexed too, so that the report can show what the directory says
// of a refused entry.
void ReadHeaderFields(const WalkRecorder::Header& walked, EntryReport* report) {
  const INTERNAL_FILE_INFO* header = walked.header;
  if (header == nullptr) return;
  report->hasHeader = true;
  report->flags = header->flags.Get();
  report->method = header->compressionMethod.Get();
  report->compressedSize = header->compressedSize.Get();
  report->uncompressedSize = header->uncompressedSize.Get();
  // Only a header that the walk did not stop at has its name and extra field in the file.
  if (walked.check == IndexCheck::kHeaderPastEnd) return;
  // The name follows the fixed part directly and the extra field follows the name: with a 10-byte
  // name, the extra field starts at kCentralHeaderSize + 10.
  const auto* name = reinterpret_cast<const std::uint8_t*>(header) + kCentralHeaderSize;
  const std::uint32_t nameLength = header->fileNameLength.Get();
  // Bytes that are not UTF-8 come out as U+FFFD, so that the report stays UTF-8.
  report->storedName = Utf8Of(Utf16Of(std::string(reinterpret_cast<const char*>(name), nameLength)));
  ENTRY_SIZES sizes;
  // Sizes resolved with the extra field replace the header's own; if they cannot be resolved, the
  // values read above stay in the report.
  if (ResolveCentralSizes(*header, ByteReader(name + nameLength, header->extraFieldLength.Get()), &sizes)) {
    report->compressedSize = sizes.compressedSize;
    report->uncompressedSize = sizes.uncompressedSize;
  }
}

// What the entry's names find: another entry under one of them (unless none finds
// this one, which is then its refusal), this one under another's name, or two readings.
void AddNameWarnings(const WalkRecorder& walk, std::size_t index, EntryReport* report) {
  const std::vector<Reading>& readings = report->readings;
  for (const Reading& reading : readings) {
    // Skips a name that finds nothing or finds this entry. For an entry refused as kNameTaken the
    // refusal's description already tells the story, so the refusal must be set before this
    // function is called.
    if (!reading.finds || *reading.finds == index || report->refusal == EntryRefusal::kNameTaken) continue;
    const std::string other = EntryLabel(walk, *reading.finds);
    if (reading.secondReading) {
      report->warnings.push_back({"reading-taken", "its UTF-8 reading " + Quoted(reading.text) + " finds entry " +
                                                       other + " instead, whose name it is"});
    } else {
      report->warnings.push_back({"name-taken", "its name " + Quoted(reading.text) + " folds onto that of entry " +
                                                    other + ", later in the directory, which is found instead"});
    }
  }
  // Names of earlier entries that fold onto this one's.
  for (std::size_t other : walk.namesTaken[index]) {
    report->warnings.push_back({"name-shared", "the name of entry " + EntryLabel(walk, other) +
                                                   " folds onto this one's, " + Quoted(readings.front().text) +
                                                   ": this entry, the later, is found"});
  }
  if (readings.size() == 2 && readings[1].secondReading) {
    // An empty finds never equals an index, so a reading that finds nothing counts as not finding
    // this entry.
    const bool both = readings[0].finds == index && readings[1].finds == index;
    report->warnings.push_back({"two-readings", "its name is stored without the UTF-8 flag: it reads " +
                                                    Quoted(readings[0].text) + " in the OEM code page and " +
                                                    Quoted(readings[1].text) + " as UTF-8" +
                                                    (both ? ", and a request by either finds it" : "")});
  }
}

// Whether both paths give the same pixels. A bitmap too large for the program to hold
// twice is not compared: it goes without the warning rather than without its report.
bool SamePixels(const BmpHeader& header, const ByteReader& entry) {
  try {
    // resultSize is in bytes, hence the division to get a count of pixels. Both buffers have the
    // same length, so the comparison covers the whole bitmap.
    std::vector<Pixel565> converted(header.resultSize / sizeof(Pixel565));
    std::vector<Pixel565> raw(converted.size());
    ConvertBmpPixels(header, entry, PixelSpan{converted.data(), converted.size()});
    FillRawBmpPixels(header, entry, PixelSpan{raw.data(), raw.size()});
    return converted == raw;
  } catch (const std::bad_alloc&) {
    return true;
  }
}

BitmapReport InspectBitmap(const ByteReader& entry, std::vector<Warning>* warnings) {
  BitmapReport report;
  report.parsed = ParseBmpHeader(entry, &report.header);
  // After these two failures the header's dimensions are not to be shown; after other refusals
  // they are, which lets the report say how large the refused bitmap claims to be.
  report.dimensionsRead = report.parsed != BmpCheck::kNoSignature && report.parsed != BmpCheck::kTooShort;
  // UnzipBitmap checks the header, then what its path needs.
  const bool sound = report.parsed == BmpCheck::kOk;
  // A header that fails its own check gives both paths the same verdict; CheckBmpForPath is asked
  // only about a sound one.
  report.converted.check = sound ? CheckBmpForPath(report.header, BmpPath::kConverted) : report.parsed;
  report.raw.check = sound ? CheckBmpForPath(report.header, BmpPath::kRaw) : report.parsed;
  const BmpHeader& header = report.header;
  // The warnings below speak of a bitmap that gets made, so they are left out when neither path
  // makes one.
  if (report.converted.check != BmpCheck::kOk && report.raw.check != BmpCheck::kOk) return report;
  if (header.resultSize >= kLargeFor32BitHosts) {
    warnings->push_back({"large-for-32-bit-hosts",
                         "the bitmap takes " + std::to_string(header.resultSize >> 20) +
                             " MiB in one piece, which a 32-bit host may not find in its address space beside the "
                             "archive's mapping and the extracted entry"});
  }
  if (header.declaredColors > header.colorCount) {
    warnings->push_back({"offbits-in-color-table", "bfOffBits lies inside the colour table: only " +
                                                       std::to_string(header.colorCount) + " of the " +
                                                       std::to_string(header.declaredColors) +
                                                       " colours it declares come before the rows, and indices "
                                                       "past them are black"});
  }
  // SamePixels runs both conversions, so each path must have passed its check first.
  if (report.converted.check == BmpCheck::kOk && report.raw.check == BmpCheck::kOk && !SamePixels(header, entry)) {
    warnings->push_back({"raw-differs",
                         "the raw path (conversion flag 0) hands the stored rows over as 5-6-5 pixels, which gives "
                         "other colours than the converted path"});
  }
  return report;
}

// The DLL's verdicts on what the library's code decided, for the entry a request by
// name finds.
void AskHost(HostVerdicts* host, const WideString& name, std::unique_ptr<BYTE[]> bytes, DWORD size,
             EntryReport* report) {
  if (host == nullptr) return;
  // Only a view into bytes: it must not be used after the reset below. When there are no bytes the
  // host is given null instead, meaning that a refusal is expected.
  const ByteReader expected(bytes.get(), size);
  report->hostDisagrees = host->HandsOut(name, bytes ? &expected : nullptr) != report->handedOut;
  bytes.reset();  // before the DLL makes the bitmaps
  // Without a bitmap report there is no verdict to compare, so the DLL is not asked for bitmaps.
  if (!report->bitmap) return;
  PathReport& converted = report->bitmap->converted;
  PathReport& raw = report->bitmap->raw;
  // A difference in either direction counts: a bitmap the checks refuse but the DLL makes, as well
  // as the reverse.
  converted.hostDisagrees = host->MakesBitmap(name, true) != (converted.check == BmpCheck::kOk);
  raw.hostDisagrees = host->MakesBitmap(name, false) != (raw.check == BmpCheck::kOk);
}

EntryReport ReportEntry(CUnzipBmp* archive, const WalkRecorder& walk, std::size_t index, HostVerdicts* host) {
  const WalkRecorder::Header& walked = walk.headers[index];
  EntryReport report;
  report.index = index;
  ReadHeaderFields(walked, &report);
  report.indexCheck = walked.check;
  report.readings = walked.readings;
  // A header that was not indexed cannot be requested by name, so its report ends with the
  // header's fields and the reason.
  if (walked.check != IndexCheck::kIndexed) return report;

  // The first reading that leads back to this entry becomes the text it is extracted by. A request
  // by a name that another entry has taken would fetch that entry's bytes. The pointer refers into
  // report.readings, which must not change while it is in use.
  const Reading* found = nullptr;
  for (const Reading& reading : report.readings) {
    if (reading.finds == index && found == nullptr) found = &reading;
  }
  if (found == nullptr) report.refusal = EntryRefusal::kNameTaken;
  AddNameWarnings(walk, index, &report);
  if (found == nullptr) {
    const std::optional<std::size_t> other = report.readings.front().finds;
    report.refusalDescription = "its name folds onto that of entry " + (other ? EntryLabel(walk, *other) : "?") +
                                ", later in the directory, which a request by it finds instead";
    return report;
  }
  DWORD size = 0;
  // The caller owns the extracted array, and unique_ptr frees it with delete[].
  std::unique_ptr<BYTE[]> buffer(archive->ExtractFile(found->text.c_str(), &size));
  report.extractCheck = archive->GetExtractCheck();
  report.handedOut = buffer != nullptr;
  // A failed extraction gives an empty reader, whatever size holds.
  const ByteReader entry(buffer.get(), buffer ? size : 0);
  if (HasBmpSignature(entry)) report.bitmap = InspectBitmap(entry, &report.warnings);
  // Comes last because it gives the buffer away: AskHost frees it, and entry, which points into
  // it, is not to be read afterwards.
  AskHost(host, found->text, std::move(buffer), size, &report);
  return report;
}

}  // namespace

ArchiveReport InspectArchive(const WideString& path, const std::vector<WideString>& requested, HostVerdicts* host) {
  ArchiveReport report;
  report.path = path;
  // Declared before the archive so that it is destroyed after it, since the archive is given a
  // pointer to the recorder.
  WalkRecorder walk;
  CUnzipBmp archive;
  // Must precede Open: the headers are recorded while the archive opens, and walk.headers is read
  // right after.
  archive.SetDirectoryObserver(&walk);
  report.opens = archive.Open(path.c_str()) != 0;
  report.openCheck = archive.GetOpenCheck();
  if (host != nullptr) report.hostDisagrees = host->OpenArchive(path) != report.opens;
  if (!report.opens) {
    // The host may have opened an archive that the library's code refused, so it is closed on this
    // path too.
    if (host != nullptr) host->CloseArchive();
    return report;
  }

  report.declaredEntries = archive.GetArchiveState().entryCount;
  report.walkedHeaders = static_cast<std::uint32_t>(walk.headers.size());
  std::unordered_map<const INTERNAL_FILE_INFO*, std::size_t> indexOf;
  for (std::size_t i = 0; i < walk.headers.size(); ++i) {
    // Only indexed headers enter the map, which also keeps out the null ones.
    if (walk.headers[i].check == IndexCheck::kIndexed) {
      ++report.indexedHeaders;
      indexOf.emplace(walk.headers[i].header, i);
    }
  }
  walk.namesTaken.resize(walk.headers.size());
  // Goes through all entries before the first report is made, because a report also names the
  // entries that lost their name to it. If entries 0 and 2 fold to one key and the index finds 2,
  // namesTaken[2] receives 0. Second readings are not noted there; losing one has a warning of its
  // own.
  for (std::size_t i = 0; i < walk.headers.size(); ++i) {
    for (Reading& reading : walk.headers[i].readings) {
      reading.finds = Find(archive, indexOf, reading.text);
      if (!reading.secondReading && reading.finds && *reading.finds != i) walk.namesTaken[*reading.finds].push_back(i);
    }
  }
  // With 10 entries declared and 4 headers walked, the warning names entry #3 and counts 6 as not
  // read.
  if (report.walkedHeaders < report.declaredEntries) {
    report.warnings.push_back(
        {"walk-ended", "the walk of the central directory ended at entry #" + std::to_string(report.walkedHeaders - 1) +
                           ": " + std::to_string(report.declaredEntries - report.walkedHeaders) + " of the " +
                           std::to_string(report.declaredEntries) + " entries the end record counts were not read"});
  }

  if (requested.empty()) {
    for (std::size_t i = 0; i < walk.headers.size(); ++i)
      report.entries.push_back(ReportEntry(&archive, walk, i, host));
  }
  // Reports come in the order of the requests, and a name given twice is reported twice.
  for (const WideString& name : requested) {
    const std::optional<std::size_t> index = Find(archive, indexOf, name);
    EntryReport entry;
    if (index) {
      entry = ReportEntry(&archive, walk, *index, host);
    } else {
      DWORD size = 0;
      // Nothing was found, but the extraction is still tried, so that the report carries the
      // library's own reason. The DLL is then expected to refuse the name as well.
      std::unique_ptr<BYTE[]> buffer(archive.ExtractFile(name.c_str(), &size));
      entry.extractCheck = archive.GetExtractCheck();
      AskHost(host, name, nullptr, 0, &entry);
    }
    // Set only now, since the assignment from ReportEntry replaces the whole report.
    entry.requested = name;
    report.entries.push_back(std::move(entry));
  }
  // Waits until the last entry is done, because AskHost puts its questions to the archive the host
  // has open.
  if (host != nullptr) host->CloseArchive();
  return report;
}

// An archive that opens and yields no entry reports passes, as there is nothing to refuse.
bool AllHandedOut(const ArchiveReport& report) {
  if (!report.opens || report.hostDisagrees) return false;
  for (const EntryReport& entry : report.entries) {
    if (!entry.handedOut || entry.hostDisagrees) return false;
    // Only the converted path has to make its bitmap. A refusal on the raw path is accepted as
    // long as the DLL gives the same answer, and an entry without a bitmap report needs only its
    // bytes.
    if (entry.bitmap && (entry.bitmap->converted.check != BmpCheck::kOk || entry.bitmap->converted.hostDisagrees ||
                         entry.bitmap->raw.hostDisagrees)) {
      return false;
    }
  }
  return true;
}

}  // namespace zipgfx::check
