// Makes one imported function of a loaded module call a replacement instead: the
// module's import address table entry for it is rewritten, and put back when the
// patch goes. Lets a test fail one particular system call of the library (say, the
// creation of a clip region) while every other call works. Windows only.
#pragma once

#include <windows.h>

#include <cstring>

namespace zipgfx_test {

class ImportPatch {
 public:
  ImportPatch(HMODULE module, const char* dll, const char* function, void* replacement) {
    slot_ = FindSlot(module, dll, function);
    if (slot_ == nullptr) return;
    original_ = *slot_;
    Write(replacement);
  }
  ~ImportPatch() {
    if (slot_ != nullptr) Write(original_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  bool Applied() const { return slot_ != nullptr; }

 private:
  void Write(void* value) {
    DWORD protection = 0;
    if (!VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection)) {
      slot_ = nullptr;
      return;
    }
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
  }

  // The address table entry of dll!function in module, found by the import's name or,
  // where the names are not kept, by the address the loader bound.
  static void** FindSlot(HMODULE module, const char* dll, const char* function) {
    if (module == nullptr) return nullptr;
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    HMODULE exporter = GetModuleHandleA(dll);
    void* bound = exporter != nullptr ? reinterpret_cast<void*>(GetProcAddress(exporter, function)) : nullptr;
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
      if (lstrcmpiA(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0) continue;
      auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
      const auto* names = descriptor->OriginalFirstThunk != 0
                              ? reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk)
                              : nullptr;
      for (std::size_t i = 0; addresses[i].u1.Function != 0; ++i) {
        void** slot = reinterpret_cast<void**>(&addresses[i].u1.Function);
        if (names != nullptr && !IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) {
          const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
          if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) return slot;
        } else if (bound != nullptr && *slot == bound) {
          return slot;
        }
      }
    }
    return nullptr;
  }

  void** slot_ = nullptr;
  void* original_ = nullptr;
};

}  // namespace zipgfx_test
