// zipgfx.hpp: owners for what zipgfx.dll hands out, for C++17 hosts.
//
// Header-only, over the exports of zipgfx.h and nothing else: each function below
// is one call of an export, and each owner gives its handle back through the
// export that releases it when it goes out of scope:
//   zipgfx::Archive  (OpenArchive)      -> CloseZipFile
//   zipgfx::Buffer   (ExtractEntry)     -> CloseFile
//   zipgfx::Bitmap   (LoadBitmapEntry)  -> CloseBitmap
// The owners can be moved, never copied. A failure gives an empty owner, which
// tests false; nothing here throws, so hosts may build without exceptions.
//
//   zipgfx::Archive skin = zipgfx::OpenArchive(L"C:\\skins\\blue.zip");
//   zipgfx::Buffer ini = zipgfx::ExtractEntry(skin, L"Theme/Colours.ini");
//   zipgfx::Bitmap logo = zipgfx::LoadBitmapEntry(skin, L"images/logo.bmp");
//   if (logo) DrawImage(logo.Get(), dc, 10, 10, logo.EvenWidth(), logo.AbsoluteHeight());
//
// Paths and entry names are std::wstring_view, which need not end in a NUL; the
// exports want NUL-terminated strings, so each is copied first: on the stack
// when it is short, as entry names and most paths are, else into memory of the
// process heap. A view with a NUL inside names no file and no entry (the
// export would see only the part before it), so it gives an empty owner without
// calling the library; so does a copy that cannot get its memory.
//
// As with the handles themselves, one Archive must not be used by two threads at
// once; Buffers and Bitmaps belong to no archive and outlive it.
#ifndef ZIPGFX_HPP
#define ZIPGFX_HPP

#include <zipgfx.h>

#include <string_view>

namespace zipgfx {

namespace detail {

// A NUL-terminated copy of a view, for the exports. Get() is null when the view
// holds a NUL or its copy could not get memory.
class TerminatedCopy {
 public:
  explicit TerminatedCopy(std::wstring_view text) noexcept {
    for (Length i = 0; i < text.size(); ++i) {
      if (text[i] == L'\0') return;
    }
    wchar_t* copy = local_;
    if (text.size() >= kLocalLength) {
      // At most 32,767 characters reach the system in a path, and no entry name
      // comes near that: anything longer names nothing, and its size in bytes
      // cannot wrap.
      if (text.size() > kLongestString) return;
      heap_ = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (text.size() + 1) * sizeof(wchar_t)));
      if (heap_ == nullptr) return;
      copy = heap_;
    }
    for (Length i = 0; i < text.size(); ++i) copy[i] = text[i];
    copy[text.size()] = L'\0';
    text_ = copy;
  }
  ~TerminatedCopy() {
    if (heap_ != nullptr) HeapFree(GetProcessHeap(), 0, heap_);
  }
  TerminatedCopy(const TerminatedCopy&) = delete;
  TerminatedCopy& operator=(const TerminatedCopy&) = delete;

  const wchar_t* Get() const noexcept { return text_; }

 private:
  using Length = std::wstring_view::size_type;
  static constexpr Length kLocalLength = 260;  // MAX_PATH, NUL included
  static constexpr Length kLongestString = 32767;
  wchar_t local_[kLocalLength];
  wchar_t* heap_ = nullptr;
  const wchar_t* text_ = nullptr;
};

}  // namespace detail

// An open archive (OpenZipFile), closed by CloseZipFile.
class Archive {
 public:
  Archive() noexcept = default;
  explicit Archive(HZIPARCHIVE handle) noexcept : handle_(handle) {}
  Archive(Archive&& other) noexcept : handle_(other.Release()) {}
  Archive& operator=(Archive&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  ~Archive() { Reset(); }

  explicit operator bool() const noexcept { return handle_ != nullptr; }
  HZIPARCHIVE Get() const noexcept { return handle_; }
  // The handle is the caller's from now on, to be given to CloseZipFile.
  HZIPARCHIVE Release() noexcept {
    HZIPARCHIVE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void Reset(HZIPARCHIVE handle = nullptr) noexcept {
    if (handle_ != nullptr) CloseZipFile(handle_);
    handle_ = handle;
  }

 private:
  HZIPARCHIVE handle_ = nullptr;
};

// The bytes of an entry (UnzipFile), freed by CloseFile. An empty entry is a
// buffer of size 0 that still tests true.
class Buffer {
 public:
  Buffer() noexcept = default;
  Buffer(BYTE* data, DWORD size) noexcept : data_(data), size_(data != nullptr ? size : 0) {}
  Buffer(Buffer&& other) noexcept : size_(other.size_) { data_ = other.Release(); }
  Buffer& operator=(Buffer&& other) noexcept {
    if (this != &other) {
      const DWORD size = other.size_;
      Reset(other.Release(), size);
    }
    return *this;
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { Reset(); }

  explicit operator bool() const noexcept { return data_ != nullptr; }
  const BYTE* Data() const noexcept { return data_; }
  DWORD Size() const noexcept { return size_; }
  const BYTE* begin() const noexcept { return data_; }
  const BYTE* end() const noexcept { return data_ + size_; }
  // The buffer is the caller's from now on, to be given to CloseFile.
  BYTE* Release() noexcept {
    BYTE* data = data_;
    data_ = nullptr;
    size_ = 0;
    return data;
  }
  void Reset(BYTE* data = nullptr, DWORD size = 0) noexcept {
    if (data_ != nullptr) CloseFile(data_);
    data_ = data;
    size_ = data != nullptr ? size : 0;
  }

 private:
  BYTE* data_ = nullptr;
  DWORD size_ = 0;
};

// A 16-bit 5-6-5 bitmap (UnzipBitmap), deleted by CloseBitmap, with the width and
// height that UnzipBitmap reported: the file's, the height with its sign. The
// bitmap itself is EvenWidth() pixels wide, one column more than an odd width.
class Bitmap {
 public:
  Bitmap() noexcept = default;
  Bitmap(HBITMAP handle, LONG width, LONG height) noexcept : handle_(handle), width_(width), height_(height) {}
  Bitmap(Bitmap&& other) noexcept : width_(other.width_), height_(other.height_) { handle_ = other.Release(); }
  Bitmap& operator=(Bitmap&& other) noexcept {
    if (this != &other) {
      const LONG width = other.width_;
      const LONG height = other.height_;
      Reset(other.Release(), width, height);
    }
    return *this;
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap() { Reset(); }

  explicit operator bool() const noexcept { return handle_ != nullptr; }
  HBITMAP Get() const noexcept { return handle_; }
  LONG Width() const noexcept { return width_; }
  LONG Height() const noexcept { return height_; }
  // The width to draw the whole bitmap at its own size, a plain copy.
  LONG EvenWidth() const noexcept { return width_ + (width_ & 1); }
  // The height to draw it upright at its own size: a negative height (the first
  // stored row is the picture's bottom row) drawn as it stands comes out mirrored by
  // DrawImage, and not at all by DrawImageTransparent.
  LONG AbsoluteHeight() const noexcept { return height_ < 0 ? -height_ : height_; }
  // The handle is the caller's from now on, to be given to CloseBitmap.
  HBITMAP Release() noexcept {
    HBITMAP handle = handle_;
    handle_ = nullptr;
    width_ = 0;
    height_ = 0;
    return handle;
  }
  // Deleting a bitmap that is still selected into a device context fails on
  // Windows: select it out first.
  void Reset(HBITMAP handle = nullptr, LONG width = 0, LONG height = 0) noexcept {
    if (handle_ != nullptr) CloseBitmap(handle_);
    handle_ = handle;
    width_ = width;
    height_ = height;
  }

 private:
  HBITMAP handle_ = nullptr;
  LONG width_ = 0;
  LONG height_ = 0;
};

// OpenZipFile: the archive, or an empty one.
inline Archive OpenArchive(std::wstring_view path) noexcept {
  const detail::TerminatedCopy text(path);
  return Archive(text.Get() != nullptr ? OpenZipFile(text.Get()) : nullptr);
}

// UnzipFile: the entry's bytes, or an empty buffer when it cannot be extracted.
inline Buffer ExtractEntry(Archive& archive, std::wstring_view name) noexcept {
  const detail::TerminatedCopy text(name);
  if (text.Get() == nullptr) return Buffer();
  DWORD size = 0;
  BYTE* data = UnzipFile(archive.Get(), text.Get(), &size);
  return Buffer(data, size);
}

// UnzipBitmap, converting the entry's layout to 5-6-5 unless convert is false (then
// 16-bit rows are handed over as stored): the bitmap, or an empty one. An empty one still holds the width and
// height UnzipBitmap reported, which tell a picture too large to create (the
// file's values) from one that did not load (0, 0).
inline Bitmap LoadBitmapEntry(Archive& archive, std::wstring_view name, bool convert = true) noexcept {
  const detail::TerminatedCopy text(name);
  if (text.Get() == nullptr) return Bitmap();
  LONG width = 0;
  LONG height = 0;
  HBITMAP bitmap = UnzipBitmap(archive.Get(), text.Get(), &width, &height, convert ? TRUE : FALSE);
  return Bitmap(bitmap, width, height);
}

}  // namespace zipgfx

#endif  // ZIPGFX_HPP
