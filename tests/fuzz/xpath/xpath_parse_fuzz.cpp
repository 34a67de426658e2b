// XPath expressions of any bytes: the lexer and the parser end with a token list and a tree or
// with a message, never a crash or a host stack overflow; every node of a parsed tree refers only
// to nodes made before it (so the tree has no cycle), and the conversions round-trip numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/xpath_syntax.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tokens = vh::xpath_tokenize(text);
  if (auto* list = std::get_if<std::vector<vh::XPathToken>>(&tokens)) {
    auto parsed = vh::xpath_parse(*list);
    if (auto* expr = std::get_if<vh::XPathExpr>(&parsed)) {
      if (expr->root >= expr->nodes.size()) std::abort();
      for (size_t i = 0; i < expr->nodes.size(); i++) {
        const vh::XPathNode& n = expr->nodes[i];
        for (vh::XPathExprId c : n.args)
          if (c >= i) std::abort();
        for (const vh::XPathStep& s : n.steps)
          for (vh::XPathExprId c : s.predicates)
            if (c >= i) std::abort();
      }
      if (expr->nodes.size() < 200) (void)vh::xpath_sexpr(*expr);
    } else if (std::get<std::string>(parsed).empty()) {
      std::abort();
    }
  }
  double v = vh::xpath_string_to_number(text);
  if (!std::isnan(v) && vh::xpath_string_to_number(vh::xpath_number_to_string(v)) != v && v != 0) std::abort();
  return 0;
}
