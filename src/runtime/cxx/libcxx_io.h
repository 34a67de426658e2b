// The LLVM C++ library's locale and iostreams (namespace std::__1): one classic "C" locale with
// six facets built on first request, the ios_base/basic_ios state in guest memory, the default
// basic_streambuf<char> virtuals, the stream destructors and their thunks, std::__1::cout on the
// host's standard output, the sentries, the number inserters, put, flush, read and the int
// extractor. The app's inline code and its own stream buffers work on the same objects.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct Environment;

// The six facet kinds: ctype<char>, ctype<wchar_t>, numpunct<char>, numpunct<wchar_t>,
// codecvt<char,char,mbstate_t>, collate<char>.
inline constexpr uint32_t kLlvmFacetKinds = 6;

struct LlvmCxxState {
  GuestAddr classic = 0;  // the ClassicLocaleRecord {1, "C"}
  std::array<GuestAddr, kLlvmFacetKinds> ids{}, facets{};
  std::map<GuestAddr, uint32_t> id_kinds;
  std::map<std::string, GuestAddr, std::less<>> vtables;
  std::map<std::string, GuestAddr, std::less<>> trampolines;
  GuestAddr cout = 0;
  GuestAddr default_xsputn = 0;  // where the app's imports of the default xsputn are bound
};

LlvmCxxState& env_llvm_cxx(Environment& env);

// One trampoline per name, registered on the first request and remembered.
GuestAddr cxx_named_trampoline(Environment& env, std::string_view name, HostFn function);

// The int extractor's collector rule (does the byte c join the text so far, base 0 meaning
// automatic) and its parser (the value and whether failbit is due).
bool cxx_llvm_int_takes(std::string_view so_far, uint32_t base, char c);
std::pair<int32_t, bool> cxx_llvm_int_parse(std::string_view text, uint32_t base);

std::span<const HostFunctionEntry> cxx_libcxx_io_functions();
std::span<const DataSymbolEntry> cxx_libcxx_io_data_symbols();

}  // namespace vh
