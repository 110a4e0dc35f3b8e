/*
 * Turns a finished ArchiveReport into text for a reader or into a JSON array, both returned as
 * UTF-8 strings. The two formats share the functions that choose an entry's reason, collect
 * warnings and name methods, compressions and headers, so they tell the same story about an
 * archive. The text has a line for the archive, a line for each entry with its warnings below, and
 * a closing count; the JSON has an object for the archive and then one for each entry. The report
 * is only read, and where a DLL disagreed, that is turned into a warning here.
 */
#include "report_output.h"

#include <cstdio>

#include "archive/zip_records.h"
#include "bmp/bmp_layouts.h"
#include "utf.h"

namespace zipgfx::check {
namespace {

// Names of the compression methods that archives hold; the library reads stored and
// deflated entries.
const char* MethodName(std::uint16_t method) {
  switch (method) {
    case kMethodStored:
      return "stored";
    case kMethodDeflated:
      return "deflated";
    case 9:
      return "deflate64";
    case 12:
      return "bzip2";
    case 14:
      return "LZMA";
    case 93:
      return "Zstandard";
    case 95:
      return "XZ";
    case 98:
      return "PPMd";
    case 99:
      return "AES";
    default:
      // Null tells the caller that there is no name: SizesText then writes the number, as in
      // "method 97", and JsonEntry writes null beside the number.
      return nullptr;
  }
}

std::string CompressionName(std::uint32_t compression) {
  switch (compression) {
    case kBiRgb:
      return "BI_RGB";
    case kBiRle8:
      return "BI_RLE8";
    case kBiRle4:
      return "BI_RLE4";
    case kBiBitFields:
      return "BI_BITFIELDS";
    case kBiJpeg:
      return "BI_JPEG";
    case kBiPng:
      return "BI_PNG";
    case kBiAlphaBitFields:
      return "BI_ALPHABITFIELDS";
    default:
      // The value comes from the file and can be any 32-bit number, so an unknown one is shown as
      // it stands.
      return "compression " + std::to_string(compression);
  }
}

// The info header as biSize makes the library read it.
std::string HeaderName(const BmpHeader& header) {
  const std::string bytes = std::to_string(header.infoSize) + "-byte";
  switch (header.infoKind) {
    case BmpInfoKind::kCore:
      return bytes + " OS/2 1.x";
    case BmpInfoKind::kShort:
      return bytes + " OS/2 2.x";
    case BmpInfoKind::kStandard:
      // Shows both the declared size and how it is read when they differ: a biSize of 44 that is
      // read this way gives "biSize 44, read as 40-byte".
      return header.infoSize == kBmpInfoHeaderSize ? "40-byte Windows"
                                                   : "biSize " + std::to_string(header.infoSize) + ", read as 40-byte";
    case BmpInfoKind::kLong:
      break;
  }
  // Only the long kind gets here, and its size alone tells the versions apart. A size without a
  // name of its own shows as the bare number, such as "60-byte".
  switch (header.infoSize) {
    case 52:
      return bytes + " Windows V2";
    case 56:
      return bytes + " Windows V3";
    case 64:
      return bytes + " OS/2 2.x";
    case 108:
      return bytes + " Windows V4";
    case 124:
      return bytes + " Windows V5";
    default:
      return bytes;
  }
}

const char* LayoutName(BmpLayout layout) {
  switch (layout) {
    case BmpLayout::kCopy565:
      return "5-6-5";
    case BmpLayout::kShift555:
      return "5-5-5";
    case BmpLayout::kBitFields16:
      return "16-bit-bit-fields";
    case BmpLayout::kPacked24:
      return "24-bit";
    case BmpLayout::kRgb32:
      return "32-bit";
    case BmpLayout::kBitFields32:
      return "32-bit-bit-fields";
    case BmpLayout::kPalette1:
      return "1-bit-palette";
    case BmpLayout::kPalette2:
      return "2-bit-palette";
    case BmpLayout::kPalette4:
      return "4-bit-palette";
    case BmpLayout::kPalette8:
      return "8-bit-palette";
    case BmpLayout::kRle8:
      return "rle8";
    case BmpLayout::kRle4:
      return "rle4";
    // Listed by itself instead of under a default label, so that a compiler that checks switches
    // over enums can point out a new layout that has no name here.
    case BmpLayout::kUnconverted:
      break;
  }
  return "none";
}

// Why an entry is not handed out: its name and description.
CheckText EntryReason(const EntryReport& entry) {
  // The null name and description become JSON null through JsonString. RefusalText cannot take
  // them, so the text report asks for a reason only when the entry is refused.
  if (entry.handedOut) return {nullptr, nullptr};
  // The order of these tests decides which reason is shown: a failed index check comes before a
  // taken name, and the extraction check is what remains. A requested name that was not found has
  // no index, so its indexCheck, still at its default, is not consulted.
  if (entry.index && entry.indexCheck != IndexCheck::kIndexed) return TextOf(entry.indexCheck);
  // The description points into the entry's own string, so the result must not outlive the entry
  // or a change to it.
  if (entry.refusal == EntryRefusal::kNameTaken) return {"name-taken", entry.refusalDescription.c_str()};
  return TextOf(entry.extractCheck);
}

// The entry's warnings, with those of a DLL that disagrees with the library's code.
std::vector<Warning> AllWarnings(const EntryReport& entry) {
  // Works on a copy, so the report stays as it was and a second call gives the same list. The
  // entry's own warnings come first.
  std::vector<Warning> warnings = entry.warnings;
  auto disagree = [&warnings](bool disagrees, bool libraryDoes, const std::string& what) {
    if (!disagrees) return;
    warnings.push_back({"dll-disagrees", "zipgfx.dll " + std::string(libraryDoes ? "does not " : "") + what +
                                             ", unlike the library's code in this program"});
  };
  disagree(entry.hostDisagrees, entry.handedOut, "hand it out");
  if (entry.bitmap) {
    disagree(entry.bitmap->converted.hostDisagrees, entry.bitmap->converted.check == BmpCheck::kOk,
             "make a bitmap of it on the converted path");
    disagree(entry.bitmap->raw.hostDisagrees, entry.bitmap->raw.check == BmpCheck::kOk,
             "make a bitmap of it on the raw path");
  }
  return warnings;
}

std::vector<Warning> AllWarnings(const ArchiveReport& report) {
  std::vector<Warning> warnings = report.warnings;
  // The DLL can only open the archive or not, so a disagreement means the reverse of report.opens,
  // and the wording is derived from that.
  if (report.hostDisagrees) {
    warnings.push_back({"dll-disagrees", std::string("zipgfx.dll ") + (report.opens ? "does not open" : "opens") +
                                             " it, unlike the library's code in this program"});
  }
  return warnings;
}

// Control characters would break the line; they show as "?".
std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return text;
}

// Takes the best name there is: the library's first reading, then the name that was asked for,
// then the stored bytes, marked as such. The JSON report keeps these apart in fields of their own.
std::string DisplayName(const EntryReport& entry) {
  if (!entry.readings.empty()) return Printable(Utf8Of(entry.readings.front().text));
  if (entry.requested) return Printable(Utf8Of(*entry.requested));
  if (entry.storedName) return "(stored as \"" + Printable(*entry.storedName) + "\")";
  return "(no name in the file)";
}

std::string SizesText(const EntryReport& entry) {
  const char* method = MethodName(entry.method);
  std::string text = method != nullptr ? method : "method " + std::to_string(entry.method);
  // A method without a name already shows its number, and stored and deflated need none, so only
  // the other names get it: "bzip2 (method 12)".
  if (method != nullptr && entry.method != 0 && entry.method != 8)
    text += " (method " + std::to_string(entry.method) + ")";
  if (!entry.compressedSize || !entry.uncompressedSize) return text;
  // Equal sizes of a stored entry are given once, as "stored, 100 bytes". If they differ, both are
  // shown, as in "stored, 100 -> 120 bytes", so that the mismatch can be seen.
  if (entry.method == 0 && *entry.compressedSize == *entry.uncompressedSize) {
    return text + ", " + std::to_string(*entry.uncompressedSize) + " bytes";
  }
  return text + ", " + std::to_string(*entry.compressedSize) + " -> " + std::to_string(*entry.uncompressedSize) +
         " bytes";
}

// The name must not be null, so this is called only with the reason for a refusal.
std::string RefusalText(const CheckText& reason) { return std::string("[") + reason.name + "]: " + reason.description; }

std::string BitmapText(const BitmapReport& bitmap) {
  const BmpHeader& header = bitmap.header;
  std::string text = "BMP";
  // A header cut off before its dimensions leaves only default values in these fields, so the text
  // goes straight from "BMP" to what the paths make of it.
  if (bitmap.dimensionsRead) {
    text += " " + std::to_string(header.width) + " x " + std::to_string(header.height) + ", " +
            std::to_string(header.bitCount) + "-bit " + CompressionName(header.compression);
    // Which masks 16-bit rows have decides what the raw path hands over.
    if (bitmap.parsed == BmpCheck::kOk && IsSixteenBit(header.layout)) {
      text += header.layout == BmpLayout::kBitFields16 ? " (other masks)"
                                                       : std::string(" (") + LayoutName(header.layout) + ")";
    }
    text += ", " + HeaderName(header) + " header, first stored row at the " + (header.height < 0 ? "bottom" : "top");
  }
  const BmpCheck converted = bitmap.converted.check, raw = bitmap.raw.check;
  // The same outcome on both paths is told once, whether it is success or one shared reason.
  // Otherwise each path gets its own clause, such as "converted path makes a bitmap; raw path
  // refuses it" with the reason.
  if (converted == raw) {
    return text + (converted == BmpCheck::kOk ? ": both paths make a bitmap"
                                              : ": both paths refuse it " + RefusalText(TextOf(converted)));
  }
  auto path = [](const char* name, BmpCheck check) {
    return std::string(name) +
           (check == BmpCheck::kOk ? " path makes a bitmap" : " path refuses it " + RefusalText(TextOf(check)));
  };
  return text + ": " + path("converted", converted) + "; " + path("raw", raw);
}

// Each line ends with its own newline and no warnings give an empty string, so callers append the
// result without a test.
std::string WarningLines(const std::vector<Warning>& warnings) {
  std::string text;
  for (const Warning& warning : warnings)
    text += "  warning [" + std::string(warning.name) + "]: " + warning.description + "\n";
  return text;
}

// Zero takes the plural: "0 warnings", "1 warning", "2 warnings".
std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// JSON values, UTF-8; strings are escaped as the format requires and no more.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // The unsigned value keeps UTF-8 bytes from 0x80 up out of the control-character branch, so
    // they are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}
// A null pointer gives the bare word null, not a quoted string. JsonEntry relies on this for the
// reason of an entry that is handed out.
std::string JsonString(const char* text) { return text == nullptr ? "null" : JsonString(std::string(text)); }
std::string JsonBool(bool value) { return value ? "true" : "false"; }
template <typename Number>
std::string JsonNumber(const std::optional<Number>& value) {
  return value ? std::to_string(*value) : "null";
}

// An object's members in the order they are added.
class JsonObject {
 public:
  // The value must already be JSON, since it goes in as it is; only the key is quoted and escaped
  // here. The first call writes the opening brace, so Text needs at least one Add before it.
  JsonObject& Add(const char* key, const std::string& value) {
    text_ += (text_.empty() ? "{" : ", ") + JsonString(key) + ": " + value;
    return *this;
  }
  std::string Text() const { return text_ + "}"; }

 private:
  std::string text_;
};

// The values must be finished JSON as well. An empty list gives "[]", not null.
std::string JsonArray(const std::vector<std::string>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) text += (i == 0 ? "" : ", ") + values[i];
  return text + "]";
}

std::string JsonWarnings(const std::vector<Warning>& warnings) {
  std::vector<std::string> values;
  for (const Warning& warning : warnings) {
    values.push_back(
        JsonObject().Add("name", JsonString(warning.name)).Add("description", JsonString(warning.description)).Text());
  }
  return JsonArray(values);
}

std::string JsonPath(const PathReport& path) {
  // The reason and description are null for a path that makes a bitmap. A DLL that disagrees about
  // the path is not told here but among the entry's warnings.
  const bool made = path.check == BmpCheck::kOk;
  return JsonObject()
      .Add("made", JsonBool(made))
      .Add("reason", made ? "null" : JsonString(TextOf(path.check).name))
      .Add("description", made ? "null" : JsonString(TextOf(path.check).description))
      .Text();
}

std::string JsonBitmap(const BitmapReport& bitmap) {
  const BmpHeader& header = bitmap.header;
  const bool read = bitmap.dimensionsRead;
  // Until the dimensions are read the header's fields may be mere defaults, and null keeps a zero
  // from passing for a value in the file. The 64-bit parameter takes a negative height as well as
  // an unsigned 32-bit compression.
  auto number = [read](std::int64_t value) { return read ? std::to_string(value) : std::string("null"); };
  // The layout depends on the header's own check and not on the dimensions: a header that was read
  // but refused still shows its width and height, with the layout "none".
  return JsonObject()
      .Add("header", read ? JsonString(HeaderName(header)) : "null")
      .Add("header_size", number(header.infoSize))
      .Add("width", number(header.width))
      .Add("height", number(header.height))
      .Add("bit_count", number(header.bitCount))
      .Add("compression", number(header.compression))
      .Add("compression_name", read ? JsonString(CompressionName(header.compression)) : "null")
      .Add("first_row", read ? JsonString(header.height < 0 ? "bottom" : "top") : "null")
      .Add("layout", JsonString(bitmap.parsed == BmpCheck::kOk ? LayoutName(header.layout) : "none"))
      .Add("converted", JsonPath(bitmap.converted))
      .Add("raw", JsonPath(bitmap.raw))
      .Text();
}

std::string JsonEntry(const EntryReport& entry) {
  std::vector<std::string> readings, foundUnder;
  for (const Reading& reading : entry.readings) {
    // Two empty optionals compare equal, so without the test of entry.index a requested name that
    // finds nothing would be listed as finding its entry.
    const bool found = entry.index && reading.finds == entry.index;
    readings.push_back(JsonObject()
                           .Add("name", JsonString(Utf8Of(reading.text)))
                           .Add("kind", JsonString(reading.secondReading ? "utf-8" : "name"))
                           .Add("finds", JsonNumber(reading.finds))
                           .Text());
    // Only names that lead back to this entry are listed. For entry 3 with one reading that finds
    // 3 and another that finds 5, found_under holds the first alone.
    if (found) foundUnder.push_back(JsonString(Utf8Of(reading.text)));
  }
  const CheckText reason = EntryReason(entry);
  const bool header = entry.hasHeader;
  // Without a central header flags and method are still 0, and method 0 would read as "stored", so
  // null is written instead.
  auto headerNumber = [header](std::uint32_t value) { return header ? std::to_string(value) : std::string("null"); };
  const char* method = MethodName(entry.method);
  return JsonObject()
      .Add("kind", JsonString("entry"))
      .Add("index", JsonNumber(entry.index))
      .Add("requested", entry.requested ? JsonString(Utf8Of(*entry.requested)) : "null")
      .Add("name", entry.readings.empty() ? "null" : JsonString(Utf8Of(entry.readings.front().text)))
      .Add("stored_name", entry.storedName ? JsonString(*entry.storedName) : "null")
      .Add("readings", JsonArray(readings))
      .Add("found_under", JsonArray(foundUnder))
      .Add("flags", headerNumber(entry.flags))
      .Add("utf8_flag", header ? JsonBool((entry.flags & 0x0800) != 0) : "null")
      .Add("method", headerNumber(entry.method))
      .Add("method_name", header && method != nullptr ? JsonString(method) : "null")
      .Add("compressed_size", JsonNumber(entry.compressedSize))
      .Add("uncompressed_size", JsonNumber(entry.uncompressedSize))
      .Add("indexed", entry.index ? JsonBool(entry.indexCheck == IndexCheck::kIndexed) : "null")
      .Add("handed_out", JsonBool(entry.handedOut))
      .Add("reason", JsonString(reason.name))
      .Add("description", JsonString(reason.description))
      .Add("bitmap", entry.bitmap ? JsonBitmap(*entry.bitmap) : "null")
      .Add("warnings", JsonWarnings(AllWarnings(entry)))
      .Text();
}

}  // namespace

std::string ReportText(const ArchiveReport& report) {
  const std::string path = Utf8Of(report.path);
  // The counts and entries mean something only for an archive that opens, so the text ends here
  // with the reason and the archive's warnings.
  if (!report.opens) {
    return path + ": does not open " + RefusalText(TextOf(report.openCheck)) + "\n" + WarningLines(AllWarnings(report));
  }
  // This is the count the archive declares. The closing line counts the entries in the report,
  // which are fewer when only some were asked for.
  std::string text = path + ": opens; " + Plural(report.declaredEntries, "entry", "entries") + " in its directory";
  // The test also keeps the unsigned subtraction from wrapping. With 5 headers walked and 3
  // indexed, the text says "2 of them not indexed".
  if (report.indexedHeaders < report.walkedHeaders) {
    text += ", " + std::to_string(report.walkedHeaders - report.indexedHeaders) + " of them not indexed";
  }
  text += "\n" + WarningLines(AllWarnings(report));
  std::size_t handedOut = 0, bitmaps = 0, converted = 0, warnings = 0;
  for (const EntryReport& entry : report.entries) {
    text += DisplayName(entry);
    // Reads the index without a test, so a report must not set hasHeader on an entry that has no
    // index.
    if (entry.hasHeader) text += " (#" + std::to_string(*entry.index) + ", " + SizesText(entry) + ")";
    text += ": " + (entry.handedOut ? std::string("handed out") : "refused " + RefusalText(EntryReason(entry)));
    if (entry.bitmap) text += "; " + BitmapText(*entry.bitmap);
    // Collected once for both the lines and the count, so that the total matches what is printed.
    const std::vector<Warning> entryWarnings = AllWarnings(entry);
    text += "\n" + WarningLines(entryWarnings);
    handedOut += entry.handedOut ? 1 : 0;
    bitmaps += entry.bitmap ? 1 : 0;
    // Counts the converted path alone; a BMP entry that only the raw path accepts is not counted
    // as converted.
    converted += entry.bitmap && entry.bitmap->converted.check == BmpCheck::kOk ? 1 : 0;
    warnings += entryWarnings.size();
  }
  // Refused is whatever was not handed out: 10 entries with 7 handed out leave 3. The archive's
  // own warnings, printed near the top, are added to the total here.
  text += Plural(report.entries.size(), "entry", "entries") + " checked: " + std::to_string(handedOut) +
          " handed out, " + std::to_string(report.entries.size() - handedOut) + " refused; " +
          Plural(bitmaps, "BMP entry", "BMP entries") + ", " + std::to_string(converted) + " converted; " +
          Plural(warnings + AllWarnings(report).size(), "warning", "warnings") + "\n";
  return text;
}

std::string ReportJson(const ArchiveReport& report) {
  const bool opens = report.opens;
  std::vector<std::string> objects;
  // The counts are null for an archive that does not open, so that a zero is not taken for an
  // empty directory.
  objects.push_back(JsonObject()
                        .Add("kind", JsonString("archive"))
                        .Add("path", JsonString(Utf8Of(report.path)))
                        .Add("opens", JsonBool(opens))
                        .Add("reason", opens ? "null" : JsonString(TextOf(report.openCheck).name))
                        .Add("description", opens ? "null" : JsonString(TextOf(report.openCheck).description))
                        .Add("entries", opens ? std::to_string(report.declaredEntries) : "null")
                        .Add("walked", opens ? std::to_string(report.walkedHeaders) : "null")
                        .Add("indexed", opens ? std::to_string(report.indexedHeaders) : "null")
                        .Add("warnings", JsonWarnings(AllWarnings(report)))
                        .Text());
  for (const EntryReport& entry : report.entries) objects.push_back(JsonEntry(entry));
  std::string text = "[\n";
  // Each object takes one line, since JsonString escapes line breaks inside names, and the last
  // has no comma after it, as JSON requires. The archive's object is there in any case, so the
  // array is not empty.
  for (std::size_t i = 0; i < objects.size(); ++i) text += objects[i] + (i + 1 < objects.size() ? ",\n" : "\n");
  return text + "]\n";
}

}  // namespace zipgfx::check
