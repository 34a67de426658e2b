// Predicate format strings of any content, with every format argument nil: the parse ends with a
// tree or a message, never a crash or a deep recursion, and a parsed tree copies equal in shape.
// Then the wildcard matcher over the text split at its first NUL, and the UUID parser, whose
// every answer prints back to the same text up to letter case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/foundation/predicate_parse.h"
#include "runtime/foundation/tables.h"

namespace {

struct NilArguments final : vh::PredicateParseContext {
  vh::PredicateExpression argument(char32_t) override { return {}; }
  std::optional<double> read_number(std::string_view text) override {
    if (text.empty() || text.size() > 40) return std::nullopt;
    std::string s(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
  }
};

size_t count_nodes(const vh::PredicateNode& n) {
  size_t total = 1;
  for (const vh::PredicateNode& c : n.children) total += count_nodes(c);
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vh;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  NilArguments args;
  PredicateParseResult r = ns_predicate_parse(all, args);
  if (r.node) {
    PredicateNode copy = *r.node;
    if (count_nodes(copy) != count_nodes(*r.node)) abort();
  } else if (r.error.empty()) {
    abort();
  }
  const size_t nul = all.find('\0');
  std::string_view text = all.substr(0, nul);
  std::string_view pattern = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);
  if (pattern.size() < 200 && text.size() < 2000) {
    bool m = predicate_like_match(text, pattern);
    if (pattern == "*" && !m) abort();
    predicate_like_match(text, predicate_matches_pattern(pattern));
  }
  if (auto uuid = ns_uuid_parse(text)) {
    std::string back = ns_uuid_text(*uuid);
    if (back.size() != text.size()) abort();
    for (size_t i = 0; i < back.size(); i++)
      if ((back[i] | 0x20) != (text[i] | 0x20)) abort();
  }
  return 0;
}
