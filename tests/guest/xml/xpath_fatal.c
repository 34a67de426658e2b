/* The stops of the XPath interface: each build (FATAL_CASE names it) prints "before", makes the
 * one call that ends the emulation with status 101, and never gets further. */
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <stdio.h>

#define S(x) ((const xmlChar *)(x))

int main(void) {
  xmlDocPtr doc = xmlNewDoc(NULL);
  xmlDocSetRootElement(doc, xmlNewNode(NULL, S("root")));
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  printf("before\n");
  fflush(stdout);
#if FATAL_CASE == 1
  xmlXPathEvalExpression(S("/root/namespace::*"), ctx);
#elif FATAL_CASE == 2
  xmlXPathEval(S("id('x')"), ctx);
#elif FATAL_CASE == 3
  xmlXPathEval(S("/root"), (xmlXPathContextPtr)((char *)ctx + 16));
#endif
  printf("after\n");
  return 0;
}
