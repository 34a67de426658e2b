// The XPath evaluator over the guest's libxml2 tree and the core function library. The tree is
// read in guest memory through the libxml2 tree readers and never changed; node-sets are lists
// of guest node addresses in document order.
//
// Failures are messages (XPathFailure, thrown inside the evaluator and caught by the interface);
// a tree linked into a cycle ends the emulation through the tree readers' cycle rule.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cpu/guest_addr.h"
#include "common/xpath_syntax.h"

namespace vh {

struct Environment;

using XPathNodeSet = std::vector<GuestAddr>;
using XPathValue = std::variant<XPathNodeSet, bool, double, std::string>;

// An evaluation's failure message.
struct XPathFailure {
  std::string message;
};

struct XPathEvalContext {
  uint64_t position = 1;
  uint64_t size = 1;
  GuestAddr node = 0;
};

// One indexed node: its address, type and the position of the last node of its subtree
// (attributes of an element count as inside it).
struct XPathOrderEntry {
  GuestAddr node;
  uint32_t type;
  uint32_t end;
};

// Node address to its place in the document order: open addressing over a power-of-two table
// (addresses are never 0, so 0 marks a free slot), much lighter than a node-based map for the
// hundreds of thousands of lookups an evaluation over a large document makes.
class XPathPositionMap {
 public:
  static constexpr uint32_t kMissing = 0xFFFFFFFFu;
  void clear() {
    keys_.assign(16, 0);
    values_.assign(16, 0);
    count_ = 0;
  }
  // Enters the node; false when it is already there.
  bool insert(GuestAddr node, uint32_t position);
  uint32_t find(GuestAddr node) const {
    if (keys_.empty()) return kMissing;
    size_t mask = keys_.size() - 1;
    for (size_t i = slot(node, mask);; i = (i + 1) & mask) {
      if (keys_[i] == node) return values_[i];
      if (keys_[i] == 0) return kMissing;
    }
  }

 private:
  static size_t slot(GuestAddr node, size_t mask) { return (uint32_t(node) * 0x9E3779B1u >> 4) & mask; }
  std::vector<GuestAddr> keys_;
  std::vector<uint32_t> values_;
  size_t count_ = 0;
};

struct XPathEvaluation {
  Environment& env;
  std::map<std::string, std::string, std::less<>> namespaces;
  GuestAddr root = 0;
  std::vector<XPathOrderEntry> order;               // every indexed node in document order
  XPathPositionMap position;                        // node address to its place in order
  // The app's own functions and variables (registered on its context): asked for a name the core
  // library does not answer, or for a variable; absent when the app registered none by that name.
  // An app's function has its arguments evaluated (by arguments(), in order) before it is called.
  std::function<std::optional<XPathValue>(XPathEvaluation&, const std::string& name,
                                          const std::function<std::vector<XPathValue>()>& arguments,
                                          const XPathEvalContext& ctx)>
      call_registered;
  std::function<std::optional<XPathValue>(XPathEvaluation&, const std::string& name)> variable;
};

// The topmost ancestor of a node (following parent links, a node met twice being the cycle stop).
GuestAddr xpath_root_of(Environment& env, GuestAddr node);
void xpath_document_order_index(XPathEvaluation& ev, GuestAddr root);
XPathValue xpath_evaluate(XPathEvaluation& ev, const XPathExpr& expr, XPathExprId id, const XPathEvalContext& ctx);

void xpath_sort_unique(const XPathEvaluation& ev, XPathNodeSet& nodes);

// The string value of a node (the tree readers' text content), with the common element holding
// one text node read directly.
std::string xpath_string_value(XPathEvaluation& ev, GuestAddr node);
bool xpath_value_to_boolean(const XPathValue& v);
double xpath_value_to_number(XPathEvaluation& ev, const XPathValue& v);
std::string xpath_value_to_string(XPathEvaluation& ev, const XPathValue& v);
const std::string& xpath_resolve_prefix(const XPathEvaluation& ev, const std::string& prefix);
XPathNodeSet& xpath_expect_node_set(XPathValue& v);

// The core function library (functions.cpp).
XPathValue xpath_call_function(XPathEvaluation& ev, const XPathExpr& expr, const XPathNode& call,
                               const XPathEvalContext& ctx);
// round() as mended: floor(x), plus one when x - floor(x) >= 0.5; a zero result is +0.
double xpath_round(double x);

}  // namespace vh
