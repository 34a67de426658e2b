// The XPath core function library. Arguments are evaluated lazily, each when the function first
// needs it, in the order it reads them; arguments a function does not read are never evaluated.
#include <cmath>
#include <limits>

#include "runtime/core/env.h"
#include "runtime/foundation/string_search.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/tree.h"
#include "runtime/xml/xpath/eval.h"
#include "common/text.h"

namespace vh {

namespace {

// Does not return: the exception unwinds through half-done argument evaluation, so helpers in this
// library need no error result of their own.
[[noreturn]] void fail(std::string message) { throw XPathFailure{std::move(message)}; }
[[noreturn]] void bad_arity() { fail("Invalid number of arguments"); }

// One call's arguments, read on demand.
struct Call {
  XPathEvaluation& ev;
  const XPathExpr& expr;
  const std::vector<XPathExprId>& args;
  const XPathEvalContext& ctx;

  size_t count() const { return args.size(); }
  void require(size_t n) const {
    if (args.size() < n) bad_arity();
  }

  // Evaluates the argument afresh on each read and keeps no result, so a function that needs a
  // value twice should store it. The count check comes first because args[k] itself is unchecked.
  XPathValue value(size_t k) {
    require(k + 1);
    return xpath_evaluate(ev, expr, args[k], ctx);
  }
  // Argument k as a string; without any argument, argument 0 is the context node's string value.
  std::string string(size_t k) {
    if (args.empty() && k == 0) return xpath_string_value(ev, ctx.node);
    return xpath_value_to_string(ev, value(k));
  }
  double number(size_t k) { return xpath_value_to_number(ev, value(k)); }
  XPathNodeSet node_set(size_t k) {
    // The value needs a name of its own: xpath_expect_node_set returns a reference into it, and
    // the set is moved out before it goes.
    XPathValue v = value(k);
    return std::move(xpath_expect_node_set(v));
  }
  // The first node of argument 0 (none for an empty set), or the context node without one.
  std::optional<GuestAddr> node() {
    if (args.empty()) return ctx.node;
    XPathNodeSet set = node_set(0);
    if (set.empty()) return std::nullopt;
    return set.front();
  }
};

uint32_t type_of(Call& c, GuestAddr n) { return xml_records(c.ev.env).type(n); }

// Node types without a name of their own, and an empty node-set, give an empty string rather than
// a failure.
std::string local_name(Call& c) {
  auto n = c.node();
  if (!n) return {};
  uint32_t t = type_of(c, *n);
  return t == kXmlElement || t == kXmlAttribute || t == kXmlPi ? xml_node_name(c.ev.env, *n) : std::string();
}

std::string namespace_uri(Call& c) {
  auto n = c.node();
  if (!n) return {};
  uint32_t t = type_of(c, *n);
  if (t != kXmlElement && t != kXmlAttribute) return {};
  // The namespace record goes through the node-name reader because libxml2 keeps the URI of an
  // xmlNs in the same place as the name of an xmlNode.
  return xml_node_name_opt(c.ev.env, xml_records(c.ev.env).ns(*n)).value_or("");
}

std::string qualified_name(Call& c) {
  auto n = c.node();
  if (!n) return {};
  uint32_t t = type_of(c, *n);
  if (t != kXmlElement && t != kXmlAttribute && t != kXmlPi) return {};
  std::string name = xml_node_name(c.ev.env, *n);
  auto prefix = xml_ns_prefix_opt(c.ev.env, xml_records(c.ev.env).ns(*n));
  return prefix ? *prefix + ":" + name : name;
}

// Counts characters, not bytes, from 1. For "12345" with 1.5 and 2.6, start rounds to 2 and the
// length to 3, so end is 5 and positions 2 to 4 give "234". If either bound is NaN, each
// comparison is false and the result is empty.
std::string substring(Call& c) {
  std::vector<uint32_t> s = utf8_decode(c.string(0));
  c.require(2);
  double start = xpath_round(c.number(1));
  double end = c.count() >= 3 ? start + xpath_round(c.number(2)) : std::numeric_limits<double>::infinity();
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    double p = double(i + 1);
    if (start <= p && p < end) utf8_append(out, s[i]);
  }
  return out;
}

std::string translate(Call& c) {
  std::vector<uint32_t> s = utf8_decode(c.string(0));
  std::vector<uint32_t> from = utf8_decode(c.string(1));
  std::vector<uint32_t> to = utf8_decode(c.string(2));
  std::string out;
  for (uint32_t ch : s) {
    // The first match in the second string wins, so later duplicates there have no effect. With
    // "bar", "abr" and "AB", b becomes B, a becomes A, and r, at index 2 with no partner in the
    // third string, is dropped: "BA".
    size_t i = 0;
    while (i < from.size() && from[i] != ch) i++;
    if (i == from.size())
      utf8_append(out, ch);
    else if (i < to.size())
      utf8_append(out, to[i]);
  }
  return out;
}

std::string normalize_space(Call& c) {
  std::string out;
  bool pending = false;
  for (uint32_t ch : utf8_decode(c.string(0))) {
    if (xpath_is_white_space(ch)) {
      // White space only sets a mark, and the space is written when another character follows.
      // Leading runs leave the mark unset because out is still empty, and a trailing run is never
      // written: "  a   b " becomes "a b".
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    utf8_append(out, ch);
  }
  return out;
}

bool lang(Call& c) {
  std::string wanted = ns_text_lowercase(c.string(0));
  Environment& env = c.ev.env;
  XmlRecords r = xml_records(env);
  XmlVisited seen(env);
  // Walks from the context node up to the nearest element with an xml:lang attribute; that one
  // alone decides, even when an ancestor further up would match.
  for (GuestAddr n = c.ctx.node; n; n = r.parent(n)) {
    seen.visit(n);
    if (r.type(n) != kXmlElement) continue;
    std::optional<std::string> value;
    for (GuestAddr a : xml_node_attribute_list(env, n)) {
      if (xml_node_name(env, a) != "lang" || xml_ns_prefix_opt(env, r.ns(a)) != "xml") continue;
      value = xpath_string_value(c.ev, a);
    }
    if (!value) continue;
    std::string v = ns_text_lowercase(*value);
    // Matches the whole tag or a prefix that ends at a hyphen: "en" accepts "en" and "en-us" but
    // not "eng", since the character after the prefix must be '-'.
    return v == wanted || (v.size() > wanted.size() && v.compare(0, wanted.size(), wanted) == 0 &&
                           v[wanted.size()] == '-');
  }
  return false;
}

double string_length(Call& c) {
  std::string s = c.string(0);
  double n = 0;
  for (size_t i = 0; i < s.size();) {
    // utf8_next moves i past one whole character, which is why the loop header has no step; a
    // two-byte character counts once.
    utf8_next(s, i);
    n++;
  }
  return n;
}

double sum(Call& c) {
  // -0.0 is the neutral start for floating-point addition: a single -0 stays -0, whereas starting
  // from +0.0 would turn it into +0.
  double total = -0.0;
  for (GuestAddr n : c.node_set(0)) total += xpath_string_to_number(xpath_string_value(c.ev, n));
  return total;
}

}  // namespace

double xpath_round(double x) {
  if (std::isnan(x) || std::isinf(x)) return x;
  double f = std::floor(x);
  // Halves go up, towards positive infinity: 2.5 gives 3, while -2.5 has floor -3 and difference
  // 0.5 and so gives -2. For -0.3 the result is -1 + 1 = 0.
  double r = x - f >= 0.5 ? f + 1 : f;
  return r == 0 ? 0.0 : r;
}

// Core names are tried first, so an app function registered under one of them is never asked for.
// Arguments beyond those a core function reads are ignored without a failure.
XPathValue xpath_call_function(XPathEvaluation& ev, const XPathExpr& expr, const XPathNode& call,
                               const XPathEvalContext& ctx) {
  Call c{ev, expr, call.args, ctx};
  const std::string& name = call.text;
  if (name == "last") return double(ctx.size);
  if (name == "position") return double(ctx.position);
  if (name == "count") {
    c.require(1);
    return double(c.node_set(0).size());
  }
  if (name == "id") fail("XPath id() is not implemented yet (needs DTD ID attributes)");
  if (name == "local-name") return local_name(c);
  if (name == "namespace-uri") return namespace_uri(c);
  if (name == "name") return qualified_name(c);
  if (name == "string") return c.string(0);
  if (name == "concat") {
    c.require(2);
    std::string out;
    for (size_t k = 0; k < c.count(); k++) out += c.string(k);
    return out;
  }
  if (name == "starts-with") {
    // Both arguments are stored in their own statements to fix their order of evaluation; inside
    // one expression C++ could leave it open.
    std::string s = c.string(0);
    std::string p = c.string(1);
    return s.compare(0, p.size(), p) == 0 && s.size() >= p.size();
  }
  if (name == "contains") {
    std::string s = c.string(0);
    return s.find(c.string(1)) != std::string::npos;
  }
  if (name == "substring-before" || name == "substring-after") {
    std::string s = c.string(0);
    std::string needle = c.string(1);
    // Splits at the first occurrence: "k=v=w" with "=" gives "k" before and "v=w" after. An empty
    // needle is found at 0, so before is empty and after is the whole string.
    size_t at = s.find(needle);
    if (at == std::string::npos) return std::string();
    return name == "substring-before" ? s.substr(0, at) : s.substr(at + needle.size());
  }
  if (name == "substring") return substring(c);
  if (name == "string-length") return string_length(c);
  if (name == "normalize-space") return normalize_space(c);
  if (name == "translate") return translate(c);
  if (name == "boolean" || name == "not") {
    c.require(1);
    bool b = xpath_value_to_boolean(c.value(0));
    return name == "boolean" ? b : !b;
  }
  if (name == "true") return true;
  if (name == "false") return false;
  if (name == "lang") return lang(c);
  if (name == "number") {
    // Without an argument the context node is converted; this case stands apart because
    // Call::number would fail on the missing argument.
    if (c.count() == 0) return xpath_string_to_number(xpath_string_value(ev, ctx.node));
    return c.number(0);
  }
  if (name == "sum") return sum(c);
  if (name == "floor") return std::floor(c.number(0));
  if (name == "ceiling") {
    c.require(1);
    return std::ceil(c.number(0));
  }
  if (name == "round") return xpath_round(c.number(0));
  if (ev.call_registered) {
    // The lambda captures this frame by reference, so the app's handler must call it before
    // returning and must not keep it. Evaluation happens only if the handler asks for the
    // arguments.
    auto arguments = [&] {
      std::vector<XPathValue> values;
      values.reserve(call.args.size());
      for (XPathExprId a : call.args) values.push_back(xpath_evaluate(ev, expr, a, ctx));
      return values;
    };
    if (auto v = ev.call_registered(ev, name, arguments, ctx)) return std::move(*v);
  }
  fail("Unregistered function " + name);
}

}  // namespace vh
