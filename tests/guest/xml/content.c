/* Node content, names, properties, copies and the xmlStr functions; and a tree 200,000 levels
 * deep that builds, gives its content, copies, dumps and frees. One line per case. */
#include <libxml/tree.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Builds small trees by hand, runs libxml2 calls on them and prints what comes back, with pointer
   comparisons shown as 0 or 1. Later cases in main reuse nodes that earlier ones made or changed,
   such as attr, empty_text and list, so their order matters. The exit status is 0 whatever the
   calls return, so a wrong result shows only in the printed lines. The deep tree runs last, on a
   document of its own. */
#define S(x) ((const xmlChar *)(x))

/* Passing NULL to %s is undefined, so a missing string is turned into visible text, distinct from
   an empty one. */
static const char *str(const xmlChar *s) { return s ? (const char *)s : "(null)"; }

/* xmlNodeGetContent printed and freed through xmlFree. */
static void content(const char *label, xmlNodePtr n) {
  xmlChar *c = xmlNodeGetContent(n);
  printf("%s: %s\n", label, c ? (const char *)c : "(null)");
  if (c) xmlFree(c);
}

/* Only the type changes: text, CDATA and comment nodes keep their characters in the same content
   field. The name stays the one xmlNewText set. */
static xmlNodePtr character_node(int type, const char *text) {
  xmlNodePtr n = xmlNewText(S(text));
  n->type = type;
  return n;
}

static void dump(const char *label, xmlNodePtr n) {
  /* Level 0 and format 0 add no indentation. The buffer owns the text that xmlBufferContent
     returns, so it is printed before the buffer is freed. */
  xmlBufferPtr b = xmlBufferCreate();
  xmlNodeDump(b, NULL, n, 0, 0);
  printf("%s: %s\n", label, str(xmlBufferContent(b)));
  xmlBufferFree(b);
}

/* Counts direct children only, by following the sibling links. */
static int count_children(xmlNodePtr n) {
  int k = 0;
  for (xmlNodePtr c = n->children; c; c = c->next) k++;
  return k;
}

/* A library routine that recursed once per level would need 200,000 nested calls here, so this
   tries content, copy, dump and free against the stack limit. */
static void deep_tree(void) {
  enum { kDepth = 200000 };
  xmlDocPtr doc = xmlNewDoc(NULL);
  xmlNodePtr root = xmlNewNode(NULL, S("d"));
  xmlDocSetRootElement(doc, root);
  xmlNodePtr cur = root;
  /* xmlAddChild returns the added node, so cur moves one level down each time without a walk from
     the root. Starting at 1 counts the root, which makes 200,000 elements. */
  for (int i = 1; i < kDepth; i++) cur = xmlAddChild(cur, xmlNewNode(NULL, S("d")));
  xmlAddChild(cur, xmlNewText(S("bottom")));
  content("deep content", root);
  xmlNodePtr copy = xmlCopyNode(root, 1);
  int depth = 0;
  /* Follows first children and stops at the "bottom" text node, which is therefore not counted; a
     full copy gives 200000. */
  for (xmlNodePtr n = copy; n && n->type == XML_ELEMENT_NODE; n = n->children) depth++;
  printf("deep copy: %d levels, bottom doc kept %d\n", depth, copy->doc == doc);
  xmlChar *text = NULL;
  int size = 0;
  xmlDocDumpMemory(doc, &text, &size);
  /* The last 12 bytes are the tail of the closing tags and the dump's own line end, which is why
     the format has none. */
  printf("deep dump: %d bytes, tail %s", size, (const char *)text + size - 12);
  xmlFree(text);
  /* The copy was never linked into doc, so it needs its own free; xmlFreeDoc releases the original
     tree through its root. */
  xmlFreeNode(copy);
  xmlFreeDoc(doc);
  printf("deep tree freed\n");
}

int main(void) {
  /* xmlNodeGetContent */
  xmlNodePtr a = xmlNewNode(NULL, S("a"));
  xmlAddChild(a, xmlNewText(S("x")));
  xmlNodePtr b = xmlNewNode(NULL, S("b"));
  xmlAddChild(b, xmlNewText(S("y")));
  xmlAddChild(a, b);
  xmlAddChild(a, character_node(XML_COMMENT_NODE, "c"));
  xmlAddChild(a, xmlNewText(S("z")));
  xmlAddChild(a, character_node(XML_CDATA_SECTION_NODE, "!"));
  /* Text and CDATA are joined in document order, going down into b, and the comment is left out:
     "xyz!". */
  content("mixed element", a);
  xmlNodePtr empty_text = xmlNewText(NULL);
  content("text without content", empty_text);
  xmlNodePtr empty = xmlNewNode(NULL, S("empty"));
  content("empty element", empty);
  /* The third child, after the text "x" and the element b. */
  content("comment", a->children->next->next);
  xmlAttrPtr attr = xmlNewProp(a, S("k"), S("value"));
  /* The cast works because xmlAttr and xmlNode begin with the same fields, type among them. */
  content("attribute", (xmlNodePtr)attr);
  xmlDocPtr doc = xmlNewDoc(NULL);
  xmlDocSetRootElement(doc, a);
  content("document", (xmlNodePtr)doc);
  content("NULL", NULL);

  /* xmlNodeSetContent */
  xmlNodePtr three = xmlNewNode(NULL, S("e"));
  xmlAddChild(three, xmlNewNode(NULL, S("c1")));
  xmlAddChild(three, xmlNewText(S("t")));
  xmlAddChild(three, xmlNewNode(NULL, S("c2")));
  /* For an element the string is parsed for references, so the three children give way to one text
     node holding "&"; the dump then writes it escaped again as "&amp;". */
  xmlNodeSetContent(three, S("&amp;"));
  printf("set content on element: %d child, type %d content %s parent %d\n", count_children(three),
         three->children->type, str(three->children->content), three->children->parent == three);
  dump("dumped again", three);
  xmlNodeSetContent(three, NULL);
  printf("set NULL content on element: children %p last %p\n", (void *)three->children, (void *)three->last);
  xmlNodeSetContent(empty_text, S("now"));
  printf("set content on text: %s\n", str(empty_text->content));
  xmlNodeSetContent(empty_text, NULL);
  printf("set NULL content on text: %p\n", (void *)empty_text->content);
  xmlNodeSetContent((xmlNodePtr)attr, S("new"));
  content("set content on attribute", (xmlNodePtr)attr);
  /* Prints nothing: the case passes if the call returns. */
  xmlNodeSetContent(NULL, S("x"));

  /* xmlNodeListGetString */
  xmlNodePtr list = xmlNewText(S("a<b"));
  /* Made by hand with a literal as its name, so it is released with free; xmlFreeNode would try to
     release the name too. */
  xmlNodePtr ent = calloc(1, sizeof(xmlNode));
  ent->type = XML_ENTITY_REF_NODE;
  ent->name = S("e");
  list->next = ent;
  xmlNodePtr cdata = character_node(XML_CDATA_SECTION_NODE, "<c>");
  ent->next = cdata;
  cdata->next = character_node(XML_COMMENT_NODE, "skipped");
  /* With 0 the text is escaped and the reference written out, so "a<b" gives "a&lt;b" and the
     entity "&e;". With 1 the text is taken as it is. The comment adds nothing either way. */
  for (int in_line = 0; in_line < 2; in_line++) {
    xmlChar *s = xmlNodeListGetString(NULL, list, in_line);
    printf("list string inLine %d: %s\n", in_line, str(s));
    xmlFree(s);
  }
  printf("list string of NULL: %p\n", (void *)xmlNodeListGetString(NULL, NULL, 0));
  free(cdata->next);
  free(ent);

  /* xmlNodeSetName */
  const xmlChar *text_name = list->name;
  xmlNodeSetName(list, S("renamed"));
  printf("set name on text: %s same address %d\n", str(list->name), list->name == text_name);
  xmlNodePtr named = xmlNewNode(NULL, S("old"));
  /* Kept for its address alone: the rename may free this block, so it must not be read afterwards. */
  const xmlChar *old_name = named->name;
  xmlNodeSetName(named, S("new"));
  printf("set name on element: %s (old block reused %d)\n", str(named->name), named->name == old_name);
  xmlFreeNode(named);

  /* xmlHasProp, xmlHasNsProp */
  xmlNodePtr p = xmlNewNode(NULL, S("p"));
  xmlNsPtr ns = xmlNewNs(p, S("urn:n"), S("n"));
  xmlAttrPtr plain = xmlNewProp(p, S("k"), S("1"));
  xmlAttrPtr nsk = xmlNewNsProp(p, ns, S("k"), S("2"));
  xmlAttrPtr only_ns = xmlNewNsProp(p, ns, S("m"), S("3"));
  /* xmlHasProp ignores namespaces and returns the first "k" added, which is plain. A text node has
     no properties, so list gives NULL. */
  printf("xmlHasProp k: first %d; missing %p; on text %p\n", xmlHasProp(p, S("k")) == plain,
         (void *)xmlHasProp(p, S("zz")), (void *)xmlHasProp(list, S("k")));
  /* A NULL namespace matches only attributes without one: it finds plain for "k" but nothing for
     "m", which exists only in urn:n. */
  printf("xmlHasNsProp k urn:n: %d; k NULL: %d; m NULL: %p; m other: %p\n", xmlHasNsProp(p, S("k"), S("urn:n")) == nsk,
         xmlHasNsProp(p, S("k"), NULL) == plain, (void *)xmlHasNsProp(p, S("m"), NULL),
         (void *)xmlHasNsProp(p, S("m"), S("urn:o")));
  printf("xmlHasProp m without namespace test: %d\n", xmlHasProp(p, S("m")) == only_ns);

  /* xmlCopyNode */
  xmlNodePtr src = xmlNewNode(NULL, S("src"));
  xmlNsPtr sns = xmlNewNs(src, S("urn:s"), S("s"));
  xmlSetNs(src, sns);
  xmlNodePtr kid = xmlNewNode(NULL, S("kid"));
  xmlAddChild(src, kid);
  xmlNodePtr outer = xmlNewNode(NULL, S("outer"));
  xmlNsPtr ons = xmlNewNs(outer, S("urn:o"), S("o"));
  /* Prefix o is declared on outer, above src, yet used by an attribute and a descendant of src. A
     copy of src alone therefore has to bring in that declaration. */
  xmlAddChild(outer, src);
  xmlNewNsProp(src, ons, S("at"), S("v"));
  xmlAddChild(kid, xmlNewText(S("txt")));
  xmlNodePtr deeper = xmlNewNode(ons, S("deeper"));
  xmlAddChild(kid, deeper);
  xmlNodePtr c0 = xmlCopyNode(src, 0);
  printf("copy 0: %s children %p properties %p nsDef %s ns is own %d parent %p\n", str(c0->name), (void *)c0->children,
         (void *)c0->properties, str(c0->nsDef->href), c0->ns == c0->nsDef, (void *)c0->parent);
  /* Mode 2 takes properties and namespaces but no children. Its list reads s, then o, the latter
     added for the attribute "at". */
  xmlNodePtr c2 = xmlCopyNode(src, 2);
  printf("copy 2: children %p nsDef %s then %s attr %s=%s attr ns %s\n", (void *)c2->children, str(c2->nsDef->prefix),
         str(c2->nsDef->next ? c2->nsDef->next->prefix : NULL), str(c2->properties->name),
         str(c2->properties->children->content), str(c2->properties->ns->href));
  xmlNodePtr c1 = xmlCopyNode(src, 1);
  xmlNodePtr ckid = c1->children;
  xmlNodePtr cdeep = ckid->children->next;
  /* The namespace of the copied "deeper" must be the very declaration added on the copy's top, not
     the one on outer, which the copy does not depend on. */
  printf("copy 1: kid %s text %s deeper ns %s declared on top %d parent links %d %d\n", str(ckid->name),
         str(ckid->children->content), str(cdeep->ns->prefix), cdeep->ns == c1->nsDef->next, ckid->parent == c1,
         cdeep->parent == ckid);
  /* The text name is the shared constant, so its address matches; the element name is a separate
     string. */
  printf("copy 1: text name interned %d copy names fresh %d\n", ckid->children->name == kid->children->name,
         ckid->name != kid->name);
  /* Copied without an element to hold a declaration, the attribute loses its namespace and has no
     parent. */
  xmlAttrPtr lone = (xmlAttrPtr)xmlCopyNode((xmlNodePtr)src->properties, 1);
  printf("attribute copy: %s=%s ns %p parent %p\n", str(lone->name), str(lone->children->content), (void *)lone->ns,
         (void *)lone->parent);
  xmlAttrPtr empty_attr = xmlNewProp(NULL, S("e"), NULL);
  xmlAttrPtr ecopy = (xmlAttrPtr)xmlCopyNode((xmlNodePtr)empty_attr, 1);
  printf("empty attribute copy: one text child %d content '%s'\n", ecopy->children == ecopy->last,
         str(ecopy->children->content));
  /* empty_text had its content set to NULL above, and the copy has to keep that NULL. */
  xmlNodePtr tcopy = xmlCopyNode(empty_text, 1);
  printf("text copy without content: type %d content %p; NULL: %p\n", tcopy->type, (void *)tcopy->content,
         (void *)xmlCopyNode(NULL, 1));
  xmlFreeNode(c0);
  xmlFreeNode(c1);
  xmlFreeNode(c2);
  xmlFreeNode((xmlNodePtr)lone);
  xmlFreeNode((xmlNodePtr)ecopy);
  xmlFreeNode(tcopy);

  /* xmlStr functions */
  static const char kDup[] = "dup";
  xmlChar *dup = xmlStrdup(S(kDup));
  printf("xmlStrdup: %s fresh %d; NULL %p\n", str(dup), (const char *)dup != kDup, (void *)xmlStrdup(NULL));
  xmlFree(dup);
  /* Counts bytes, not characters: "h" plus a two-byte sequence is 3, and NULL is 0. */
  printf("xmlStrlen: %d %d\n", xmlStrlen(S("h\xc3\xa9")), xmlStrlen(NULL));
  /* Two NULLs count as equal, a NULL and a string do not: 1 0 1 0. */
  printf("xmlStrEqual: %d %d %d %d\n", xmlStrEqual(S("a"), S("a")), xmlStrEqual(S("a"), S("b")),
         xmlStrEqual(NULL, NULL), xmlStrEqual(S("a"), NULL));
  /* xmlChar is unsigned, so 0xff (255) sorts above "a" (97); a signed comparison would turn the
     sign round. */
  printf("xmlStrcmp: ab/abc %d b/a %d NULL/NULL %d NULL/a %d a/NULL %d \\xff/a %d\n", xmlStrcmp(S("ab"), S("abc")),
         xmlStrcmp(S("b"), S("a")), xmlStrcmp(NULL, NULL), xmlStrcmp(NULL, S("a")), xmlStrcmp(S("a"), NULL),
         xmlStrcmp(S("\xff"), S("a")));
  /* Two characters of two bytes each, so offsets in bytes and in characters would pick different
     pieces. */
  const xmlChar *two = S("\xc3\xa9\xc3\xbc");
  xmlChar *s1 = xmlStrsub(two, 1, 5), *s2 = xmlStrsub(two, 2, 1), *s0 = xmlStrsub(two, 0, 1);
  printf("xmlStrsub: (1,5) %s (0,1) %s (2,1) '%s' (3,1) %p (-1,1) %p\n", str(s1), str(s0), str(s2),
         (void *)xmlStrsub(two, 3, 1), (void *)xmlStrsub(two, -1, 1));
  xmlFree(s0);
  xmlFree(s1);
  xmlFree(s2);

  deep_tree();
  return 0;
}
