// Literal data as bytes (UTF-8 or ISO 8859-1) and as UTF-16 units always decodes to valid UTF-8
// whose UTF-16 form keeps the units' count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "runtime/foundation/string_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text = vh::ns_text_from_utf8_or_latin1(bytes);
  if (!vh::utf8_is_valid(text)) abort();
  uint32_t length = vh::ns_utf16_length(text);
  if (vh::ns_utf16_units(text).size() != length) abort();
  if (!vh::utf8_is_valid(bytes) && length != size) abort();

  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); i++) units[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
  std::string from_units = vh::ns_text_from_units(units);
  if (!vh::utf8_is_valid(from_units) || vh::ns_utf16_length(from_units) != units.size()) abort();
  if (vh::ns_text_from_units(vh::ns_utf16_units(from_units)) != from_units) abort();
  return 0;
}
