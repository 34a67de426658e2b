/* XPath's timed work as guest code: the benchmark documents built with the tree functions, and
 * one evaluation of a numbered expression, whose result is read and freed. */
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <stdio.h>

#define S(x) ((const xmlChar *)(x))

static const char *const kExpressions[] = {
    "//item[@id='k']", "count(//item)", "//item[price > 10]/name", "sum(//price)", "//item[last()]",
    "//a = //b",       "count(//a) + count(//b)",
};

static xmlNodePtr text_child(xmlNodePtr parent, const char *name, const char *text) {
  xmlNodePtr e = xmlNewNode(NULL, S(name));
  xmlAddChild(e, xmlNewText(S(text)));
  xmlAddChild(parent, e);
  return e;
}

/* <items> with n <item id="iK"><price>K mod 20</price><name>nK</name></item>; one item has id k. */
xmlDocPtr bench_items(unsigned n) {
  xmlDocPtr doc = xmlNewDoc(NULL);
  xmlNodePtr root = xmlNewNode(NULL, S("items"));
  xmlDocSetRootElement(doc, root);
  char buf[32];
  for (unsigned i = 0; i < n; i++) {
    xmlNodePtr item = xmlNewNode(NULL, S("item"));
    snprintf(buf, sizeof buf, i == n / 2 ? "k" : "i%u", i);
    xmlNewProp(item, S("id"), S(buf));
    xmlAddChild(root, item);
    snprintf(buf, sizeof buf, "%u", i % 20);
    text_child(item, "price", buf);
    snprintf(buf, sizeof buf, "n%u", i);
    text_child(item, "name", buf);
  }
  return doc;
}

/* <r> with n <a>aK</a> and then n <b>bK</b>: no value in common. */
xmlDocPtr bench_pairs(unsigned n) {
  xmlDocPtr doc = xmlNewDoc(NULL);
  xmlNodePtr root = xmlNewNode(NULL, S("r"));
  xmlDocSetRootElement(doc, root);
  char buf[32];
  for (unsigned i = 0; i < n; i++) {
    snprintf(buf, sizeof buf, "a%u", i);
    text_child(root, "a", buf);
  }
  for (unsigned i = 0; i < n; i++) {
    snprintf(buf, sizeof buf, "b%u", i);
    text_child(root, "b", buf);
  }
  return doc;
}

/* Evaluates expression k over doc: the node count, the number or the boolean; ~0 on failure. */
unsigned bench_eval(xmlDocPtr doc, unsigned k) {
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  xmlXPathObjectPtr o = xmlXPathEvalExpression(S(kExpressions[k]), ctx);
  unsigned r = ~0u;
  if (o && o->type == XPATH_NODESET) r = o->nodesetval->nodeNr;
  if (o && o->type == XPATH_NUMBER) r = (unsigned)o->floatval;
  if (o && o->type == XPATH_BOOLEAN) r = o->boolval;
  xmlXPathFreeObject(o);
  xmlXPathFreeContext(ctx);
  return r;
}

int main(void) { return 0; }
