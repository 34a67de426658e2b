// The XPath evaluator over guest trees made with the tree makers in a core Environment: very deep
// trees, the cycle stop, and the linear node-set comparisons against their pairwise definition.
#include <gtest/gtest.h>

#include <random>

#include "common/panic.h"
#include "core/core_env.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/tree.h"
#include "runtime/xml/xpath/eval.h"

namespace vh {
namespace {

using namespace vh::test;

// Gives each test its own Environment, a way to build guest elements, and one call that parses and
// evaluates an expression from a chosen node.
class XPathEval : public testing::Test {
 protected:
  void SetUp() override {
    auto made = make_env(build_image({}), app_);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Environment>>(made)) << std::get<std::string>(made);
    env_ = std::move(std::get<std::unique_ptr<Environment>>(made));
  }
  Environment& env() { return *env_; }

  // A parent of 0 leaves the element detached, as the root of a tree of its own. The text, when
  // given, becomes a text node child; an empty string still makes that call, unlike no text at
  // all.
  GuestAddr element(GuestAddr parent, std::string_view name, std::optional<std::string_view> text = {}) {
    GuestAddr n = xml_make_node(env(), kXmlElement, xml_alloc_guest_cstr(env(), name), std::nullopt);
    if (text) xml_append_child(env(), n, xml_make_text_node(env(), *text));
    if (parent) xml_append_child(env(), parent, n);
    return n;
  }

  // The value of an expression from start, or the failure's message as a string.
  XPathValue eval(GuestAddr start, std::string_view text) {
    auto tokens = xpath_tokenize(text);
    // std::get throws on the error alternative, so expressions passed here must be valid. The
    // parsed expression has to outlive the evaluation, which works through a reference to it.
    auto expr = xpath_parse(std::get<0>(tokens));
    const XPathExpr& e = std::get<XPathExpr>(expr);
    XPathEvaluation ev{env(), {}, xpath_root_of(env(), start), {}, {}, {}, {}};
    // The index is built from the topmost node before evaluation starts. This call and the search
    // for the root are outside the try block, so a cycle they meet reaches the test as a Panic and
    // not as a failure string.
    xpath_document_order_index(ev, ev.root);
    try {
      return xpath_evaluate(ev, e, e.root, XPathEvalContext{1, 1, start});
    } catch (XPathFailure& f) {
      return "failure: " + f.message;
    }
  }

  // Declared before the environment, so it is destroyed after it.
  TempApp app_;
  std::unique_ptr<Environment> env_;
};

TEST_F(XPathEval, DeepTreesNeedNoHostRecursion) {
  constexpr int kDepth = 200000;
  GuestAddr doc = xml_make_doc(env(), std::nullopt);
  GuestAddr cur = doc, leaf = 0;
  for (int i = 0; i < kDepth; i++) cur = leaf = element(cur, "e");
  xml_append_child(env(), leaf, xml_make_text_node(env(), "x"));
  EXPECT_EQ(std::get<double>(eval(doc, "count(//e)")), kDepth);
  // The leaf itself and the document node do not count, which leaves one less than the depth.
  EXPECT_EQ(std::get<double>(eval(leaf, "count(ancestor::*)")), kDepth - 1);
  EXPECT_EQ(std::get<double>(eval(leaf, "count(preceding::node()) + count(following::node())")), 0);
  EXPECT_EQ(std::get<std::string>(eval(doc, "string(/e)")), "x");
}

TEST_F(XPathEval, ATreeWithACycleStopsTheEmulation) {
  GuestAddr doc = xml_make_doc(env(), std::nullopt);
  GuestAddr root = element(doc, "r");
  GuestAddr a = element(root, "a");
  element(root, "b");
  xml_records(env()).set_children(a, root);  // a's child is its own parent
  try {
    // The walk down from the document goes r, a, and then r again.
    eval(doc, "count(//*)");
    FAIL() << "no stop";
  } catch (const Panic& p) {
    EXPECT_NE(std::string(p.what()).find("is reached twice: the tree has a cycle"), std::string::npos) << p.what();
  }
  // The first cycle is undone, so that only the parent link can cause the second stop.
  xml_records(env()).set_children(a, 0);
  xml_records(env()).set_parent(root, a);  // the walk to the root meets a again
  try {
    // The constant expression visits no nodes, so the stop must come from the search for the root:
    // a, r, a.
    eval(a, "1");
    FAIL() << "no stop";
  } catch (const Panic& p) {
    EXPECT_NE(std::string(p.what()).find("is reached twice: the tree has a cycle"), std::string::npos) << p.what();
  }
}

TEST_F(XPathEval, AParentLinkLeavingTheTreeReachesNodesOutsideTheIndex) {
  GuestAddr doc = xml_make_doc(env(), std::nullopt);
  GuestAddr root = element(doc, "r");
  GuestAddr c = element(root, "c");
  GuestAddr other = element(0, "other");
  element(element(other, "o1"), "o2");
  xml_records(env()).set_parent(c, other);  // c is r's child, but names another parent
  // The parent step from c leads to the detached tree, whose descendants are o1 and o2; o1 alone
  // is a child. In the same way c has the single element ancestor "other", and r is not among
  // them.
  EXPECT_EQ(std::get<double>(eval(doc, "count(/r/c/../descendant::*)")), 2);
  EXPECT_EQ(std::get<double>(eval(doc, "count(/r/c/../*)")), 1);
  EXPECT_EQ(std::get<double>(eval(doc, "count(/r/c/ancestor::*)")), 1);
  EXPECT_EQ(std::get<double>(eval(doc, "count(/r/c/../following::*)")), 2);  // after position 0: r and c
}

TEST_F(XPathEval, NodeSetComparisonsMatchTheirPairwiseDefinition) {
  // The values split text from number comparison: " 2 " equals "2" only as a number, and "a", ""
  // and "NaN" all convert to NaN, which makes every ordering false.
  const char* values[] = {"1", "2", "10", "a", "", " 2 ", "NaN"};
  const char* ops[] = {"=", "!=", "<", "<=", ">", ">="};
  std::mt19937 rng(7);
  for (int trial = 0; trial < 150; trial++) {
    GuestAddr doc = xml_make_doc(env(), std::nullopt);
    GuestAddr root = element(doc, "r");
    std::vector<std::string> as, bs;
    for (auto* side : {&as, &bs}) {
      // Zero to three values a side. With an empty side no pair exists, so each operator must give
      // false, even !=.
      int n = int(rng() % 4);
      for (int i = 0; i < n; i++) side->push_back(values[rng() % std::size(values)]);
    }
    for (auto& v : as) element(root, "a", v);
    for (auto& v : bs) element(root, "b", v);
    for (const char* op : ops) {
      bool want = false;
      for (auto& x : as)
        for (auto& y : bs) {
          std::string o = op;
          double p = xpath_string_to_number(x), q = xpath_string_to_number(y);
          // Equality compares the strings and ordering compares the numbers. One true pair is
          // enough, so = and != can both hold: {1, 2} against {1}.
          want |= o == "=" ? x == y : o == "!=" ? x != y : o == "<" ? p < q : o == "<=" ? p <= q : o == ">" ? p > q
                                                                                                         : p >= q;
        }
      EXPECT_EQ(std::get<bool>(eval(doc, std::string("//a ") + op + " //b")), want)
          << op << " trial " << trial;
    }
    xml_free_node(env(), doc);
  }
}

}  // namespace
}  // namespace vh
