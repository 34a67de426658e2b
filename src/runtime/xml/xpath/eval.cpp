// The XPath evaluator: document order, axes, node tests, predicates, operators and conversions.
#include "runtime/xml/xpath/eval.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/tree.h"
#include "common/text.h"

namespace vh {

namespace {

// The name that the Namespaces in XML recommendation binds to the prefix "xml".
const std::string kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

constexpr uint32_t kMissing = XPathPositionMap::kMissing;

// The noreturn mark lets callers such as xpath_evaluate end a non-void function with fail() and no
// return after it.
[[noreturn]] void fail(std::string message) { throw XPathFailure{std::move(message)}; }

// Returns kMissing for a node the index of this evaluation does not hold, so each caller has to
// test for that before using the result as a subscript of ev.order.
uint32_t position_of(const XPathEvaluation& ev, GuestAddr node) { return ev.position.find(node); }

// The namespace href of an element or attribute, absent without a namespace or href.
std::optional<std::string> node_ns_href(XPathEvaluation& ev, GuestAddr node) {
  // In libxml2 a namespace record holds its href where a node record holds its name, after one
  // pointer and the type, so the name reader applied to the ns record yields the href.
  return xml_node_name_opt(ev.env, xml_records(ev.env).ns(node));
}

// ---- axes ----

void child_axis(XPathEvaluation& ev, GuestAddr node, XPathNodeSet& out) {
  // An indexed node is answered from ev.order without following links. With a document at 0, an
  // element a at 1, its attribute x at 2 and a child b at 3, the children of a are found by
  // starting at 2, stepping over x and taking 3.
  uint32_t i = position_of(ev, node);
  if (i != kMissing) {
    const XPathOrderEntry& e = ev.order[i];
    if (e.type != kXmlElement && e.type != kXmlDocument) return;
    uint32_t j = i + 1;
    while (j <= e.end && ev.order[j].type == kXmlAttribute) j++;
    // Entry end is the last position of a subtree, attributes included, so end + 1 is the next
    // sibling. The loop therefore jumps over grandchildren instead of visiting them.
    for (; j <= e.end; j = ev.order[j].end + 1) out.push_back(ev.order[j].node);
    return;
  }
  // A node outside the index is handled by following the sibling links directly. The loop
  // condition only ends at a null link, so ending a circular chain is left to seen.visit.
  XmlRecords r = xml_records(ev.env);
  uint32_t type = r.type(node);
  if (type != kXmlElement && type != kXmlDocument) return;
  XmlVisited seen(ev.env);
  for (GuestAddr c = r.children(node); c; c = r.next(c)) {
    seen.visit(c);
    out.push_back(c);
  }
}

void descendant_axis(XPathEvaluation& ev, GuestAddr node, XPathNodeSet& out) {
  uint32_t i = position_of(ev, node);
  if (i == kMissing) {
    // A node outside the index (reached through a parent link that leaves the tree): its
    // subtree gets an index of its own.
    uint32_t type = xml_records(ev.env).type(node);
    if (type != kXmlElement && type != kXmlDocument) return;
    // The temporary evaluation shares only the environment and has this node as its root. It may
    // die on return because out receives node addresses, not references into sub.order.
    XPathEvaluation sub{ev.env, {}, node, {}, {}, {}, {}};
    xpath_document_order_index(sub, node);
    // This recurses once at most, since indexing sub from node puts node at position 0 and the
    // second call finds it there.
    return descendant_axis(sub, node, out);
  }
  const XPathOrderEntry& e = ev.order[i];
  if (e.type != kXmlElement && e.type != kXmlDocument) return;
  // A subtree is the contiguous range from i + 1 to e.end, so no tree walk is needed. Attributes
  // lie inside that range but are not descendants in XPath and have to be filtered out.
  for (uint32_t j = i + 1; j <= e.end; j++)
    if (ev.order[j].type != kXmlAttribute) out.push_back(ev.order[j].node);
}

// Pushes the nearest ancestor first. That order must stay, because apply_predicates numbers nodes
// as they stand in the list and ancestor::*[1] has to mean the closest element.
void ancestor_axis(XPathEvaluation& ev, GuestAddr node, XPathNodeSet& out) {
  XmlRecords r = xml_records(ev.env);
  XmlVisited seen(ev.env);
  seen.visit(node);
  for (GuestAddr p = r.parent(node); p; p = r.parent(p)) {
    seen.visit(p);
    out.push_back(p);
  }
}

void sibling_axis(XPathEvaluation& ev, GuestAddr node, bool forward, XPathNodeSet& out) {
  XmlRecords r = xml_records(ev.env);
  // Attributes are chained through the same next links, as the indexing loop shows, so without
  // this return the other attributes of the element would come out as siblings. XPath gives an
  // attribute none.
  if (r.type(node) == kXmlAttribute) return;
  XmlVisited seen(ev.env);
  seen.visit(node);
  // With forward false the nearest preceding sibling comes first, so position 1 counts away from
  // the context node as reverse axes require.
  for (GuestAddr s = forward ? r.next(node) : r.prev(node); s; s = forward ? r.next(s) : r.prev(s)) {
    seen.visit(s);
    out.push_back(s);
  }
}

void following_axis(XPathEvaluation& ev, GuestAddr node, XPathNodeSet& out) {
  uint32_t i = position_of(ev, node);
  uint32_t from = 1;
  if (i != kMissing) {
    // The end of an attribute entry is its own position, so the walk is anchored at the owning
    // element. For x at 2 in an element whose subtree ends at 3, the scan starts at 4.
    uint32_t anchor = i;
    if (ev.order[i].type == kXmlAttribute) {
      uint32_t p = position_of(ev, xml_records(ev.env).parent(node));
      if (p != kMissing) anchor = p;
    }
    from = std::max(i, ev.order[anchor].end) + 1;
  }
  for (uint32_t j = from; j < ev.order.size(); j++)
    if (ev.order[j].type != kXmlAttribute) out.push_back(ev.order[j].node);
}

void preceding_axis(XPathEvaluation& ev, GuestAddr node, XPathNodeSet& out) {
  uint32_t i = position_of(ev, node);
  if (i == kMissing) return;
  // The test before the decrement lets the unsigned counter reach 0 without wrapping. Going
  // downwards also yields the nearest preceding node first, which positional predicates depend on.
  for (uint32_t j = i; j-- > 0;) {
    const XPathOrderEntry& e = ev.order[j];
    // An earlier entry whose range reaches i contains the context node and so is an ancestor. With
    // i = 5, an entry at 1 ending at 7 is skipped, while one at 2 ending at 4 is kept.
    if (e.type == kXmlAttribute || e.end >= i) continue;  // attributes and ancestors
    out.push_back(e.node);
  }
}

// Appends to out without clearing it, and keeps each axis in the order in which its positions are
// counted. The or-self variants push the node first so that it gets position 1.
void axis_nodes(XPathEvaluation& ev, XPathAxis axis, GuestAddr node, XPathNodeSet& out) {
  switch (axis) {
    case XPathAxis::Child: return child_axis(ev, node, out);
    case XPathAxis::Descendant: return descendant_axis(ev, node, out);
    case XPathAxis::DescendantOrSelf:
      out.push_back(node);
      return descendant_axis(ev, node, out);
    case XPathAxis::Parent:
      if (GuestAddr p = xml_records(ev.env).parent(node)) out.push_back(p);
      return;
    case XPathAxis::Ancestor: return ancestor_axis(ev, node, out);
    case XPathAxis::AncestorOrSelf:
      out.push_back(node);
      return ancestor_axis(ev, node, out);
    case XPathAxis::FollowingSibling: return sibling_axis(ev, node, true, out);
    case XPathAxis::PrecedingSibling: return sibling_axis(ev, node, false, out);
    case XPathAxis::Following: return following_axis(ev, node, out);
    case XPathAxis::Preceding: return preceding_axis(ev, node, out);
    case XPathAxis::Attribute: {
      auto attrs = xml_node_attribute_list(ev.env, node);
      out.insert(out.end(), attrs.begin(), attrs.end());
      return;
    }
    case XPathAxis::Self: out.push_back(node); return;
  }
}

// ---- node tests ----

bool href_is(XPathEvaluation& ev, GuestAddr node, const std::string& uri) {
  auto href = node_ns_href(ev, node);
  return href && *href == uri;
}

// The principal type is attribute on the attribute axis and element on the others, so a name test
// or * there never matches text, comments or processing instructions.
bool passes(XPathEvaluation& ev, const XPathNodeTest& test, uint32_t principal, GuestAddr node) {
  XmlRecords r = xml_records(ev.env);
  uint32_t type = r.type(node);
  switch (test.kind) {
    case XPathTestKind::NodeType: return true;
    case XPathTestKind::TextType: return type == kXmlText || type == kXmlCdata;
    case XPathTestKind::CommentType: return type == kXmlComment;
    case XPathTestKind::PiType:
      return type == kXmlPi && (!test.target || xml_node_name(ev.env, node) == *test.target);
    case XPathTestKind::AnyName: return type == principal;
    case XPathTestKind::NamespaceAny:
      return type == principal && href_is(ev, node, xpath_resolve_prefix(ev, *test.prefix));
    case XPathTestKind::QName: {
      if (type != principal) return false;
      GuestAddr name = r.name(node);
      if (!name || !xml_cstr_equals(ev.env, name, test.local)) return false;
      // An unprefixed name matches only nodes without a namespace href. A default namespace in the
      // document counts as one, so the test a does not select an element a declared under
      // xmlns="u".
      if (!test.prefix) return !node_ns_href(ev, node);
      return href_is(ev, node, xpath_resolve_prefix(ev, *test.prefix));
    }
  }
  return false;
}

// ---- predicates and paths ----

void apply_predicates(XPathEvaluation& ev, const XPathExpr& expr, const std::vector<XPathExprId>& preds,
                      XPathNodeSet& nodes) {
  // Each predicate works on the survivors of the one before, with positions and size counted
  // afresh. Over three nodes, [position()>1][1] first keeps the second and third, then keeps the
  // second.
  for (XPathExprId p : preds) {
    XPathNodeSet kept;
    uint64_t size = nodes.size();
    for (uint64_t k = 0; k < size; k++) {
      XPathEvalContext c{k + 1, size, nodes[k]};
      XPathValue v = xpath_evaluate(ev, expr, p, c);
      // A numeric result is compared with the 1-based position, not converted to a boolean, so [2]
      // keeps the second node only, and 1.5 or NaN keeps nothing.
      bool keep = std::holds_alternative<double>(v) ? std::get<double>(v) == double(k + 1)
                                                     : xpath_value_to_boolean(v);
      if (keep) kept.push_back(nodes[k]);
    }
    nodes = std::move(kept);
  }
}

bool is_descendant_or_self_node(const XPathStep& s) {
  return s.axis == XPathAxis::DescendantOrSelf && s.test.kind == XPathTestKind::NodeType && s.predicates.empty();
}

// Whether a predicate's outcome cannot depend on the context position or size: its value is a
// boolean or a node-set (never a number, which would be a position test) and it calls neither
// position() nor last() anywhere.
bool position_free(const XPathExpr& expr, XPathExprId id) {
  const XPathNode& top = expr.at(id);
  static constexpr std::string_view kBooleanFunctions[] = {"not", "boolean", "true", "false", "contains",
                                                           "starts-with", "lang"};
  bool typed = top.kind == XPathExprKind::Or || top.kind == XPathExprKind::And ||
               top.kind == XPathExprKind::Compare || top.kind == XPathExprKind::Path ||
               top.kind == XPathExprKind::Union ||
               (top.kind == XPathExprKind::FunctionCall &&
                std::find(std::begin(kBooleanFunctions), std::end(kBooleanFunctions), top.text) !=
                    std::end(kBooleanFunctions));
  // Answering false for an expression that is in fact position free costs only the shortcut in
  // eval_path. Answering true wrongly would change results, so unknown kinds and functions must
  // stay on this side.
  if (!typed) return false;
  // The nodes of one expression are stored after their children, so the subtree of id lies
  // below id; scanning that range is conservative (it may include unrelated earlier nodes).
  for (XPathExprId i = 0; i <= id; i++) {
    const XPathNode& n = expr.at(i);
    if (n.kind == XPathExprKind::FunctionCall && (n.text == "position" || n.text == "last")) return false;
  }
  return true;
}

// Runs the steps from left to right, the merged result of one step being the context nodes of the
// next. An empty set simply stays empty through the remaining steps.
XPathValue eval_path(XPathEvaluation& ev, const XPathExpr& expr, const XPathNode& n, const XPathEvalContext& ctx) {
  bool continue_as_descendant = false;
  XPathNodeSet current;
  switch (n.start) {
    case XPathPathStart::Absolute: current.push_back(ev.root); break;
    case XPathPathStart::Relative: current.push_back(ctx.node); break;
    case XPathPathStart::FromExpr: {
      // The value needs a named variable because xpath_expect_node_set returns a reference into
      // it. The set is then moved out rather than copied.
      XPathValue v = xpath_evaluate(ev, expr, n.left, ctx);
      current = std::move(xpath_expect_node_set(v));
      break;
    }
  }
  XPathNodeSet axis;
  for (size_t k = 0; k < n.steps.size(); k++) {
    const XPathStep& step = n.steps[k];
    XPathAxis axis_kind = step.axis;
    // descendant-or-self::node()/child::t[p] selects what descendant::t[p] does when no
    // predicate depends on the position or the size: one walk instead of one per node.
    if (k + 1 < n.steps.size() && is_descendant_or_self_node(step) && n.steps[k + 1].axis == XPathAxis::Child &&
        std::all_of(n.steps[k + 1].predicates.begin(), n.steps[k + 1].predicates.end(),
                    [&](XPathExprId p) { return position_free(expr, p); })) {
      // The step is skipped and the next one walks descendants instead. For //t[1] this must not
      // happen: it asks for the first t child of each parent, whereas descendant::t[1] would give
      // a single node.
      continue_as_descendant = true;
      continue;
    }
    if (continue_as_descendant) {
      axis_kind = XPathAxis::Descendant;
      continue_as_descendant = false;
    }
    uint32_t principal = axis_kind == XPathAxis::Attribute ? kXmlAttribute : kXmlElement;
    XPathNodeSet result;
    // Filtering and predicates run separately for each context node, before merging, since
    // positions are relative to the axis of one node.
    for (GuestAddr node : current) {
      axis.clear();
      axis_nodes(ev, axis_kind, node, axis);
      if (step.test.kind != XPathTestKind::NodeType) {
        // Compacts the list in place. The write index never passes the read index, so no entry is
        // overwritten before it has been tested.
        size_t kept = 0;
        for (GuestAddr a : axis)
          if (passes(ev, step.test, principal, a)) axis[kept++] = a;
        axis.resize(kept);
      }
      apply_predicates(ev, expr, step.predicates, axis);
      result.insert(result.end(), axis.begin(), axis.end());
    }
    // Context nodes can reach the same node, as two siblings do through parent::*, so duplicates
    // are dropped here. The next step and the conversion to string also expect document order.
    xpath_sort_unique(ev, result);
    current = std::move(result);
  }
  return current;
}

// ---- comparisons ----

bool compare_numbers(double a, XPathTokenKind op, double b) {
  switch (op) {
    case XPathTokenKind::Equal: return a == b;
    case XPathTokenKind::NotEqual: return a != b;
    case XPathTokenKind::Less: return a < b;
    case XPathTokenKind::LessEqual: return a <= b;
    case XPathTokenKind::Greater: return a > b;
    case XPathTokenKind::GreaterEqual: return a >= b;
    default: return false;
  }
}

bool is_equality(XPathTokenKind op) { return op == XPathTokenKind::Equal || op == XPathTokenKind::NotEqual; }

// The mirror of a relational operator, for a node-set on the right.
XPathTokenKind swapped(XPathTokenKind op) {
  switch (op) {
    case XPathTokenKind::Less: return XPathTokenKind::Greater;
    case XPathTokenKind::LessEqual: return XPathTokenKind::GreaterEqual;
    case XPathTokenKind::Greater: return XPathTokenKind::Less;
    case XPathTokenKind::GreaterEqual: return XPathTokenKind::LessEqual;
    default: return op;
  }
}

std::vector<std::string> string_values(XPathEvaluation& ev, const XPathNodeSet& nodes) {
  std::vector<std::string> out;
  out.reserve(nodes.size());
  for (GuestAddr n : nodes) out.push_back(xpath_string_value(ev, n));
  return out;
}

// Some a of the left and b of the right with a op b, in linear time.
bool compare_sets(XPathEvaluation& ev, const XPathNodeSet& l, XPathTokenKind op, const XPathNodeSet& r) {
  // Comparisons of node-sets ask whether some pair matches. An empty side has no pair, so even !=
  // is false.
  if (l.empty() || r.empty()) return false;
  std::vector<std::string> ls = string_values(ev, l), rs = string_values(ev, r);
  if (op == XPathTokenKind::Equal) {
    // The views point into the strings of rs, which must stay unchanged while the set is in use.
    std::unordered_set<std::string_view> right(rs.begin(), rs.end());
    for (const std::string& s : ls)
      if (right.count(s)) return true;
    return false;
  }
  if (op == XPathTokenKind::NotEqual) {
    // No pair differs exactly when all strings on both sides are the same. If a left string
    // differs from the first, any right string differs from at least one of the two, so comparing
    // everything with ls.front() suffices.
    for (const auto* side : {&ls, &rs})
      for (const std::string& s : *side)
        if (s != ls.front()) return true;
    return false;
  }
  auto range = [](const std::vector<std::string>& values, double& lo, double& hi) {
    bool any = false;
    for (const std::string& s : values) {
      double v = xpath_string_to_number(s);
      // NaN satisfies no relational operator, so it can be left out of the range. A side without
      // any number makes the whole comparison false.
      if (std::isnan(v)) continue;
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
    return any;
  };
  double llo = 0, lhi = 0, rlo = 0, rhi = 0;
  if (!range(ls, llo, lhi) || !range(rs, rlo, rhi)) return false;
  // Some pair satisfies the operator exactly when the most favourable extremes do. For {5, 9} <
  // {3, 6} the test is 5 < 6, which is true although 9 has no partner.
  switch (op) {
    case XPathTokenKind::Less: return llo < rhi;
    case XPathTokenKind::LessEqual: return llo <= rhi;
    case XPathTokenKind::Greater: return lhi > rlo;
    case XPathTokenKind::GreaterEqual: return lhi >= rlo;
    default: return false;
  }
}

// A node-set (left, after swapping the operator when it stood right) against another value.
bool compare_set_value(XPathEvaluation& ev, const XPathNodeSet& set, XPathTokenKind op, const XPathValue& v) {
  // Against a boolean the set counts as a whole, by being empty or not, and its nodes are not
  // read. An empty set thus equals false().
  if (std::holds_alternative<bool>(v)) {
    bool a = !set.empty(), b = std::get<bool>(v);
    if (is_equality(op)) return op == XPathTokenKind::Equal ? a == b : a != b;
    return compare_numbers(a ? 1 : 0, op, b ? 1 : 0);
  }
  // Each node is tested on its own, so for nodes "a" and "b" both = 'a' and != 'a' are true. With
  // an empty set neither is.
  if (std::holds_alternative<std::string>(v) && is_equality(op)) {
    const std::string& s = std::get<std::string>(v);
    for (GuestAddr n : set)
      if ((xpath_string_value(ev, n) == s) == (op == XPathTokenKind::Equal)) return true;
    return false;
  }
  // Reached for numbers, and for strings under a relational operator. A node "9" is therefore less
  // than '10', which a comparison of text would deny.
  double b = xpath_value_to_number(ev, v);
  for (GuestAddr n : set)
    if (compare_numbers(xpath_string_to_number(xpath_string_value(ev, n)), op, b)) return true;
  return false;
}

bool compare(XPathEvaluation& ev, const XPathValue& l, XPathTokenKind op, const XPathValue& r) {
  const auto* ls = std::get_if<XPathNodeSet>(&l);
  const auto* rs = std::get_if<XPathNodeSet>(&r);
  if (ls && rs) return compare_sets(ev, *ls, op, *rs);
  if (ls) return compare_set_value(ev, *ls, op, r);
  // The helper wants the set on the left, so 3 < //n is evaluated as //n > 3. Equality operators
  // come back from swapped unchanged.
  if (rs) return compare_set_value(ev, *rs, swapped(op), l);
  // For equality a boolean on either side decides the conversion first, then a number, and only
  // two strings compare as text. So true() = 'x' holds, and 1 = '1.0' compares numbers.
  if (is_equality(op)) {
    bool eq;
    if (std::holds_alternative<bool>(l) || std::holds_alternative<bool>(r))
      eq = xpath_value_to_boolean(l) == xpath_value_to_boolean(r);
    else if (std::holds_alternative<double>(l) || std::holds_alternative<double>(r))
      return compare_numbers(xpath_value_to_number(ev, l), op, xpath_value_to_number(ev, r));
    else
      eq = std::get<std::string>(l) == std::get<std::string>(r);
    return op == XPathTokenKind::Equal ? eq : !eq;
  }
  return compare_numbers(xpath_value_to_number(ev, l), op, xpath_value_to_number(ev, r));
}

bool is_binary(XPathExprKind k) {
  return k == XPathExprKind::Or || k == XPathExprKind::And || k == XPathExprKind::Compare ||
         k == XPathExprKind::Arith || k == XPathExprKind::Union;
}

// Applies one two-operand node to the value of its left operand; the right operand is evaluated
// here (or not, where the left decides alone).
XPathValue apply_binary(XPathEvaluation& ev, const XPathExpr& expr, const XPathNode& n, XPathValue left,
                        const XPathEvalContext& ctx) {
  switch (n.kind) {
    case XPathExprKind::Or:
      if (xpath_value_to_boolean(left)) return true;
      return xpath_value_to_boolean(xpath_evaluate(ev, expr, n.right, ctx));
    case XPathExprKind::And:
      if (!xpath_value_to_boolean(left)) return false;
      return xpath_value_to_boolean(xpath_evaluate(ev, expr, n.right, ctx));
    case XPathExprKind::Compare: return compare(ev, left, n.op, xpath_evaluate(ev, expr, n.right, ctx));
    case XPathExprKind::Arith: {
      double a = xpath_value_to_number(ev, left);
      double b = xpath_value_to_number(ev, xpath_evaluate(ev, expr, n.right, ctx));
      switch (n.op) {
        case XPathTokenKind::Plus: return a + b;
        case XPathTokenKind::Minus: return a - b;
        case XPathTokenKind::MultiplyStar: return a * b;
        // Only div and mod are left here, told apart by the text of the node. fmod takes the sign
        // of the dividend as XPath does: 5 mod -2 is 1 and -5 mod 2 is -1.
        default: return n.text == "mod" ? std::fmod(a, b) : a / b;
      }
    }
    case XPathExprKind::Union: {
      XPathNodeSet& l = xpath_expect_node_set(left);
      XPathValue right = xpath_evaluate(ev, expr, n.right, ctx);
      XPathNodeSet& r = xpath_expect_node_set(right);
      l.insert(l.end(), r.begin(), r.end());
      xpath_sort_unique(ev, l);
      // l is a reference into left, so without the explicit move the merged set would be copied
      // into the result.
      return std::move(l);
    }
    default: return left;
  }
}

}  // namespace

// Inserts by linear probing and returns false, keeping the old position, when the node is already
// present. Key 0 marks a free slot, so a null address must not be inserted.
bool XPathPositionMap::insert(GuestAddr node, uint32_t position) {
  // An unused map has no slots, and doubling zero would leave none. clear() has to provide a table
  // whose size is a power of two, because size - 1 serves as the probe mask.
  if (keys_.empty()) clear();
  // Keeps the table at most half full, so probing always meets a free slot and ends. With 16 slots
  // the ninth insertion doubles it to 32.
  if ((count_ + 1) * 2 > keys_.size()) {
    std::vector<GuestAddr> old_keys(keys_.size() * 2, 0);
    std::vector<uint32_t> old_values(keys_.size() * 2, 0);
    old_keys.swap(keys_);
    old_values.swap(values_);
    size_t mask = keys_.size() - 1;
    for (size_t k = 0; k < old_keys.size(); k++) {
      if (!old_keys[k]) continue;
      // The mask changes with the size, so old entries cannot keep their slots and are placed
      // anew. Their keys are already distinct, so no equality test is needed.
      size_t i = slot(old_keys[k], mask);
      while (keys_[i]) i = (i + 1) & mask;
      keys_[i] = old_keys[k];
      values_[i] = old_values[k];
    }
  }
  size_t mask = keys_.size() - 1;
  size_t i = slot(node, mask);
  for (; keys_[i]; i = (i + 1) & mask)
    if (keys_[i] == node) return false;
  keys_[i] = node;
  values_[i] = position;
  count_++;
  return true;
}

// Climbs the parent links until one is null. A node without a parent is its own root.
GuestAddr xpath_root_of(Environment& env, GuestAddr node) {
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  seen.visit(node);
  while (GuestAddr p = r.parent(node)) {
    seen.visit(p);
    node = p;
  }
  return node;
}

// Builds the order in preorder: a node, then its attributes, then its children. An explicit stack
// replaces recursion, so deep documents do not exhaust the native stack. Axes rely on these
// contiguous ranges, so the index must be rebuilt if the tree changes.
void xpath_document_order_index(XPathEvaluation& ev, GuestAddr root) {
  XmlRecords r = xml_records(ev.env);
  ev.order.clear();
  ev.position.clear();
  auto take = [&](GuestAddr node, uint32_t type) {
    uint32_t pos = uint32_t(ev.order.size());
    // The map doubles as the cycle check: an address that is already present means the links led
    // back to an indexed node, and the walk would otherwise not end.
    if (!ev.position.insert(node, pos))
      env_guest_crash(ev.env, "libxml2: node " + hex_text(node) + " is reached twice: the tree has a cycle");
    ev.order.push_back({node, type, pos});
    return pos;
  };
  struct Frame {
    uint32_t pos;
    GuestAddr next_child;
  };
  std::vector<Frame> stack;
  // Indexes a node and its attributes; elements and documents get a frame for their children.
  auto enter = [&](GuestAddr node) {
    uint32_t type = r.type(node);
    uint32_t pos = take(node, type);
    if (type == kXmlElement)
      for (GuestAddr a = r.properties(node); a; a = r.next(a)) take(a, kXmlAttribute);
    if (type == kXmlElement || type == kXmlDocument)
      stack.push_back({pos, r.children(node)});
    else
      ev.order[pos].end = uint32_t(ev.order.size() - 1);
  };
  enter(root);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (GuestAddr c = top.next_child) {
      // The cursor must advance before enter(), which may push a frame, reallocate the stack and
      // leave top dangling.
      top.next_child = r.next(c);
      enter(c);
      continue;
    }
    // With no children left, the last entry added so far closes the subtree. For a at 1 with
    // attribute x at 2 and child b at 3, a gets end 3.
    ev.order[top.pos].end = uint32_t(ev.order.size() - 1);
    stack.pop_back();
  }
}

void xpath_sort_unique(const XPathEvaluation& ev, XPathNodeSet& nodes) {
  if (nodes.size() < 2) return;
  std::vector<std::pair<uint32_t, GuestAddr>> keyed;
  keyed.reserve(nodes.size());
  bool ordered = true;
  for (GuestAddr n : nodes) {
    uint32_t p = position_of(ev, n);
    // Equality counts as disorder so that duplicates reach the pass that removes them. Sets
    // already in strict order return early and are left untouched.
    if (!keyed.empty() && (p <= keyed.back().first || p == kMissing)) ordered = false;
    keyed.push_back({p, n});
  }
  if (ordered) return;
  // Nodes outside the index all share the key kMissing, so the stable sort keeps them in the order
  // in which they were found.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  nodes.clear();
  for (const auto& [p, n] : keyed)
    if (nodes.empty() || nodes.back() != n) nodes.push_back(n);
}

const std::string& xpath_resolve_prefix(const XPathEvaluation& ev, const std::string& prefix) {
  // Tested before the map, so the prefix xml works without being registered and cannot be rebound.
  if (prefix == "xml") return kXmlNamespace;
  auto it = ev.namespaces.find(prefix);
  if (it == ev.namespaces.end()) fail("Undefined namespace prefix " + prefix);
  return it->second;
}

// The reference points into v and stays valid only while v lives and keeps its node-set.
XPathNodeSet& xpath_expect_node_set(XPathValue& v) {
  auto* set = std::get_if<XPathNodeSet>(&v);
  if (!set) fail("Invalid type: a node-set was expected");
  return *set;
}

std::string xpath_string_value(XPathEvaluation& ev, GuestAddr node) {
  XmlRecords r = xml_records(ev.env);
  if (r.type(node) == kXmlElement) {
    GuestAddr c = r.children(node);
    if (!c) return {};
    // Shortcut for the common element with a single child: text is read straight from its record,
    // and a lone comment or processing instruction adds nothing to the string value. Any other
    // shape goes to the general collector below.
    if (!r.next(c)) {
      uint32_t t = r.type(c);
      if (t == kXmlText || t == kXmlCdata) {
        GuestAddr content = r.content(c);
        return content ? xml_read_text(ev.env, content) : std::string();
      }
      if (t == kXmlComment || t == kXmlPi) return {};
    }
  }
  return xml_node_text_content(ev.env, node);
}

// Strings are judged by length alone, so "false" and "0" are both true, while the numbers 0 and
// NaN are false.
bool xpath_value_to_boolean(const XPathValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* d = std::get_if<double>(&v)) return *d != 0 && !std::isnan(*d);
  if (auto* s = std::get_if<std::string>(&v)) return !s->empty();
  return !std::get<XPathNodeSet>(v).empty();
}

double xpath_value_to_number(XPathEvaluation& ev, const XPathValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* s = std::get_if<std::string>(&v)) return xpath_string_to_number(*s);
  return xpath_string_to_number(xpath_value_to_string(ev, v));
}

std::string xpath_value_to_string(XPathEvaluation& ev, const XPathValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* d = std::get_if<double>(&v)) return xpath_number_to_string(*d);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  const XPathNodeSet& set = std::get<XPathNodeSet>(v);
  // XPath takes the first node in document order. front() is that node only because eval_path and
  // the union sort their sets and predicates keep the order.
  return set.empty() ? std::string() : xpath_string_value(ev, set.front());
}

XPathValue xpath_evaluate(XPathEvaluation& ev, const XPathExpr& expr, XPathExprId id, const XPathEvalContext& ctx) {
  const XPathNode& n = expr.at(id);
  if (is_binary(n.kind)) {
    // A chain of left-associative operators is walked down its left spine and folded upwards, so
    // a long expression such as 1+1+...+1 needs no recursion of its own.
    std::vector<const XPathNode*> spine;
    XPathExprId cur = id;
    while (is_binary(expr.at(cur).kind)) {
      spine.push_back(&expr.at(cur));
      cur = expr.at(cur).left;
    }
    // The walk stops at the leftmost operand, and folding then runs from the innermost operator
    // out. For 1-2-3 it starts with 1, gives -1 and then -4. Right operands still recurse through
    // apply_binary.
    XPathValue acc = xpath_evaluate(ev, expr, cur, ctx);
    for (size_t k = spine.size(); k-- > 0;) acc = apply_binary(ev, expr, *spine[k], std::move(acc), ctx);
    return acc;
  }
  switch (n.kind) {
    case XPathExprKind::Negate: return -xpath_value_to_number(ev, xpath_evaluate(ev, expr, n.left, ctx));
    case XPathExprKind::Path: return eval_path(ev, expr, n, ctx);
    case XPathExprKind::Filter: {
      XPathValue v = xpath_evaluate(ev, expr, n.left, ctx);
      XPathNodeSet& set = xpath_expect_node_set(v);
      // The predicates number the whole set at once, so (//a)[1] is the first a of the document,
      // unlike //a[1]. The set is changed inside v, which is then returned.
      apply_predicates(ev, expr, n.args, set);
      return v;
    }
    case XPathExprKind::Literal: return n.text;
    case XPathExprKind::Number: return n.number;
    case XPathExprKind::FunctionCall: return xpath_call_function(ev, expr, n, ctx);
    case XPathExprKind::Variable:
      // Having no resolver and having one that returns nothing both end in the same failure below.
      if (ev.variable)
        if (auto v = ev.variable(ev, n.text)) return std::move(*v);
      fail("Undefined variable " + n.text);
    default: fail("Invalid expression");
  }
}

}  // namespace vh
