// The XPath part of the Environment: every context made by xmlXPathNewContext, by its guest
// address, with the namespace prefixes, functions and variables the app registered on it, and
// every expression compiled by xmlXPathCompile, by the guest address of its handle.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "cpu/guest_addr.h"
#include "common/xpath_syntax.h"

namespace vh {

// A registered name: its namespace URI (empty for none) and its local name.
using XPathQName = std::pair<std::string, std::string>;

struct XPathContextState {
  std::map<std::string, std::string, std::less<>> namespaces;  // prefix to URI
  std::map<XPathQName, GuestAddr> functions;                   // the app's xmlXPathFunction
  std::map<XPathQName, GuestAddr> variables;                   // an xmlXPathObject the context owns
};

struct XPathCompiled {
  std::string text;
  std::shared_ptr<const XPathExpr> expr;
};

struct XPathContextRegistry {
  std::unordered_map<GuestAddr, XPathContextState> contexts;
  std::unordered_map<GuestAddr, XPathCompiled> compiled;
};

}  // namespace vh
