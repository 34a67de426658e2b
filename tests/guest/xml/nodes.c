/* The tree's makers, properties, sibling edits, element walks, content, node paths, inherited
 * language and space, copies, buffers and saving, from guest code: one line per case. */
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Runs groups of library calls over one document and prints what they return or leave in the tree.
   main hands the same doc and root from group to group, so order counts: properties leaves root
   without attributes but with the x declaration, makers adds the children that walks, paths,
   inherited, copies and saving rely on, and paths takes its own additions out again. siblings
   works on an unlinked element and buffers on no tree at all. Strings from the getters pass
   through owned, which frees them. */
#define X(s) ((const xmlChar *)(s))

static const char *str(const xmlChar *s) { return s ? (const char *)s : "NULL"; }

/* The node written out on its own, unformatted. */
static void dump(const char *label, xmlNodePtr node) {
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, node ? node->doc : NULL, node, 0, 0);
    printf("%s: %s\n", label, (const char *)xmlBufferContent(buf));
    xmlBufferFree(buf);
}

/* Takes over the string: it is freed here, so the caller must not keep it. NULL, the answer for a
   missing value, prints as NULL. */
static void owned(const char *label, xmlChar *s) {
    printf("%s: %s\n", label, str(s));
    if (s) xmlFree(s);
}

static void properties(xmlDocPtr doc, xmlNodePtr root) {
    xmlNsPtr ns = xmlNewNs(root, X("urn:x"), X("x"));
    printf("set id: %s\n", xmlSetProp(root, X("id"), X("1")) ? "attribute" : "NULL");
    xmlSetProp(root, X("id"), X("2"));
    owned("id after second set", xmlGetProp(root, X("id")));
    xmlSetNsProp(root, ns, X("lang"), X("fr"));
    /* The prefix in the name is resolved against the declarations in scope, so this makes kind in
       urn:x, which the namespaced lookup below asks for. */
    xmlSetProp(root, X("x:kind"), X("k"));
    owned("ns lang", xmlGetNsProp(root, X("lang"), X("urn:x")));
    owned("no-ns lang", xmlGetNoNsProp(root, X("lang")));
    owned("any lang", xmlGetProp(root, X("lang")));
    owned("kind in x", xmlGetNsProp(root, X("kind"), X("urn:x")));
    owned("missing", xmlGetProp(root, X("nope")));
    dump("with attributes", root);
    printf("unset id: %d then %d\n", xmlUnsetProp(root, X("id")), xmlUnsetProp(root, X("id")));
    printf("unset lang without ns: %d, in x: %d\n", xmlUnsetProp(root, X("lang")), xmlUnsetNsProp(root, ns, X("lang")));
    /* With kind gone root has no attributes left, which paths needs when it takes root->properties
       as the id it has just set. */
    xmlUnsetNsProp(root, ns, X("kind"));
    dump("attributes unset", root);
    (void)doc;
}

static void makers(xmlDocPtr doc, xmlNodePtr root) {
    /* xmlNewChild decodes references in its content, giving "x & y A"; xmlNewTextChild takes its
       text literally and needs no escaping. */
    xmlNewChild(root, NULL, X("a"), X("x &amp; y &#65;"));
    xmlNewTextChild(root, NULL, X("b"), X("x & y"));
    xmlNewChild(root, NULL, X("empty"), NULL);
    xmlAddChild(root, xmlNewDocComment(doc, X(" note ")));
    /* The length counts the bytes to keep: 5 stops before "and more", and the 4 given for the text
       node below keeps "tail". */
    xmlAddChild(root, xmlNewCDataBlock(doc, X("<raw>and more"), 5));
    xmlAddChild(root, xmlNewDocPI(doc, X("pi"), X("go")));
    xmlAddChild(root, xmlNewDocTextLen(doc, X("tail-ignored"), 4));
    dump("made", root);
    xmlNodePtr raw = xmlNewDocRawNode(doc, NULL, X("raw"), X("1 &lt; 2"));
    owned("raw node content", xmlNodeGetContent(raw));
    xmlFreeNode(raw);
    xmlNodePtr frag = xmlNewDocFragment(doc);
    printf("fragment type %d\n", frag->type);
    xmlNewChild(frag, NULL, X("f1"), NULL);
    xmlNewChild(frag, NULL, X("f2"), NULL);
    xmlNodePtr f1 = frag->children;
    /* The two nodes are detached by hand into a bare chain with no parent. If frag still pointed
       at them, xmlFreeNode(frag) would free nodes that list_root had owned and already freed. */
    frag->children = frag->last = NULL;
    f1->parent = f1->next->parent = NULL;
    xmlNodePtr list_root = xmlNewDocNode(doc, NULL, X("list"), NULL);
    printf("child list last: %s\n", xmlAddChildList(list_root, f1)->name);
    dump("child list", list_root);
    xmlFreeNode(list_root);
    xmlFreeNode(frag);
}

static void walks(xmlNodePtr root) {
    /* Only a, b and empty count here; the comment, CDATA, PI and text children are skipped. That
       makes b both the next after the first and the one before the last. */
    printf("element children %lu\n", xmlChildElementCount(root));
    xmlNodePtr first = xmlFirstElementChild(root), last = xmlLastElementChild(root);
    printf("first %s last %s\n", first->name, last->name);
    printf("after first %s, before last %s\n", xmlNextElementSibling(first)->name, xmlPreviousElementSibling(last)->name);
    printf("before first %s\n", xmlPreviousElementSibling(first) ? "element" : "NULL");
    xmlNodePtr tail = xmlGetLastChild(root);
    printf("last child type %d is text %d blank %d\n", tail->type, xmlNodeIsText(tail), xmlIsBlankNode(tail));
    xmlNodePtr blank = xmlNewText(X(" \n\t"));
    printf("blank text: %d\n", xmlIsBlankNode(blank));
    xmlFreeNode(blank);
}

static void paths(xmlNodePtr root) {
    /* A second b gives its path an index, /root/b[2], while the single a needs none. */
    xmlNodePtr b2 = xmlNewChild(root, NULL, X("b"), X("again"));
    owned("path of a", xmlGetNodePath(xmlFirstElementChild(root)));
    owned("path of second b", xmlGetNodePath(b2));
    owned("path of its text", xmlGetNodePath(b2->children));
    xmlNodePtr c = root->children;
    while (c && c->type != XML_COMMENT_NODE) c = c->next;
    owned("path of comment", xmlGetNodePath(c));
    xmlSetProp(root, X("id"), X("9"));
    owned("path of attribute", xmlGetNodePath((xmlNodePtr)root->properties));
    owned("path of root", xmlGetNodePath(root));
    owned("path of document", xmlGetNodePath((xmlNodePtr)root->doc));
    /* Unlinking must come before freeing, as xmlFreeNode leaves the neighbours' pointers alone.
       Removing b2 and id restores the tree for the later groups. */
    xmlUnlinkNode(b2);
    xmlFreeNode(b2);
    xmlUnsetProp(root, X("id"));
}

static void siblings(xmlDocPtr doc) {
    xmlNodePtr list = xmlNewDocNode(doc, NULL, X("s"), NULL);
    xmlNodePtr one = xmlNewChild(list, NULL, X("one"), NULL);
    xmlNodePtr three = xmlNewChild(list, NULL, X("three"), NULL);
    /* xmlAddNextSibling inserts right after one, while xmlAddSibling goes to the end of the list,
       so the order becomes one, two, three, four. */
    xmlAddNextSibling(one, xmlNewDocNode(doc, NULL, X("two"), NULL));
    xmlAddSibling(one, xmlNewDocNode(doc, NULL, X("four"), NULL));
    dump("siblings", list);
    xmlNodePtr old = xmlReplaceNode(three, xmlNewDocNode(doc, NULL, X("THREE"), NULL));
    printf("replaced %s, its parent %s\n", old->name, old->parent ? "set" : "NULL");
    xmlFreeNode(old);
    dump("replaced", list);
    xmlNodePtr t = xmlNewDocText(doc, X("ab"));
    xmlAddNextSibling(one, t);
    /* Joining appends "cd" to t and frees the new node, so only the returned pointer may be used
       afterwards. */
    xmlNodePtr joined = xmlAddNextSibling(t, xmlNewDocText(doc, X("cd")));
    printf("text after text joins: %s (%s)\n", joined == t ? "same node" : "new node", (const char *)t->content);
    /* Two bytes are taken, making "abcdef". The content is printed by a separate call so that it
       is read after the change. */
    printf("concat %d: ", xmlTextConcat(t, X("efgh"), 2));
    printf("%s\n", (const char *)t->content);
    xmlNodePtr other = xmlNewDocText(doc, X("XY"));
    /* The merge frees other, so it must not be touched or freed again; t now holds "abcdefXY". */
    printf("merge gives first: %s\n", xmlTextMerge(t, other) == t ? "yes" : "no");
    xmlNodeAddContent(one, X("in"));
    /* Five bytes of this text follow "in", giving "inside-". */
    xmlNodeAddContentLen(one, X("side-cut"), 5);
    dump("after text edits", list);
    xmlNodeSetContentLen(one, X("12345"), 3);
    dump("content set by length", one);
    xmlFreeNode(list);
}

static void inherited(xmlNodePtr root) {
    xmlNodePtr inner = xmlFirstElementChild(root);
    owned("lang before", xmlNodeGetLang(inner));
    printf("space before %d\n", xmlNodeGetSpacePreserve(inner));
    xmlNodeSetLang(root, X("en"));
    xmlNodeSetSpacePreserve(root, 1);
    owned("lang inherited", xmlNodeGetLang(inner));
    printf("space inherited %d\n", xmlNodeGetSpacePreserve(inner));
    /* The nearest xml:space wins, so the child's own value hides the one set on root. */
    xmlNodeSetSpacePreserve(inner, 0);
    printf("space on child %d\n", xmlNodeGetSpacePreserve(inner));
    owned("lang attribute", xmlGetNsProp(root, X("lang"), X("http://www.w3.org/XML/1998/namespace")));
    owned("base from document", xmlNodeGetBase(root->doc, inner));
    xmlNodeSetBase(root, X("http://example.com/"));
    owned("base set", xmlNodeGetBase(root->doc, inner));
    xmlUnsetNsProp(inner, xmlSearchNs(root->doc, root, X("xml")), X("space"));
}

static void copies(xmlDocPtr doc) {
    xmlDocPtr copy = xmlCopyDoc(doc, 1);
    xmlChar *a, *b;
    int na, nb;
    xmlDocDumpMemory(doc, &a, &na);
    xmlDocDumpMemory(copy, &b, &nb);
    /* Lengths are compared first, so memcmp never runs past the shorter string. */
    printf("deep document copy equal: %s (%d bytes)\n", na == nb && !memcmp(a, b, na) ? "yes" : "no", nb);
    printf("copy root is new: %s, its doc is the copy: %s\n",
           xmlDocGetRootElement(copy) != xmlDocGetRootElement(doc) ? "yes" : "no",
           xmlDocGetRootElement(copy)->doc == copy ? "yes" : "no");
    xmlFree(a);
    xmlFree(b);
    xmlDocPtr shallow = xmlCopyDoc(doc, 0);
    printf("shallow copy root: %s\n", xmlDocGetRootElement(shallow) ? "present" : "NULL");
    xmlNodePtr first = xmlFirstElementChild(xmlDocGetRootElement(doc));
    /* The new node refers to copy through its doc field without being linked into that tree, so it
       is freed on its own, and before the document. */
    xmlNodePtr node = xmlDocCopyNode(first, copy, 1);
    printf("node copy doc is the copy: %s\n", node->doc == copy ? "yes" : "no");
    dump("node copy", node);
    xmlFreeNode(node);
    /* This copies first and its following siblings, seven nodes as makers left them. */
    xmlNodePtr list = xmlCopyNodeList(first);
    int n = 0;
    for (xmlNodePtr c = list; c; c = c->next) n++;
    printf("node list copy: %d nodes, first %s\n", n, list->name);
    xmlFreeNodeList(list);
    xmlFreeDoc(shallow);
    xmlFreeDoc(copy);
}

static void buffers(void) {
    xmlBufferPtr buf = xmlBufferCreateSize(4);
    printf("created size %u use %u\n", buf->size, buf->use);
    xmlBufferAdd(buf, X("hello world"), 5);
    xmlBufferCat(buf, X(", "));
    xmlBufferCCat(buf, "there");
    /* A length of -1 means up to the terminator. The text is then ">> hello, there", 3 + 5 + 2 + 5
       = 15 bytes. */
    xmlBufferAddHead(buf, X(">> "), -1);
    printf("built: \"%s\" length %d\n", (const char *)xmlBufferContent(buf), xmlBufferLength(buf));
    printf("add bad length %d, zero %d\n", xmlBufferAdd(buf, X("x"), -2), xmlBufferAdd(buf, X("x"), 0));
    printf("shrink %d: \"%s\"\n", xmlBufferShrink(buf, 3), (const char *)xmlBufferContent(buf));
    printf("shrink past end %d\n", xmlBufferShrink(buf, 1000));
    xmlBufferEmpty(buf);
    printf("emptied: \"%s\" use %u\n", (const char *)xmlBufferContent(buf), buf->use);
    /* The quote is chosen by content: double by default, single if the text holds double ones, and
       with both kinds double quotes with the inner ones written as &quot;. */
    xmlBufferWriteQuotedString(buf, X("plain"));
    xmlBufferWriteChar(buf, " ");
    xmlBufferWriteQuotedString(buf, X("say \"hi\""));
    xmlBufferWriteCHAR(buf, X(" "));
    xmlBufferWriteQuotedString(buf, X("both ' and \""));
    printf("quoted: %s\n", (const char *)xmlBufferContent(buf));
    unsigned int use = buf->use;
    int room = xmlBufferGrow(buf, 1000);
    printf("grow gives room: %s, use kept: %s\n", room >= 1000 ? "yes" : "no", buf->use == use ? "yes" : "no");
    printf("grow when room is there: %d\n", xmlBufferGrow(buf, 10));
    printf("resize: %d, size at least 5000: %s\n", xmlBufferResize(buf, 5000), buf->size >= 5000 ? "yes" : "no");
    /* Flushing first keeps the lines printed so far ahead of what the library writes to stdout. */
    fflush(stdout);
    xmlBufferDump(stdout, buf);
    printf("\n");
    xmlBufferFree(buf);
}

static void saving(xmlDocPtr doc) {
    char path[512];
    snprintf(path, sizeof path, "%s/Documents/saved.xml", getenv("HOME"));
    int n = xmlSaveFile(path, doc);
    FILE *f = fopen(path, "r");
    char text[512] = {0};
    size_t got = f ? fread(text, 1, sizeof text - 1, f) : 0;
    if (f) fclose(f);
    printf("saved %d bytes, read back %d, same as memory dump: ", n, (int)got);
    xmlChar *mem;
    int size;
    xmlDocDumpMemory(doc, &mem, &size);
    printf("%s\n", size == n && !memcmp(mem, text, got) ? "yes" : "no");
    xmlFree(mem);
    printf("save outside the sandbox: %d\n", xmlSaveFile("/etc/vornhaven-test.xml", doc));
    fflush(stdout);
    printf("dumped %d bytes\n", xmlDocFormatDump(stdout, doc, 1));
    xmlElemDump(stdout, doc, xmlFirstElementChild(xmlDocGetRootElement(doc)));
    printf("\n");
}

int main(void) {
    xmlDocPtr doc = xmlNewDoc(X("1.0"));
    /* xmlFreeDoc frees URL, so it must be a heap copy; inherited later reads it as the base. */
    doc->URL = xmlStrdup(X("file:///doc.xml"));
    xmlNodePtr root = xmlNewDocNode(doc, NULL, X("root"), NULL);
    xmlDocSetRootElement(doc, root);
    printf("-- properties\n");
    properties(doc, root);
    printf("-- makers\n");
    makers(doc, root);
    printf("-- walks\n");
    walks(root);
    printf("-- paths\n");
    paths(root);
    printf("-- siblings\n");
    siblings(doc);
    printf("-- inherited\n");
    inherited(root);
    printf("-- copies\n");
    copies(doc);
    printf("-- buffers\n");
    buffers();
    printf("-- saving\n");
    saving(doc);
    xmlFreeDoc(doc);
    return 0;
}
