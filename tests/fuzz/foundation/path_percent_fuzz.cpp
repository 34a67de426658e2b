// Path operations over any valid UTF-8 text give valid UTF-8; percent encoding always decodes back
// to the text, and decoding any text gives valid UTF-8 or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "runtime/foundation/string_path.h"
#include "runtime/foundation/string_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto decoded = vh::ns_percent_decode(bytes); decoded && !vh::utf8_is_valid(*decoded)) abort();
  std::string text = vh::ns_text_from_utf8_or_latin1(bytes);
  if (vh::ns_percent_decode(vh::ns_percent_encode(text)) != text) abort();
  size_t cut = text.size() / 2;
  while (cut < text.size() && (uint8_t(text[cut]) & 0xC0) == 0x80) cut++;
  std::string_view a(text.data(), cut), b(text.data() + cut, text.size() - cut);
  for (const std::string& out : {vh::ns_path_join(a, b), vh::ns_path_last_component(text), vh::ns_path_extension(text),
                                 vh::ns_path_delete_extension(text), vh::ns_path_delete_last_component(text)})
    if (!vh::utf8_is_valid(out)) abort();
  return 0;
}
