/* The stops of the libxml2 interface: each build of this program (FATAL_CASE names it) prints
 * "before", makes the one call that ends the emulation with status 101, and never gets further. */
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <stdio.h>
#include <stdlib.h>

#define S(x) ((const xmlChar *)(x))

__attribute__((unused)) static xmlNodePtr app_record(int type, const char *name) {
  xmlNodePtr n = calloc(1, sizeof(xmlNode));
  n->type = type;
  n->name = S(name);
  return n;
}

static int sink(void *ctx, const char *buf, int len) {
  (void)ctx;
  (void)buf;
  return len;
}

int main(void) {
  xmlDocPtr doc = xmlNewDoc(NULL);
  xmlNodePtr root = xmlNewNode(NULL, S("root"));
  xmlDocSetRootElement(doc, root);
  xmlOutputBufferPtr out = xmlOutputBufferCreateIO(sink, NULL, NULL, NULL);
  (void)out;
  printf("before\n");
  fflush(stdout);
#if FATAL_CASE == 1 /* a document fragment below the root */
  xmlAddChild(root, app_record(XML_DOCUMENT_FRAG_NODE, "f"));
  xmlChar *text;
  int size;
  xmlDocDumpMemory(doc, &text, &size);
#elif FATAL_CASE == 2 /* an encoder of the app's own */
  xmlOutputBufferCreateIO(sink, NULL, NULL, (xmlCharEncodingHandlerPtr)out);
#elif FATAL_CASE == 3
  xmlNodeSetContent(app_record(XML_ENTITY_REF_NODE, "e"), S("x"));
#elif FATAL_CASE == 4
  xmlCopyNode((xmlNodePtr)doc, 1);
#elif FATAL_CASE == 5 /* the document linked below its own root */
  xmlAddChild(root, (xmlNodePtr)doc);
  xmlFreeDoc(doc);
#elif FATAL_CASE == 6 /* an element that is its own parent, written by the app */
  xmlNodePtr loop = xmlNewNode(NULL, S("loop"));
  loop->parent = loop;
  xmlSearchNs(doc, loop, S("p"));
#elif FATAL_CASE == 7 /* a sibling chain that comes back to its start */
  xmlNodePtr first = xmlNewText(S("a")), second = xmlNewNode(NULL, S("b"));
  xmlAddChild(root, first);
  xmlAddChild(root, second);
  second->next = first;
  xmlNodeGetContent(root);
#endif
  printf("not reached\n");
  return 0;
}
