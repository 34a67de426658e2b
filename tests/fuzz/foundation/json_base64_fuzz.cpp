// Any bytes as JSON text give a tree or a message, never a crash or unbounded recursion; strings
// of a parsed tree write back through the escaper. The same bytes as base64 text: whatever
// decodes encodes back to text that decodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <variant>

#include "common/base64.h"
#include "runtime/foundation/json_text.h"

namespace {

void write_strings(const vh::JsonValue& v, std::string& out) {
  if (v.kind == vh::JsonValue::Kind::String) vh::json_write_string(v.s, out);
  for (const auto& key : v.keys) vh::json_write_string(key, out);
  for (const auto& item : v.items) write_strings(item, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  auto parsed = vh::json_parse(bytes, size % 2 == 0);
  if (auto* v = std::get_if<vh::JsonValue>(&parsed)) {
    std::string out;
    write_strings(*v, out);
  } else if (std::get<std::string>(parsed).empty()) {
    abort();
  }
  for (bool skip : {false, true}) {
    auto decoded = vh::base64_decode(bytes, skip ? vh::Base64Skip::non_alphabet : vh::Base64Skip::nothing);
    if (!decoded) continue;
    std::string text = vh::base64_encode(*decoded, size & 0x33);
    auto again = vh::base64_decode(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), vh::Base64Skip::non_alphabet);
    if (!again || *again != *decoded) abort();
  }
  return 0;
}
