// The CF percent-escape builder over any text and sets: the output is valid UTF-8; every byte it
// writes outside the leave-unescaped set is ASCII; and with no '%' left unescaped, decoding the
// output gives the text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/foundation/string_path.h"
#include "runtime/foundation/string_text.h"
#include "runtime/cf/text.h"
#include "common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  // text \0 leave \0 escape
  size_t a = in.find('\0'), b = a == std::string_view::npos ? a : in.find('\0', a + 1);
  std::string text = vh::utf8_lossy(in.substr(0, a));
  std::string leave = a == std::string_view::npos ? "" : vh::utf8_lossy(in.substr(a + 1, b - a - 1));
  std::string escape = b == std::string_view::npos ? "" : vh::utf8_lossy(in.substr(b + 1));
  std::string out = vh::cf_percent_escape(text, leave, escape);
  if (!vh::utf8_is_valid(out)) abort();
  if (leave.empty()) {
    for (char c : out)
      if (uint8_t(c) >= 0x80) abort();
  }
  if (leave.find('%') == std::string::npos && vh::ns_percent_decode(out) != text) abort();
  return 0;
}
