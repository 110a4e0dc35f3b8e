// Runtime support linked into zipgfx.dll only (never into the tests, which keep the
// full runtime). It keeps three pieces of the static C++ runtime out of the DLL that
// a library of this size has no use for, without changing what any export does:
//
// - The verbose terminate handler, which prints the exception's demangled type and
//   so brings the whole demangler. No exception crosses an export, so terminate can
//   only follow a broken runtime; it aborts, quietly, as the handler does after
//   printing.
// - The runtime's std::__throw_* helpers, which build std::length_error and its
//   relatives out of std::string and so bring the narrow string classes. The only
//   throws below the exports are the containers' "too large to allocate" and the
//   string checks that cannot fire on the library's own calls. Each helper throws
//   std::bad_alloc instead: the exports catch every exception, so the result stays
//   the export's null or zero result, exactly as with the runtime's own helpers, and
//   new (std::nothrow) and plain new keep their own definitions.
// - The runtime's explicit instantiation of std::wstring, all of whose members come
//   along when one is used. The members the library calls are instantiated here.
//   Should the library start to use another one, the linker takes the runtime's
//   instantiation again: the DLL grows, and nothing breaks.
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace __cxxabiv1 {
std::terminate_handler __terminate_handler = std::abort;
}  // namespace __cxxabiv1

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char*) { throw bad_alloc(); }
void __throw_logic_error(const char*) { throw bad_alloc(); }
void __throw_out_of_range_fmt(const char*, ...) { throw bad_alloc(); }
}  // namespace std

template std::wstring& std::wstring::_M_replace(size_type, size_type, const wchar_t*, size_type);
template void std::wstring::_M_mutate(size_type, size_type, const wchar_t*, size_type);
template std::wstring::pointer std::wstring::_M_create(size_type&, size_type);
