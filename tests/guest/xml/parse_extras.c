/* The SAX entry points, content parsed in a node's scope or as an external entity, readers over
 * input buffers, and the namespace and node-list helpers of the tree, from guest code. One line
 * per case. */
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlreader.h>
#include <stdio.h>
#include <string.h>

/* Calls the less common parser entries one after another from main and prints what they return,
   report to callbacks or add to a tree. The on_ handlers turn parse events into text and counters,
   show_list prints a sibling chain without taking it over, and dump serialises one node. One
   document, with prefix p declared on its root, serves the cases from the balanced chunks to the
   node lists, and some of them use children that earlier ones added. */
#define S(x) ((const xmlChar *)(x))

static int starts, ends, chars, documents;
static void on_start(void *ctx, const xmlChar *name, const xmlChar **atts) {
  (void)ctx;
  starts++;
  printf(" <%s", (const char *)name);
  /* atts is NULL for an element without attributes; otherwise it holds name and value in turns up
     to a NULL name. */
  for (int i = 0; atts && atts[i]; i += 2) printf(" %s=%s", (const char *)atts[i], (const char *)atts[i + 1]);
  printf(">");
}
static void on_end(void *ctx, const xmlChar *name) {
  (void)ctx;
  (void)name;
  ends++;
}
static void on_chars(void *ctx, const xmlChar *ch, int len) {
  (void)ctx;
  (void)ch;
  /* The text may come in several calls and is not terminated, so only the lengths are summed. */
  chars += len;
}
static void on_end_document(void *ctx) {
  /* Prints the user data as a string, so a parse using this handler has to pass one. */
  printf(" end(%s)", (const char *)ctx);
  documents++;
}

static void show_list(const char *label, int rc, xmlNodePtr list) {
  printf("%s: %d", label, rc);
  for (xmlNodePtr n = list; n; n = n->next) {
    xmlChar *t = xmlNodeGetContent(n);
    printf(" [%d %s '%s' parent=%s%s%s]", n->type, n->name ? (const char *)n->name : "-", (const char *)t,
           n->parent ? "set" : "none", n->ns ? " ns=" : "", n->ns ? (const char *)n->ns->href : "");
    xmlFree(t);
  }
  printf("\n");
}

static void dump(const char *label, xmlDocPtr doc, xmlNodePtr node) {
  xmlBufferPtr b = xmlBufferCreate();
  xmlNodeDump(b, doc, node, 0, 0);
  printf("%s: %s\n", label, (const char *)xmlBufferContent(b));
  xmlBufferFree(b);
}

int main(void) {
  /* The app's own handler, with user data; then the same input malformed. */
  xmlSAXHandler h;
  /* Zeroing leaves the other callbacks NULL and the SAX2 magic unset, so the parser uses the older
     startElement with plain names. */
  memset(&h, 0, sizeof h);
  h.startElement = on_start;
  h.endElement = on_end;
  h.characters = on_chars;
  h.endDocument = on_end_document;
  const char *xml = "<r a=\"1\"><b>text</b><c/></r>";
  printf("user parse:");
  int rc = xmlSAXUserParseMemory(&h, (void *)"mine", xml, (int)strlen(xml));
  /* For this input the handlers count r, b and c in both starts and ends, and 4 characters from
     "text". The counters are not reset later, so they describe a single parse only here. */
  printf(" -> %d starts=%d ends=%d chars=%d\n", rc, starts, ends, chars);
  printf("user parse malformed:");
  rc = xmlSAXUserParseMemory(&h, (void *)"bad", "<r><b></r>", 10);
  printf(" -> %s\n", rc > 0 ? "error number" : "no error");

  /* Default handlers build the tree; an unknown version is refused. */
  xmlSAXHandler d;
  memset(&d, 0, sizeof d);
  printf("version 3: %d\n", xmlSAXVersion(&d, 3));
  printf("version 2: %d magic=%d\n", xmlSAXVersion(&d, 2), d.initialized == XML_SAX2_MAGIC);
  xmlDocPtr doc = xmlSAXParseMemory(&d, xml, (int)strlen(xml), 0);
  printf("default handler doc: %s\n", doc ? (const char *)xmlDocGetRootElement(doc)->name : "NULL");
  xmlFreeDoc(doc);
  xmlSAX2InitDefaultSAXHandler(&d, 0);
  doc = xmlSAXParseDoc(&d, S("<x/>"), 0);
  printf("init default handler doc: %s warning=%s\n", doc ? (const char *)xmlDocGetRootElement(doc)->name : "NULL",
         d.warning ? "set" : "none");
  xmlFreeDoc(doc);
  /* The call below passes no string as user data, so the handler that prints one is removed.
     Nothing left in h builds a tree. */
  h.endDocument = NULL;
  printf("app handler:");
  doc = xmlSAXParseDoc(&h, S("<x/>"), 0);
  printf(" doc %s\n", doc ? "built" : "none");
  doc = xmlRecoverDoc(S("<ok>1</ok>"));
  printf("recover well formed: %s\n", doc ? (const char *)xmlDocGetRootElement(doc)->name : "NULL");
  xmlFreeDoc(doc);

  /* Balanced chunks: a list without parent in the document; malformed; too deep. */
  doc = xmlReadMemory("<root xmlns:p=\"urn:p\"><in/></root>", 34, "d.xml", NULL, 0);
  xmlNodePtr root = xmlDocGetRootElement(doc);
  xmlNodePtr list = NULL;
  rc = xmlParseBalancedChunkMemory(doc, NULL, NULL, 0, S("<a/>t&amp;u<b>x</b>"), &list);
  show_list("balanced chunk", rc, list);
  /* The third node is reached through next twice, which relies on t&amp;u staying one text node. */
  printf("balanced chunk document: %s\n", list && list->doc == doc && list->next->next->doc == doc ? "doc" : "other");
  /* The nodes have no parent, so freeing doc would not free them. */
  xmlFreeNodeList(list);
  /* The address 1 is a marker, never followed: it shows whether a failed parse stores NULL in
     list. */
  list = (xmlNodePtr)1;
  rc = xmlParseBalancedChunkMemory(doc, NULL, NULL, 0, S("<a>"), &list);
  printf("balanced chunk malformed: %s list=%s\n", rc > 0 ? "error number" : "no error", list ? "set" : "NULL");
  printf("balanced chunk depth 41: %d\n", xmlParseBalancedChunkMemory(doc, NULL, NULL, 41, S("<a/>"), &list));

  /* In a node's context the prefixes in scope resolve to the scope's own declarations. */
  xmlNodePtr in = root->children;
  list = NULL;
  rc = xmlParseInNodeContext(in, "<p:x p:k=\"v\">y</p:x>", 20, 0, &list);
  show_list("in node context", rc, list);
  /* Pointers are compared, so a second declaration with equal text would not pass. */
  printf("same declaration: %s, attribute ns: %s\n", list && list->ns == xmlSearchNs(doc, in, S("p")) ? "yes" : "no",
         list && list->properties && list->properties->ns == list->ns ? "yes" : "no");
  /* in now owns the nodes, and its first child is p:x, whose attribute p:k serves as context
     further down. */
  xmlAddChildList(in, list);
  dump("after adding", doc, root);
  list = (xmlNodePtr)1;
  rc = xmlParseInNodeContext(in, "<q:x/>", 6, 0, &list);
  printf("in node context, unknown prefix: %s list=%s\n", rc ? "error" : "ok", list ? "set" : "NULL");
  if (list != (xmlNodePtr)1) xmlFreeNodeList(list);
  rc = xmlParseInNodeContext((xmlNodePtr)in->children->properties, "<p:w/>", 6, 0, &list);
  show_list("in an attribute's context", rc, list);
  xmlFreeNodeList(list);
  printf("in no node's context: %d\n", xmlParseInNodeContext(NULL, "<a/>", 4, 0, &list));

  /* Namespaces in scope, and reconciling a subtree moved under a new parent. */
  xmlNsPtr *nss = xmlGetNsList(doc, in);
  printf("namespaces in scope:");
  for (int i = 0; nss && nss[i]; i++) printf(" %s=%s", nss[i]->prefix ? (const char *)nss[i]->prefix : "-", (const char *)nss[i]->href);
  printf("\n");
  /* Only the array was allocated for this call; the declarations in it belong to the tree. */
  xmlFree(nss);
  printf("namespaces of a plain doc node: %s\n", xmlGetNsList(doc, (xmlNodePtr)doc) ? "list" : "NULL");
  xmlDocPtr other = xmlReadMemory("<o xmlns:z=\"urn:z\"><z:m z:a=\"1\"/></o>", 37, "o.xml", NULL, 0);
  xmlNodePtr moved = xmlDocGetRootElement(other)->children;
  xmlUnlinkNode(moved);
  xmlAddChild(root, moved);
  /* moved and its attribute still point at the declaration on o, so reconciling must come before
     other is freed, or both would hold dangling pointers. */
  printf("reconciliate: %d\n", xmlReconciliateNs(doc, moved));
  dump("reconciled", doc, moved);
  xmlFreeDoc(other);

  /* Attribute text as node lists; lists as raw text. */
  xmlNodePtr nl = xmlStringGetNodeList(doc, S("a&amp;b&#65;&ent;c"));
  show_list("string node list", 0, nl);
  for (int in_line = 0; in_line < 2; in_line++) {
    /* With in_line 0 special characters are escaped again and the reference stays; with 1 the text
       comes out plain. */
    xmlChar *raw = xmlNodeListGetRawString(doc, nl, in_line);
    printf("raw string, in line %d: %s\n", in_line, (const char *)raw);
    xmlFree(raw);
  }
  xmlFreeNodeList(nl);
  /* Nine bytes end after the d, so the text is "abc&d". */
  nl = xmlStringLenGetNodeList(doc, S("abc&amp;def"), 9);
  show_list("string len node list", 0, nl);
  xmlFreeNodeList(nl);
  xmlFreeDoc(doc);

  /* An external parsed entity: the text declaration, then content. */
  const char *ent = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><e>two</e><f/>";
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(ent, (int)strlen(ent));
  rc = xmlParseExtParsedEnt(ctxt);
  show_list("external entity", rc, ctxt->myDoc ? ctxt->myDoc->children : NULL);
  printf("consumed: %ld of %d\n", xmlByteConsumed(ctxt), (int)strlen(ent));
  /* Freeing the context does not free its document, so that goes first, while myDoc can still be
     read. */
  xmlFreeDoc(ctxt->myDoc);
  xmlFreeParserCtxt(ctxt);

  /* Readers over input buffers. */
  const char *feed = "<list><item>1</item><item>2</item></list>";
  xmlParserInputBufferPtr input = xmlParserInputBufferCreateMem(feed, (int)strlen(feed), XML_CHAR_ENCODING_NONE);
  xmlTextReaderPtr reader = xmlNewTextReader(input, "feed.xml");
  printf("reader over a buffer:");
  printf(" schema=%d none=%d relaxng=%d pattern=%d bad pattern=%d", xmlTextReaderSchemaValidate(reader, "s.xsd"),
         xmlTextReaderSchemaValidate(reader, NULL), xmlTextReaderRelaxNGValidate(reader, "s.rng"),
         xmlTextReaderPreservePattern(reader, S("//item"), NULL),
         xmlTextReaderPreservePattern(reader, S("//item["), NULL));
  while (xmlTextReaderRead(reader) == 1) printf(" %s", (const char *)xmlTextReaderConstName(reader));
  printf(" consumed=%ld\n", xmlTextReaderByteConsumed(reader));
  /* The reader does not own the buffer it was given, so the buffer is freed separately and after
     it. */
  xmlFreeTextReader(reader);
  xmlFreeParserInputBuffer(input);

  char pieces[] = "<a>pushed</a>";
  input = xmlAllocParserInputBuffer(XML_CHAR_ENCODING_UTF8);
  printf("push: %d %d\n", xmlParserInputBufferPush(input, 3, pieces), xmlParserInputBufferPush(input, 10, pieces + 3));
  reader = xmlNewTextReader(input, NULL);
  printf("reader over pushed bytes:");
  while (xmlTextReaderRead(reader) == 1) printf(" %d", xmlTextReaderNodeType(reader));
  printf("\n");
  xmlFreeTextReader(reader);
  xmlFreeParserInputBuffer(input);

  /* Small helpers. */
  printf("xhtml: strict=%d public=%d other=%d\n",
         xmlIsXHTML(S("http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd"), NULL),
         xmlIsXHTML(NULL, S("-//W3C//DTD XHTML 1.0 Transitional//EN")), xmlIsXHTML(S("other.dtd"), NULL));
  /* The numbers are xmlFeature values; a non-zero answer means the library offers the feature. */
  printf("features: thread=%d tree=%d output=%d push=%d reader=%d xpath=%d http=%d html=%d\n", xmlHasFeature(1),
         xmlHasFeature(2), xmlHasFeature(3), xmlHasFeature(4), xmlHasFeature(5), xmlHasFeature(16), xmlHasFeature(10),
         xmlHasFeature(12));
  return 0;
}
