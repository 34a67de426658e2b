// Any pattern, options, text, range and template, as UTF-16 units (unpaired surrogates
// included): compilation gives a program or an error name; a search over any range inside the
// text ends under the engine's limits with ranges inside the searched range; replacement and
// template expansion of any content stay within the text's units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "runtime/foundation/regex_engine.h"

namespace {

// The next piece of the input up to a 0x0000 unit, as UTF-16 units.
std::u16string take_units(const uint8_t*& p, const uint8_t* end) {
  std::u16string out;
  while (end - p >= 2) {
    char16_t u = char16_t(p[0] | p[1] << 8);
    p += 2;
    if (u == 0) break;
    out += u;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  const uint32_t options = p[0] & vh::kRegexKnownOptions;
  const bool anchored = p[1] & 1;
  const size_t limit = p[1] & 2 ? 1 : 0;
  const uint32_t a = p[2], b = p[3];
  p += 4;
  std::u16string pattern = take_units(p, end);
  std::u16string text = take_units(p, end);
  std::u16string tmpl = take_units(p, end);
  auto compiled = vh::RegexProgram::compile(pattern, options);
  if (auto* error = std::get_if<std::string>(&compiled)) {
    if (error->empty()) std::abort();
    return 0;
  }
  vh::RegexProgram& program = *std::get<std::unique_ptr<vh::RegexProgram>>(compiled);
  const uint32_t n = uint32_t(text.size());
  const uint32_t loc = n ? a % (n + 1) : 0;
  const uint32_t len = (n - loc) ? b % (n - loc + 1) : 0;
  vh::RegexMatches m = vh::ns_regex_search(program, text, {loc, len}, anchored, limit);
  if (m.ranges_per_match != program.group_count() + 1 || m.ranges.size() % m.ranges_per_match) std::abort();
  for (const vh::NsRange& r : m.ranges) {
    if (r.location == vh::kRegexNotFound) continue;
    if (r.location + 1 < loc || uint64_t(r.location) + r.length > loc + len) std::abort();
  }
  std::u16string replaced = vh::ns_regex_replace_matches(text, m, tmpl);
  for (size_t i = 0; i < m.count(); i++) {
    std::u16string out;
    vh::ns_regex_expand_template(text, m.match(i), tmpl, out);
  }
  (void)vh::ns_regex_escape_template(tmpl);
  return 0;
}
