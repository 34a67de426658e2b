// Expressions of up to 64 bytes evaluated over one fixed 12-node document (elements, attributes,
// text, a comment, a processing instruction, a default and a prefixed namespace) in a core test
// Environment made once per process: every outcome is a value or a message, never a crash, a
// guest memory fault or an exception of any other kind. Inputs with more than three predicates
// are skipped, since nested predicates over every node are polynomial in the document by
// definition and would only measure the time limit.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/core_env.h"
#include "runtime/xml/libxml2/records.h"
#include "runtime/xml/libxml2/tree.h"
#include "runtime/xml/xpath/eval.h"

namespace {

using namespace vh;

struct Fixture {
  std::unique_ptr<Environment> env;
  GuestAddr doc = 0, start = 0;
  std::map<std::string, std::string, std::less<>> namespaces{{"p", "urn:p"}, {"d", "urn:d"}};
};

GuestAddr element(Environment& env, GuestAddr parent, std::string_view name) {
  GuestAddr n = xml_make_node(env, kXmlElement, xml_alloc_guest_cstr(env, name), std::nullopt);
  xml_append_child(env, parent, n);
  return n;
}

Fixture& fixture() {
  // The Environment stays to the end of the process; the app's folder goes at its exit.
  static test::TempApp app;
  static Fixture* f = [] {
    auto* f = new Fixture;
    auto made = test::make_env(test::build_image({}), app);
    if (!std::holds_alternative<std::unique_ptr<Environment>>(made)) std::abort();
    f->env = std::move(std::get<std::unique_ptr<Environment>>(made));
    Environment& env = *f->env;
    XmlRecords r = xml_records(env);
    // doc / r(xmlns="urn:d") / a(id, p:k) / 'text', b, comment, pi; p:c
    f->doc = xml_make_doc(env, std::nullopt);
    GuestAddr root = element(env, f->doc, "r");
    GuestAddr d = xml_make_ns(env, std::string_view("urn:d"), std::nullopt);
    xml_append_ns_def(env, root, d);
    r.set_ns(root, d);
    GuestAddr a = element(env, root, "a");
    GuestAddr p = xml_make_ns(env, std::string_view("urn:p"), std::string_view("p"));
    xml_append_ns_def(env, a, p);
    xml_make_attr(env, a, 0, "id", std::string_view("1"));
    xml_make_attr(env, a, p, "k", std::string_view("v w"));
    xml_append_child(env, a, xml_make_text_node(env, " 12 "));
    f->start = element(env, root, "b");
    GuestAddr comment = xml_make_node(env, kXmlComment, xml_intern_name(env, "comment"), std::string_view("c"));
    xml_append_child(env, root, comment);
    GuestAddr pi = xml_make_node(env, kXmlPi, xml_alloc_guest_cstr(env, "t"), std::string_view("x"));
    xml_append_child(env, root, pi);
    GuestAddr c = element(env, root, "c");
    r.set_ns(c, p);
    return f;
  }();
  return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (std::count(text.begin(), text.end(), '[') > 3) return 0;
  Fixture& f = fixture();
  auto tokens = xpath_tokenize(text);
  if (!std::holds_alternative<std::vector<XPathToken>>(tokens)) return 0;
  auto parsed = xpath_parse(std::get<0>(tokens));
  if (!std::holds_alternative<XPathExpr>(parsed)) return 0;
  const XPathExpr& expr = std::get<XPathExpr>(parsed);
  for (GuestAddr start : {f.doc, f.start}) {
    XPathEvaluation ev{*f.env, f.namespaces, xpath_root_of(*f.env, start), {}, {}, {}, {}};
    xpath_document_order_index(ev, ev.root);
    try {
      XPathValue v = xpath_evaluate(ev, expr, expr.root, XPathEvalContext{1, 1, start});
      if (auto* set = std::get_if<XPathNodeSet>(&v)) {
        XPathNodeSet copy = *set;
        xpath_sort_unique(ev, copy);
        if (copy != *set) std::abort();  // results are in document order, each node once
      }
      (void)xpath_value_to_string(ev, v);
    } catch (const XPathFailure& failure) {
      if (failure.message.empty()) std::abort();
    }
  }
  return 0;
}
