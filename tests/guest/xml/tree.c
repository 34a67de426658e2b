/* The guest XML tree: makers, linking, text merges, roots, namespaces and freeing, read back
 * through the records' own fields. One line per case. */
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* xmlChar is unsigned char, so plain string literals need this cast. It changes only the pointer
   type: nothing is copied or converted. */
#define S(x) ((const xmlChar *)(x))

/* Passing NULL to printf for %s is undefined, so absent strings get a fixed text here. */
static const char *str(const xmlChar *s) { return s ? (const char *)s : "(null)"; }

/* Because xmlChar is unsigned, byte 0xff prints as ff and is not sign-extended. The label and s
   must both be non-NULL. */
static void hex(const char *label, const xmlChar *s) {
  printf("%s", label);
  for (; *s; s++) printf(" %02x", *s);
  printf("\n");
}

/* Follows the next links and does not compare names, so two attributes called k count as two. */
static int count_attrs(xmlNodePtr n) {
  int k = 0;
  for (xmlAttrPtr a = n->properties; a; a = a->next) k++;
  return k;
}

/* Counts direct children only. It also takes a document cast to xmlNodePtr, which works because
   xmlDoc and xmlNode begin with the same tree fields. */
static int count_children(xmlNodePtr n) {
  int k = 0;
  for (xmlNodePtr c = n->children; c; c = c->next) k++;
  return k;
}

/* The cases share trees and depend on their order: ta, made for the text merges, is used again by
   the attribute and root cases, and doc lives until the freeing case near the end. */
int main(void) {
  xmlInitParser();
  xmlDocPtr doc = xmlNewDoc(NULL);
  printf("doc: type %d version %s standalone %d charset %d self %d children %p encoding %p oldNs %p\n", doc->type,
         str(doc->version), doc->standalone, doc->charset, doc->doc == doc, (void *)doc->children,
         (void *)doc->encoding, (void *)doc->oldNs);
  xmlDocPtr doc2 = xmlNewDoc(S("1.1"));
  printf("doc version given: %s\n", str(doc2->version));
  xmlFreeDoc(doc2);

  /* The literal is split because a hex escape takes every hex digit that follows, so the b would
     become part of \xff. The bytes are 61 ff 62 c3: ff never occurs in UTF-8, and c3 begins a
     sequence that has no second byte. */
  xmlNodePtr bad = xmlNewNode(NULL, S("a\xff" "b\xc3"));
  hex("invalid utf-8 name:", bad->name);
  printf("new node: type %d doc %p parent %p content %p\n", bad->type, (void *)bad->doc, (void *)bad->parent,
         (void *)bad->content);
  printf("xmlNewNode NULL name: %p\n", (void *)xmlNewNode(NULL, NULL));
  xmlFreeNode(bad);

  /* Properties */
  xmlNodePtr e = xmlNewNode(NULL, S("e"));
  xmlAttrPtr bare = xmlNewProp(e, S("k"), NULL);
  printf("prop without value: type %d children %p parent is e %d\n", bare->type, (void *)bare->children,
         bare->parent == e);
  /* The value is held in a text node below the attribute, so the child's parent is the attribute
     record and not e. */
  xmlAttrPtr valued = xmlNewProp(e, S("v"), S("1"));
  printf("prop with value: child %s type %d content %s parent is attr %d last is child %d\n",
         str(valued->children->name), valued->children->type, str(valued->children->content),
         valued->children->parent == (xmlNodePtr)valued, valued->last == valued->children);
  /* xmlNewProp appends without looking for an existing name. The list becomes k, v, k, and the
     third entry's prev must lead back to v. Compare the xmlAddChild case further down, which
     replaces. */
  xmlNewProp(e, S("k"), S("2"));
  printf("same name twice: %d attributes, prev links %d\n", count_attrs(e),
         e->properties->next->next->prev == e->properties->next);
  xmlNodePtr t = xmlNewText(S("t"));
  printf("prop on text node: %p; NULL name: %p\n", (void *)xmlNewProp(t, S("k"), S("v")),
         (void *)xmlNewProp(e, NULL, S("v")));
  xmlFreeNode(t);

  /* Namespaces */
  printf("xmlNewNs xml: %p\n", (void *)xmlNewNs(e, S("urn:x"), S("xml")));
  /* Given a node, xmlNewNs links the declaration into that node's nsDef. p1 and d1 therefore go
     away with xmlFreeNode(e) and must not be freed on their own. */
  xmlNsPtr p1 = xmlNewNs(e, S("urn:p"), S("p"));
  printf("xmlNewNs p: type %d href %s prefix %s on nsDef %d\n", p1->type, str(p1->href), str(p1->prefix),
         e->nsDef == p1);
  /* One element cannot declare a prefix twice, even for a different URI, so this yields NULL. */
  printf("repeated prefix: %p\n", (void *)xmlNewNs(e, S("urn:q"), S("p")));
  /* A NULL prefix is the default namespace. It counts as a prefix of its own, so it fits beside p,
     but a second default is refused. */
  xmlNsPtr d1 = xmlNewNs(e, S("urn:d"), NULL);
  printf("first default: prefix %p linked %d; second default: %p\n", (void *)d1->prefix, p1->next == d1,
         (void *)xmlNewNs(e, S("urn:d2"), NULL));
  printf("xmlNewNs on text node: %p\n", (void *)xmlNewNs((xmlNodePtr)valued->children, S("urn:z"), S("z")));
  /* With no node to own it, the record belongs to the caller and needs its own xmlFreeNs. */
  xmlNsPtr loose = xmlNewNs(NULL, S("urn:l"), S("l"));
  printf("unlinked ns: next %p\n", (void *)loose->next);
  xmlFreeNs(loose);
  xmlFreeNode(e);

  /* Text merges */
  xmlNodePtr m = xmlNewNode(NULL, S("m"));
  xmlNodePtr ta = xmlNewText(S("a"));
  xmlNodePtr tb = xmlNewText(S("b"));
  xmlAddChild(m, ta);
  /* Adjacent text is merged: "b" is appended to ta and tb is freed, so only the returned pointer
     may be used afterwards. */
  xmlNodePtr got = xmlAddChild(m, tb);
  printf("merge into last child: survivor is first %d content %s children %d\n", got == ta, str(ta->content),
         count_children(m));
  xmlNodePtr tc = xmlNewText(S("c"));
  /* With a text node as parent, the new text joins the parent's content, giving "abc", and tc is
     freed. */
  got = xmlAddChild(ta, tc);
  printf("merge into text parent: survivor is parent %d content %s\n", got == ta, str(ta->content));
  xmlNodePtr tp = xmlNewText(S("pre-"));
  /* Here the new text comes first, so it is put in front of ta's content: "pre-" and "abc" give
     "pre-abc". tp is gone afterwards. */
  got = xmlAddPrevSibling(ta, tp);
  printf("prev sibling text before text: survivor is second %d content %s children %d\n", got == ta,
         str(ta->content), count_children(m));
  xmlNodePtr sub = xmlNewNode(NULL, S("sub"));
  xmlAddChild(m, sub);
  /* sub is an element, but the node before it is text, so "+" is appended to ta. m keeps two
     children, ta and sub. */
  got = xmlAddPrevSibling(sub, xmlNewText(S("+")));
  printf("prev sibling text after text: survivor is previous %d content %s children %d\n", got == ta,
         str(ta->content), count_children(m));
  xmlNodePtr el = xmlNewNode(NULL, S("el"));
  /* An element cannot merge with text, so it is really linked in, and m->children has to move to
     it. */
  got = xmlAddPrevSibling(ta, el);
  printf("prev sibling element: result %d first child %d parent %d next %d\n", got == el, m->children == el,
         el->parent == m, el->next == ta);
  printf("self and NULL: %p %p %p\n", (void *)xmlAddChild(m, m), (void *)xmlAddChild(NULL, el),
         (void *)xmlAddPrevSibling(el, NULL));

  /* Character-node parents refuse a non-text child after unlinking it */
  const int kinds[3] = {XML_CDATA_SECTION_NODE, XML_PI_NODE, XML_COMMENT_NODE};
  for (int i = 0; i < 3; i++) {
    xmlNodePtr holder = xmlNewNode(NULL, S("h"));
    xmlNodePtr child = xmlNewNode(NULL, S("c"));
    /* The child starts under holder so that the printed links show whether it was taken out of its
       old place. */
    xmlAddChild(holder, child);
    /* The CDATA and comment parents are text nodes whose type is overwritten on the next line; for
       the PI that assignment changes nothing. */
    xmlNodePtr parent = kinds[i] == XML_PI_NODE ? xmlNewPI(S("pi"), S("x")) : xmlNewText(S("x"));
    parent->type = kinds[i];
    got = xmlAddChild(parent, child);
    printf("type %d parent: result %p child parent %p holder children %p parent children %p\n", kinds[i],
           (void *)got, (void *)child->parent, (void *)holder->children, (void *)parent->children);
    /* The refused child belongs to neither tree, so all three nodes are freed separately. */
    xmlFreeNode(child);
    xmlFreeNode(parent);
    xmlFreeNode(holder);
  }

  /* Attribute replacement by name and the same ns address */
  xmlNodePtr r = xmlNewNode(NULL, S("r"));
  xmlAttrPtr old = xmlNewProp(r, S("k"), S("1"));
  xmlAttrPtr other = xmlNewProp(r, S("j"), S("0"));
  xmlAttrPtr repl = xmlNewProp(NULL, S("k"), S("2"));
  /* An attribute passed to xmlAddChild goes into properties, not children. The earlier k is
     removed and freed and repl is appended, so the order is j, k and the count stays 2. old must
     not be dereferenced from here on. */
  got = xmlAddChild(r, (xmlNodePtr)repl);
  void *reuse = malloc(48);
  printf("attribute replaced: result %d first %d then %d count %d old record reused %d\n", got == (xmlNodePtr)repl,
         r->properties == other, other->next == repl, count_attrs(r), reuse == (void *)old);
  free(reuse);
  xmlNsPtr rns = xmlNewNs(r, S("urn:r"), S("r"));
  /* This k has a namespace and the existing one has none, so they do not match and both stay:
     three attributes. */
  xmlAttrPtr nsk = xmlNewNsProp(NULL, rns, S("k"), S("3"));
  xmlAddChild(r, (xmlNodePtr)nsk);
  printf("same name, other ns: count %d\n", count_attrs(r));
  printf("attribute on text parent: %p\n", (void *)xmlAddChild(ta, (xmlNodePtr)xmlNewProp(NULL, S("z"), NULL)));
  xmlFreeNode(r);

  /* Roots */
  xmlNodePtr r1 = xmlNewNode(NULL, S("r1"));
  printf("root of empty doc: %p; set on first: %p\n", (void *)xmlDocGetRootElement(doc),
         (void *)xmlDocSetRootElement(doc, r1));
  xmlNodePtr r2 = xmlNewNode(NULL, S("r2"));
  /* The replaced root is returned unlinked and the document no longer reaches it, so the caller
     has to free r1. */
  got = xmlDocSetRootElement(doc, r2);
  printf("replace root: old %d old parent %p old doc kept %d root %s parent doc %d doc of root %d\n", got == r1,
         (void *)r1->parent, r1->doc == doc, str(xmlDocGetRootElement(doc)->name), r2->parent == (xmlNodePtr)doc,
         r2->doc == doc);
  xmlFreeNode(r1);
  got = xmlDocSetRootElement(doc, r2);
  printf("set same root again: %p last %d children %d\n", (void *)got, doc->last == r2,
         count_children((xmlNodePtr)doc));
  printf("set text as root: %p\n", (void *)xmlDocSetRootElement(doc, ta));

  /* Namespace lookup */
  xmlNsPtr x1 = xmlSearchNs(doc, r2, S("xml"));
  /* No element declares the xml prefix. The document keeps one record for it in oldNs, so both
     lookups should give the same address, and the document frees it. */
  xmlNsPtr x2 = xmlSearchNs(doc, r2, S("xml"));
  printf("xml with doc: same %d oldNs %d href %s prefix %s\n", x1 == x2, doc->oldNs == x1, str(x1->href),
         str(x1->prefix));
  xmlNsPtr y1 = xmlSearchNs(NULL, r2, S("xml"));
  xmlNsPtr y2 = xmlSearchNs(NULL, r2, S("xml"));
  printf("xml without doc: distinct %d href %s\n", y1 != y2, str(y1->href));
  xmlFreeNs(y1);
  xmlFreeNs(y2);
  /* A default declaration without an href names no namespace, so a lookup for the NULL prefix must
     pass over it. */
  xmlNewNs(r2, NULL, NULL);
  printf("default declaration without href: %p\n", (void *)xmlSearchNs(doc, r2, NULL));
  xmlNodePtr inner = xmlNewNode(NULL, S("inner"));
  xmlAddChild(r2, inner);
  xmlNsPtr pa = xmlNewNs(r2, S("urn:a"), S("p"));
  xmlNsPtr qa = xmlNewNs(r2, S("urn:a"), S("q"));
  /* This p hides the outer p for everything below inner, while q stays visible. The lookups that
     follow rely on this difference. */
  xmlNewNs(inner, S("urn:b"), S("p"));
  xmlNodePtr leaf = xmlNewText(S("leaf"));
  xmlAddChild(inner, leaf);
  printf("search p from a text leaf: %s\n", str(xmlSearchNs(doc, leaf, S("p"))->href));
  printf("search q through the attribute: %d\n",
         xmlSearchNs(doc, (xmlNodePtr)xmlNewProp(inner, S("at"), S("v")), S("q")) == qa);
  printf("search missing: %p; NULL node: %p\n", (void *)xmlSearchNs(doc, inner, S("zz")),
         (void *)xmlSearchNs(doc, NULL, S("p")));
  /* The outer p is also bound to urn:a, but seen from inner the prefix p means urn:b. Returning it
     would name the wrong namespace, so q is the answer. */
  xmlNsPtr byhref = xmlSearchNsByHref(doc, inner, S("urn:a"));
  printf("by href past a shadowed prefix: %s (p skipped %d)\n", str(byhref->prefix), byhref != pa);
  printf("by href from outer: %s\n", str(xmlSearchNsByHref(doc, r2, S("urn:a"))->prefix));
  printf("by href xml: %d; missing: %p\n",
         xmlSearchNsByHref(doc, inner, S("http://www.w3.org/XML/1998/namespace")) == doc->oldNs,
         (void *)xmlSearchNsByHref(doc, inner, S("urn:none")));
  /* Only elements and attributes take a namespace, so the text leaf keeps a NULL ns. */
  xmlSetNs(inner, qa);
  xmlSetNs(leaf, qa);
  printf("xmlSetNs: element %d text %p\n", inner->ns == qa, (void *)leaf->ns);

  /* Unlink and tree doc */
  xmlNodePtr kept = xmlNewNode(NULL, S("kept"));
  xmlAddChild(inner, kept);
  xmlNodePtr kept_text = xmlNewText(S("safe"));
  xmlAddChild(kept, kept_text);
  /* Only the links of kept itself are cut; kept_text stays below it. */
  xmlUnlinkNode(kept);
  printf("unlinked: parent %p prev %p inner last is leaf %d\n", (void *)kept->parent, (void *)kept->prev,
         inner->last == leaf);
  xmlDocPtr other_doc = xmlNewDoc(NULL);
  /* Unlinking leaves the doc pointers as they were. Without this call, kept and its text would
     still point at doc after it is freed, and xmlFreeNode consults the node's document. */
  xmlSetTreeDoc(kept, other_doc);
  printf("xmlSetTreeDoc: node %d child %d\n", kept->doc == other_doc, kept_text->doc == other_doc);

  /* Freeing a document leaves nodes unlinked before alone */
  xmlFreeDoc(doc);
  /* Fills newly allocated blocks with 0x55, the letter U, so that strings wrongly released with
     the document would probably show up as damaged in the next line. */
  for (int i = 0; i < 32; i++) memset(malloc(60), 0x55, 60);
  printf("after xmlFreeDoc: kept %s child %s\n", str(kept->name), str(kept_text->content));
  /* kept was never linked into other_doc, so it needs its own free, and that comes first while its
     doc pointer is still valid. */
  xmlFreeNode(kept);
  xmlFreeDoc(other_doc);
  xmlFreeNsList(NULL);
  xmlNodePtr lst = xmlNewNode(NULL, S("lst"));
  xmlNewNs(lst, S("urn:1"), S("a"));
  xmlNewNs(lst, S("urn:2"), S("b"));
  xmlNsPtr list = lst->nsDef;
  /* Detaching the list leaves it with one owner; otherwise xmlFreeNode(lst) would free both
     declarations a second time. */
  lst->nsDef = NULL;
  xmlFreeNsList(list);
  xmlFreeNode(lst);
  printf("last error: %p\n", (void *)xmlGetLastError());
  xmlResetLastError();
  /* xmlFree is a replaceable function pointer, so this compares its current target with the C
     library's free. */
  printf("xmlFree is free: %d\n", (void *)xmlFree == (void *)free);
  return 0;
}
