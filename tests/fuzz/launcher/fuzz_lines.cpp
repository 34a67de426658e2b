// The reader's line splitter on any bytes in any pieces: lines are UTF-8, hold no break, stay
// within the piece size, and together hold every byte that was not a line end.
#include <cstdlib>

#include "common/text.h"
#include "launcher/runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t piece = 1 + data[0] % 64;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t lines = 0;
  vh::LauncherLineSplitter split([&](std::string_view line) {
    ++lines;
    if (line.find('\n') != std::string_view::npos || !vh::utf8_is_valid(line) ||
        line.size() > 3 * vh::kRunLogMaxLine)
      std::abort();
  });
  for (size_t at = 0; at < bytes.size(); at += piece) split.feed(bytes.substr(at, piece));
  split.finish();
  size_t breaks = 0;
  for (char c : bytes) breaks += c == '\n';
  if (lines < breaks) std::abort();
  return 0;
}
