// The extractors' token readers over arbitrary bytes held as a string stream holds them: every
// input gives a value or failbit, the read position never passes the end, and an unget never
// steps before the start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/cxx/stream.h"

namespace {

struct Bytes final : vh::CxxByteSource {
  const uint8_t* data;
  size_t size, pos = 0;
  Bytes(const uint8_t* d, size_t n) : data(d), size(n) {}
  std::optional<uint8_t> next() override {
    if (pos >= size) return std::nullopt;
    return data[pos++];
  }
  void unget() override {
    if (pos == 0) __builtin_trap();
    pos--;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool skipws = data[0] & 1;
  for (int kind = 0; kind < 3; kind++) {
    Bytes src(data + 1, size - 1);
    vh::CxxIntToken t = vh::cxx_read_integer(src, skipws, kind);
    if (!t.value && !(t.bits & vh::kIosFail)) __builtin_trap();
    if (t.value && (t.bits & vh::kIosFail)) __builtin_trap();
  }
  for (bool is_float : {false, true}) {
    Bytes src(data + 1, size - 1);
    vh::CxxFloatToken t = vh::cxx_read_float(src, skipws, is_float);
    if (!t.value && !(t.bits & vh::kIosFail)) __builtin_trap();
  }
  Bytes words(data + 1, size - 1);
  vh::CxxWordToken w = vh::cxx_read_word(words, skipws, data[0] >> 4 ? data[0] >> 4 : UINT64_MAX);
  if (w.bytes.empty() != bool(w.bits & vh::kIosFail)) __builtin_trap();
  Bytes lines(data + 1, size - 1);
  vh::CxxLineToken l = vh::cxx_read_line(lines, '\n', data[0] >> 3);
  if (l.stored.size() > l.taken || lines.pos > size - 1) __builtin_trap();
  return 0;
}
