#!/usr/bin/env python3
"""Makes the seed corpora of the fuzz targets. Run it from anywhere:
    python3 fuzz/make_corpus.py
- archive: small archives written by Python's zipfile and by Info-ZIP zip, covering
  the layouts the reader handles (stored and deflated entries, data descriptors,
  UTF-8 names with and without their flag, Unicode Path fields, comments, bytes before
  the archive, folder entries, names equal but for case, ZIP64 end records and extra
  fields, which zipfile writes for small archives once its limits are lowered),
  deflated entries built byte by byte for every way an inflate fails or barely
  succeeds (a damaged stream, one cut off, one that ends early, one that runs past its
  size, trailing bytes, an empty stream), and copies (fixture-*) of a selection of the
  archive test fixtures made by other tools;
- bmp: the BMP test fixtures (ImageMagick, PIL) and BMP entries built byte by byte
  for the layouts they lack: 5-6-5 and other bit fields, 5-5-5, odd widths, top-down
  rows, 1-, 2-, 4- and 8-bit palettes (short tables too), RLE8 and RLE4 streams with
  every escape (and on rows wider than the widest vector), 32-bit rows and bit fields, alpha bit fields, OS/2 1.x and 2.x
  headers, long info headers with bfOffBits, biSizeImage set;
- crc32: data lengths around the folding's 16- and 64-byte steps, from every chunk
  shape, in the target's input layout;
- diagonal_rows: the areas the gradient tests check (5 x 3, 2 x 82, one row, one
  column, squares, the widest area), one seed per pattern type, in the target's
  input layout.
The committed files are what it made; the tests do not need Python or zip."""
import io
import os
import shutil
import struct
import subprocess
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures")
# Small fixtures of kinds the archives made here lack: other tools' layouts, an
# encrypted entry, methods the reader refuses, a self-extractor's prefix.
ARCHIVE_FIXTURES = ["7z-deflate.zip", "7z-aes.zip", "7z-lzma.zip", "bsdtar-deflate.zip",
                    "infozip-sfx-adjusted.zip", "infozip-sfx-unadjusted.zip", "infozip-stdin.zip",
                    "infozip-utf8.zip", "infozip-zipcrypto.zip", "jar.jar", "python-unseekable.zip",
                    "infozip-names.zip", "infozip-zip64.zip", "infozip-zip64-sfx-unadjusted.zip",
                    "python-zip64-unseekable.zip"]
OUT = os.path.join(CORPUS, "archive")
STAMP = (2020, 1, 1, 0, 0, 0)
TEXT = b"The quick brown fox jumps over the lazy dog. " * 12


def info(name, method=zipfile.ZIP_STORED):
    entry = zipfile.ZipInfo(name, STAMP)
    entry.compress_type = method
    return entry


def archive(entries, comment=b""):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data, method in entries:
            z.writestr(info(name, method), data)
        z.comment = comment
    return buffer.getvalue()


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek back in, so it writes data descriptors."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def streamed(entries):
    out = Unseekable()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method in entries:
            with z.open(info(name, method), "w") as f:
                f.write(data)
    return bytes(out.data)


def archive_of_infos(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for entry, data in entries:
            z.writestr(entry, data)
    return buffer.getvalue()


def zip64_archive(entries, prefix=b""):
    """The entries as zipfile writes them once an archive holds more than one entry
    or more than 16 bytes in an entry or before the directory: a ZIP64 end record and
    locator, and ZIP64 extra fields for the sizes and offsets beyond those limits."""
    limits = zipfile.ZIP_FILECOUNT_LIMIT, zipfile.ZIP64_LIMIT
    zipfile.ZIP_FILECOUNT_LIMIT, zipfile.ZIP64_LIMIT = 1, 16
    try:
        buffer = io.BytesIO()
        buffer.write(prefix)
        with zipfile.ZipFile(buffer, "a" if prefix else "w") as z:
            for name, data, method in entries:
                z.writestr(info(name, method), data)
        return buffer.getvalue()
    finally:
        zipfile.ZIP_FILECOUNT_LIMIT, zipfile.ZIP64_LIMIT = limits


def without_utf8_flag(data):
    """The archive with flag bit 11 cleared in every local and central header."""
    out = bytearray(data)
    for signature, flags in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        at = out.find(signature)
        while at >= 0:
            out[at + flags + 1] &= ~0x08 & 0xFF
            at = out.find(signature, at + 4)
    return bytes(out)


def raw_deflate(data):
    compressor = zlib.compressobj(6, zlib.DEFLATED, -15)
    return compressor.compress(data) + compressor.flush()


def raw_archive(entries):
    """An archive built field by field: (name, method, payload, CRC-32, uncompressed size)
    per entry, so that the headers may say what the data does not hold."""
    local, central = b"", b""
    for name, method, payload, crc, size in entries:
        name = name.encode()
        fields = struct.pack("<HHHHHIII", 20, 0, method, 0, 0x5021, crc, len(payload), size)
        central += b"PK\x01\x02" + struct.pack("<H", 20) + fields + struct.pack("<HHHHHII", len(name), 0, 0, 0, 0, 0, len(local)) + name
        local += b"PK\x03\x04" + fields + struct.pack("<HH", len(name), 0) + name + payload
    end = b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, len(entries), len(entries), len(central), len(local), 0)
    return local + central + end


def inflate_failures():
    """Deflated entries for each result of the one-call inflate."""
    text = TEXT * 4
    stream = raw_deflate(text)
    crc = zlib.crc32(text)
    half = raw_deflate(text[:len(text) // 2])
    return raw_archive([
        ("whole.txt", 8, stream, crc, len(text)),
        ("trailing.txt", 8, stream + b"trailing bytes", crc, len(text)),
        ("empty.txt", 8, b"\x03\x00", 0, 0),
        ("reserved-block.txt", 8, b"\x07" + stream[1:], crc, len(text)),
        ("cut-off.txt", 8, stream[:len(stream) // 2], crc, len(text)),
        ("ends-early.txt", 8, half, crc, len(text)),
        ("runs-past.txt", 8, stream, zlib.crc32(text[:-1]), len(text) - 1),
    ])


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def info_zip(name, files, options):
    """Files (name -> bytes) zipped by Info-ZIP zip with the given options."""
    folder = tempfile.mkdtemp()
    try:
        for path, data in files.items():
            full = os.path.join(folder, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
            os.utime(full, (1577836800, 1577836800))
        subprocess.run(["zip", "-q", "-X", *options, "out.zip", *files], cwd=folder, check=True)
        with open(os.path.join(folder, "out.zip"), "rb") as f:
            write(name, f.read())
    finally:
        shutil.rmtree(folder)


def diagonal_rows_seeds():
    """Input layout of the target: type byte; per size a mode byte (0: the word mod 64,
    4: mod 1024, 6: signed 16-bit) and a 16-bit word; a flag byte (1 short ramp,
    2 short destination, 4 narrow pitch, high nibble spare ramp pixels); a byte of
    extra pitch."""
    folder = os.path.join(CORPUS, "diagonal_rows")
    os.makedirs(folder, exist_ok=True)
    areas = [(5, 3), (2, 82), (1, 9), (9, 1), (7, 7), (4, 3), (100, 37), (32767, 1), (1, 32767)]
    for rw, rh in areas:
        for pattern in (5, 6, 7, 8):
            def size(value):
                mode = 0 if value < 64 else 4 if value < 1024 else 6
                return bytes([mode]) + value.to_bytes(2, "little")
            data = bytes([pattern]) + size(rw) + size(rh) + bytes([0, 2])
            with open(os.path.join(folder, "type%d_%dx%d" % (pattern, rw, rh)), "wb") as f:
                f.write(data)


def bmp(width, height, bit_count, compression=0, masks=None, info_size=40, size_image=0, fill=0x5A, colors=(),
        clr_used=0, rows=None):
    """A BMP file whose rows hold the byte fill (or the given rows, a run-length stream
    for instance); masks follow a 40-byte header, or lie inside a longer one, whose rows
    then begin at bfOffBits; colors (blue, green, red) follow the headers and masks. An
    info size of 12 writes the OS/2 1.x header, one of 16 to 39 the 40-byte header's
    fields as far as they reach."""
    row = (width * bit_count + 31) // 32 * 4
    if rows is None:
        rows = bytes([fill]) * (row * abs(height))
    masks_bytes = b"".join(m.to_bytes(4, "little") for m in masks) if masks else b""
    core = info_size == 12
    if core:
        info = (12).to_bytes(4, "little") + width.to_bytes(2, "little") + height.to_bytes(2, "little") + \
            (1).to_bytes(2, "little") + bit_count.to_bytes(2, "little")
    else:
        info = (info_size.to_bytes(4, "little") + width.to_bytes(4, "little", signed=True) +
                height.to_bytes(4, "little", signed=True) + (1).to_bytes(2, "little") +
                bit_count.to_bytes(2, "little") + compression.to_bytes(4, "little") +
                size_image.to_bytes(4, "little") + bytes(8) + clr_used.to_bytes(4, "little") + bytes(4))
        if info_size > 40:
            info = (info + masks_bytes).ljust(info_size, b"\0")
            masks_bytes = b""
        elif info_size >= 16:
            info = info[:info_size]
    table = b"".join(bytes([b, g, r]) + (b"" if core else b"\0") for b, g, r in colors)
    off_bits = 14 + len(info) + len(masks_bytes) + len(table)
    size = off_bits + len(rows)
    return (b"BM" + size.to_bytes(4, "little") + bytes(4) + off_bits.to_bytes(4, "little") + info + masks_bytes +
            table + rows)


# Colours of the palette seeds, and run-length streams with every escape: runs, a
# literal with its padding, an end of line, a delta and the end of the bitmap.
RGB = [(0, 0, 255), (0, 255, 0), (255, 0, 0), (255, 255, 255)]
GRAYS = [(i, i, i) for i in range(0, 256, 17)]
RLE8 = bytes([3, 1, 0, 3, 0, 2, 1, 0, 0, 0, 2, 3, 0, 2, 1, 1, 2, 2, 0, 1])
RLE4 = bytes([5, 0x12, 0, 5, 0x01, 0x23, 0x30, 0, 0, 0, 0, 2, 2, 1, 3, 0x33, 0, 1])


def wide_run_lengths(bits):
    """A stream for a picture 67 pixels wide (more than the widest vector) and 4 high:
    runs of 1 to 40 pixels that fill a row, literals of 33 and 64 pixels, a run past
    the row's end, a delta, and a run of 255 that the row's end cuts."""
    def run(count, index):
        return bytes([count, index if bits == 8 else index * 0x11])

    def literal(indices):
        if bits == 8:
            data = bytes(indices)
        else:
            padded = list(indices) + [0] * (len(indices) % 2)
            data = bytes(padded[i] << 4 | padded[i + 1] for i in range(0, len(padded), 2))
        return bytes([0, len(indices)]) + data + bytes(len(data) % 2)
    end_of_line = bytes([0, 0])
    return (run(1, 1) + run(9, 2) + run(17, 3) + run(40, 1) + end_of_line +
            literal([i % 16 for i in range(33)]) + run(40, 2) + end_of_line +
            bytes([0, 2, 5, 0]) + run(255, 3) + end_of_line +
            literal([(7 * i) % 16 for i in range(64)]) + run(3, 1) + bytes([0, 1]))


def bmp_seeds():
    folder = os.path.join(CORPUS, "bmp")
    os.makedirs(folder, exist_ok=True)
    for name in sorted(os.listdir(os.path.join(FIXTURES, "bitmap"))):
        if name.endswith(".bmp"):
            shutil.copyfile(os.path.join(FIXTURES, "bitmap", name), os.path.join(folder, "fixture-" + name))
    seeds = {
        "565_3x2": bmp(3, 2, 16, 3, (0xF800, 0x07E0, 0x001F)),
        "565_4x2_size_image": bmp(4, 2, 16, 3, (0xF800, 0x07E0, 0x001F), size_image=16),
        "555_5x3": bmp(5, 3, 16),
        "555_top_down": bmp(2, -3, 16),
        "444_fields": bmp(3, 3, 16, 3, (0x0F00, 0x00F0, 0x000F)),
        "wide_fields": bmp(2, 2, 16, 3, (0xFFF0, 0x0FFF, 0)),
        "rgb24_odd": bmp(5, 2, 24, fill=0xC3),
        "rgb24_top_down": bmp(2, -2, 24),
        "8_bit": bmp(4, 4, 8),
        "32_bit": bmp(2, 2, 32),
        "v5_565": bmp(3, 2, 16, 3, (0xF800, 0x07E0, 0x001F), info_size=124),
        "v4_555": bmp(2, 2, 16, 0, info_size=108),
        "pal1_9x2": bmp(9, 2, 1, fill=0xA5, colors=RGB[:2]),
        "pal2_5x2": bmp(5, 2, 2, fill=0x1B, colors=RGB),
        "pal4_7x3": bmp(7, 3, 4, fill=0x3C, colors=GRAYS),
        "pal4_short_table": bmp(7, 3, 4, fill=0x7F, colors=RGB[:3], clr_used=3),
        "pal8_5x3": bmp(5, 3, 8, fill=0x02, colors=RGB, clr_used=4),
        "pal8_top_down": bmp(3, -2, 8, fill=0x01, colors=RGB),
        "rle8_escapes": bmp(5, 4, 8, 1, colors=RGB, clr_used=4, rows=RLE8),
        "rle4_escapes": bmp(7, 3, 4, 2, colors=RGB, clr_used=4, rows=RLE4),
        "rle8_wide": bmp(67, 4, 8, 1, colors=GRAYS, clr_used=16, rows=wide_run_lengths(8)),
        "rle4_wide": bmp(67, 4, 4, 2, colors=GRAYS, clr_used=16, rows=wide_run_lengths(4)),
        "rgb32_3x2": bmp(3, 2, 32, fill=0x99),
        "fields32_10_10_10": bmp(3, 2, 32, 3, (0x3FF00000, 0x000FFC00, 0x000003FF), fill=0xE7),
        "alpha_fields32": bmp(2, 2, 32, 6, (0xFF, 0xFF00, 0xFF0000, 0xFF000000)),
        "alpha_fields16": bmp(3, 2, 16, 6, (0x0F00, 0x00F0, 0x000F, 0xF000)),
        "os2_core_pal8": bmp(5, 2, 8, info_size=12, fill=0x01, colors=RGB),
        "os2_core_rgb24": bmp(5, 2, 24, info_size=12),
        "os2_short_pal4": bmp(5, 2, 4, info_size=16, fill=0x21, colors=RGB),
        "os2_64_rle8": bmp(5, 4, 8, 1, info_size=64, colors=RGB, clr_used=4, rows=RLE8),
        "rgb24_table_gap": bmp(3, 2, 24, colors=RGB, clr_used=4),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + ".bmp"), "wb") as f:
            f.write(data)


def crc32_seeds():
    """Input layout: starting CRC (4 bytes), chunk seed (3), chunk shape (1), data."""
    folder = os.path.join(CORPUS, "crc32")
    os.makedirs(folder, exist_ok=True)
    state = 12345
    for length in (0, 15, 16, 63, 64, 65, 80, 127, 128, 129, 200, 1000, 4100):
        data = bytearray()
        for _ in range(length):
            state = (state * 1103515245 + 12345) & 0xFFFFFFFF
            data.append(state >> 24)
        for shape in (0, 1, 2, 3 + 4 * 20):
            head = (0xFFFFFFFF if shape == 1 else 0).to_bytes(4, "little") + bytes([length % 251, 1, 0, shape])
            with open(os.path.join(folder, "len%d_shape%d" % (length, shape & 3)), "wb") as f:
                f.write(head + bytes(data))


def main():
    crc32_seeds()
    bmp_seeds()
    diagonal_rows_seeds()
    os.makedirs(OUT, exist_ok=True)
    stored = zipfile.ZIP_STORED
    deflated = zipfile.ZIP_DEFLATED
    write("stored.zip", archive([("hello.txt", b"hello, world\n", stored)]))
    write("deflated.zip", archive([("text.txt", TEXT, deflated)]))
    write("several.zip", archive([
        ("Images/", b"", stored),
        ("Images/Logo.BMP", TEXT[:100], deflated),
        ("images/logo.bmp", TEXT[:50], stored),
        ("readme", b"", stored),
    ]))
    write("descriptor.zip", streamed([("a.txt", TEXT, deflated), ("b.txt", b"bee", stored)]))
    write("utf8_name.zip", archive([("grüße/Ärger.txt", b"umlaut", stored)]))
    write("comment.zip", archive([("c", b"c", stored)], comment=b"an archive comment"))
    plain = archive([("p.txt", b"prefixed", deflated)])
    write("prefix_unadjusted.zip", b"#!prefix\n" * 4 + plain)
    adjusted = io.BytesIO()
    adjusted.write(b"MZ" + b"\0" * 62)
    with zipfile.ZipFile(adjusted, "a") as z:
        z.writestr(info("q.txt", deflated), b"adjusted prefix")
    write("prefix_adjusted.zip", adjusted.getvalue())
    write("empty.zip", b"x" + archive([]))
    write("inflate_failures.zip", inflate_failures())
    # A name stored in code page 437 with its UTF-8 form in a Unicode Path field.
    stored_name = "Grüße.txt".encode("cp437")
    utf8_name = "Grüße.txt".encode("utf-8")
    body = b"\x01" + zlib.crc32(stored_name).to_bytes(4, "little") + utf8_name
    # zipfile writes non-ASCII names as UTF-8, so an ASCII stand-in of the same length
    # is written and then replaced by the code page 437 bytes.
    entry = info("GrXXe.txt")
    entry.extra = b"up" + len(body).to_bytes(2, "little") + body
    made = archive_of_infos([(entry, b"unicode path field")])
    write("unicode_path.zip", made.replace(b"GrXXe.txt", stored_name))
    info_zip("infozip_unicode.zip", {"Grüße.txt": b"unicode path field\n"}, [])
    for name in ARCHIVE_FIXTURES:
        shutil.copyfile(os.path.join(FIXTURES, "archive", name), os.path.join(OUT, "fixture-" + name))
    info_zip("infozip_deflated.zip", {"dir/text.txt": TEXT, "dir/short": b"s"}, ["-9"])
    small = [("a.txt", b"short", stored), ("b/text.txt", TEXT, deflated), ("c.bin", bytes(range(40)), stored)]
    write("zip64.zip", zip64_archive(small))
    write("zip64_prefix_adjusted.zip", zip64_archive(small, b"MZ" + b"\0" * 62))
    write("zip64_prefix_unadjusted.zip", b"#!prefix\n" * 4 + zip64_archive(small))
    # A name stored as UTF-8 without its flag, as Info-ZIP's zip stores names on Unix:
    # zipfile flags it, so the flag is cleared in both headers.
    write("utf8_unflagged.zip", without_utf8_flag(archive([("grüße/Ärger.txt", b"umlaut", stored),
                                                           ("ascii.txt", b"a", stored)])))


if __name__ == "__main__":
    main()
