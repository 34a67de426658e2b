/* The libxml2 interface's timed loops, run as guest code: building a flat tree of elements with
 * one attribute each, the same number of bare host calls, dumping and freeing the tree, and the
 * app's own walk over its records. */
#include <libxml/tree.h>
#include <stddef.h>

#define S(x) ((const xmlChar *)(x))

xmlDocPtr bench_build(unsigned n) {
  xmlDocPtr doc = xmlNewDoc(NULL);
  xmlNodePtr root = xmlNewNode(NULL, S("root"));
  xmlDocSetRootElement(doc, root);
  for (unsigned i = 0; i < n; i++) {
    xmlNodePtr e = xmlNewNode(NULL, S("item"));
    xmlNewProp(e, S("id"), S("value"));
    xmlAddChild(root, e);
  }
  return doc;
}

/* Three host calls that do nothing, per iteration. */
void bench_bare_calls(unsigned n) {
  for (unsigned i = 0; i < n; i++) {
    xmlInitParser();
    xmlInitParser();
    xmlInitParser();
  }
}

int bench_dump_free(xmlDocPtr doc) {
  xmlChar *text = 0;
  int size = 0;
  xmlDocDumpMemory(doc, &text, &size);
  xmlFree(text);
  xmlFreeDoc(doc);
  return size;
}

/* Every node and attribute reached through the records' pointers, depth first. */
unsigned bench_walk(xmlDocPtr doc) {
  unsigned seen = 0;
  xmlNodePtr n = doc->children;
  while (n) {
    seen++;
    if (n->type == XML_ELEMENT_NODE)
      for (xmlAttrPtr a = n->properties; a; a = a->next) seen += 1 + (a->children != 0);
    if (n->children) {
      n = n->children;
      continue;
    }
    while (n && !n->next) n = n->parent && n->parent->type != XML_DOCUMENT_NODE ? n->parent : 0;
    if (n) n = n->next;
  }
  return seen;
}

int main(void) { return 0; }
