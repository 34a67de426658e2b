// The opcode interpreters over arbitrary streams: the first byte picks the pointer size and
// whether the bind stream is lazy; the rest is the stream.
#include <cstdint>
#include <cstdlib>

#include "macho/macho.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t ptr = (data[0] & 1) ? 8 : 4;
  const bool lazy = data[0] & 2;
  std::span<const uint8_t> stream(data + 1, size - 1);
  auto binds = vh::macho_run_bind_opcodes(stream, ptr, lazy);
  if (!binds) (void)vh::macho_error_display(binds.error());
  auto rebases = vh::macho_run_rebase_opcodes(stream, ptr);
  if (!rebases) (void)vh::macho_error_display(rebases.error());
  for (size_t pos = 0; pos < stream.size(); ++pos) {
    auto v = vh::macho_read_uleb128(stream, pos);
    if (v && (v->next <= pos || v->next > stream.size())) std::abort();
  }
  return 0;
}
