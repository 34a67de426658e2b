/* XPath over guest trees: paths, axes, namespaces, operators, conversions, the core functions,
 * the result objects' fields and the error reports. One line per case: the expression and its
 * result (a node-set as the names of its nodes). */
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define S(x) ((const xmlChar *)(x))

/* These checks pin a layout with 4-byte pointers and doubles aligned to 4: three 4-byte fields
   fill bytes 0 to 11, floatval takes 12 to 19 and stringval begins at 20. With doubles aligned to
   8, floatval would move to 16 and the build would stop. */
_Static_assert(sizeof(xmlXPathObject) == 40, "object size");
_Static_assert(offsetof(xmlXPathObject, floatval) == 12, "floatval offset");
_Static_assert(offsetof(xmlXPathObject, stringval) == 20, "stringval offset");
_Static_assert(sizeof(xmlNodeSet) == 12, "node-set size");
_Static_assert(offsetof(xmlXPathContext, contextSize) == 68, "contextSize offset");
_Static_assert(sizeof(xmlXPathContext) == 256, "context size");

/* The context q evaluates in. main must set it before calling q, and changes its node field to
   choose where relative paths start. */
static xmlXPathContextPtr ctx;

/* A node as text: elements by name (with an id attribute when there is one), attributes with @,
 * text in quotes, comments, PIs and the document by kind. */
static void print_node(xmlNodePtr n) {
  switch (n->type) {
    case XML_ELEMENT_NODE: {
      printf("%s", (const char *)n->name);
      /* The first child of an id attribute is read unchecked, so each id needs a value; el_id
         supplies one. */
      for (xmlAttrPtr a = n->properties; a; a = a->next)
        if (!strcmp((const char *)a->name, "id")) printf("#%s", (const char *)a->children->content);
      break;
    }
    case XML_ATTRIBUTE_NODE: printf("@%s", (const char *)n->name); break;
    case XML_TEXT_NODE: printf("'%s'", (const char *)n->content); break;
    case XML_COMMENT_NODE: printf("comment"); break;
    case XML_PI_NODE: printf("pi:%s", (const char *)n->name); break;
    case XML_DOCUMENT_NODE: printf("doc"); break;
    default: printf("type%d", n->type); break;
  }
}

/* Prints a result, or the last recorded error if there is none. The error is reset afterwards so
   that a later failure cannot show an old message. strtok cuts the message at its first newline,
   in place. */
static void print_object(xmlXPathObjectPtr o) {
  if (!o) {
    xmlErrorPtr e = xmlGetLastError();
    printf("NULL (%d: %s)\n", e ? e->code : 0, e ? strtok(e->message, "\n") : "no error");
    xmlResetLastError();
    return;
  }
  switch (o->type) {
    case XPATH_NODESET: {
      xmlNodeSetPtr s = o->nodesetval;
      printf("set(%d)", s->nodeNr);
      for (int i = 0; i < s->nodeNr; i++) {
        printf(" ");
        print_node(s->nodeTab[i]);
      }
      printf("\n");
      break;
    }
    case XPATH_BOOLEAN: printf("%s\n", o->boolval ? "true" : "false"); break;
    case XPATH_NUMBER:
      /* NaN and negative zero are picked out first: -0 compares equal to 0, so only signbit tells
         them apart. Seventeen significant digits are enough to identify any double exactly. */
      if (isnan(o->floatval))
        printf("NaN\n");
      else if (o->floatval == 0 && signbit(o->floatval))
        printf("-0\n");
      else
        printf("%.17g\n", o->floatval);
      break;
    case XPATH_STRING: printf("'%s'\n", (const char *)o->stringval); break;
    default: printf("type %d\n", o->type); break;
  }
}

/* Frees the result after printing. That releases the node-set but not its nodes, which belong to
   the tree. */
static void q(const char *expr) {
  printf("%s => ", expr);
  xmlXPathObjectPtr o = xmlXPathEvalExpression(S(expr), ctx);
  print_object(o);
  xmlXPathFreeObject(o);
}

/* Appends to parent, so the order of calls is document order. With a NULL parent the caller owns
   the new node. */
static xmlNodePtr el(xmlNodePtr parent, const char *name, const char *text) {
  xmlNodePtr n = xmlNewNode(NULL, S(name));
  if (parent) xmlAddChild(parent, n);
  if (text) xmlAddChild(n, xmlNewText(S(text)));
  return n;
}

static xmlNodePtr el_id(xmlNodePtr parent, const char *name, const char *id, const char *text) {
  xmlNodePtr n = el(parent, name, text);
  xmlNewProp(n, S("id"), S(id));
  return n;
}

/* The tree is built once and then only queried. Prefixes registered in the namespace section stay
   in force for the function section, and each section that sets ctx->node puts it back to NULL for
   the next. */
int main(void) {
  /* <lib><a id=1><a id=2>t2</a></a><b id=b1>1</b><b id=b2>2</b><c><b id=b3>3</b><b id=b4>4</b></c>
   * <!--note--><?pi data?><n xmlns="urn:d"><x>dx</x></n><p:x xmlns:p="urn:p" p:k="v">px</p:x>
   * <l xml:lang="en-US"><m/></l><u xml:lang="EN"/><v xml:lang="english"/><w/></lib> */
  xmlDocPtr doc = xmlNewDoc(NULL);
  xmlNodePtr lib = xmlNewNode(NULL, S("lib"));
  xmlDocSetRootElement(doc, lib);
  xmlNodePtr a1 = el_id(lib, "a", "1", NULL);
  el_id(a1, "a", "2", "t2");
  el_id(lib, "b", "b1", "1");
  xmlNodePtr b2 = el_id(lib, "b", "b2", "2");
  xmlNewProp(b2, S("q"), S("z"));
  xmlNodePtr c = el(lib, "c", NULL);
  el_id(c, "b", "b3", "3");
  el_id(c, "b", "b4", "4");
  xmlNodePtr com = xmlNewText(S("note"));
  /* Turns a text node into a comment. The name may be a literal because libxml2 does not free the
     names of comment nodes. */
  com->type = XML_COMMENT_NODE;
  com->name = S("comment");
  xmlAddChild(lib, com);
  xmlAddChild(lib, xmlNewPI(S("pi"), S("data")));
  xmlNodePtr n = el(lib, "n", NULL);
  xmlNsPtr dns = xmlNewNs(n, S("urn:d"), NULL);
  xmlSetNs(n, dns);
  xmlNodePtr nx = el(n, "x", "dx");
  /* A default declaration on n does not spread to child nodes built by hand. Without this call the
     inner x would be in no namespace and //d:x would miss it. */
  xmlSetNs(nx, dns);
  xmlNodePtr px = el(lib, "x", "px");
  xmlNsPtr pns = xmlNewNs(px, S("urn:p"), S("p"));
  xmlSetNs(px, pns);
  xmlNewNsProp(px, pns, S("k"), S("v"));
  xmlNodePtr l = el(lib, "l", NULL);
  xmlNsPtr xmlns = xmlSearchNs(doc, l, S("xml"));
  xmlNewNsProp(l, xmlns, S("lang"), S("en-US"));
  xmlNodePtr m = el(l, "m", NULL);
  xmlNewNsProp(el(lib, "u", NULL), xmlns, S("lang"), S("EN"));
  xmlNewNsProp(el(lib, "v", NULL), xmlns, S("lang"), S("english"));
  el(lib, "w", NULL);

  ctx = xmlXPathNewContext(doc);
  printf("context: doc %d node %p size %d position %d\n", ctx->doc == doc, (void *)ctx->node, ctx->contextSize,
         ctx->proximityPosition);

  printf("-- paths\n");
  q("/");
  q("/lib/a");
  q("lib/b");
  q("//a");
  /* The predicate counts within each parent, so this selects b1 and b3. The parentheses in the
     next case number the whole set, which leaves only b1. */
  q("//b[1]");
  q("(//b)[1]");
  q("//b[position() = 1]");
  q("//b[not(@q)]");
  q("//lib//b[@id = 'b3' or . = 2]");
  q("(//b)[last()]");
  /* The second predicate renumbers what the first one left: b2 remains below lib and b4 below c,
     and each is then number 1. */
  q("//b[position() > 1][1]");
  q("//b[@id='b3']/..");
  q("//b | //a | //b");
  /* Reverse axes count outwards from the context node, so [1] is the nearest ancestor, c, and not
     lib. */
  q("//c/b/ancestor::*[1]");
  q("//c/b[2]/preceding-sibling::*[1]");
  q("//b[2]/following-sibling::*[1]");
  q("//a[@id='2']/ancestor::*");
  /* Position 1 is the inner a itself, so position 2 is its parent, the a with id 1. */
  q("//a[@id='2']/ancestor-or-self::*[2]");
  q("//c/b[2]/preceding::b");
  q("//c/b[2]/preceding::b[1]");
  /* Only b2 has a q. Its following axis starts at c and its preceding axis at b1, since the owner
     b2 is an ancestor of the attribute and so in neither. */
  q("//b[2]/@q/following::*[1]");
  q("//b[2]/@q/preceding::*[1]");
  q("//a[@id='1']/following::b[1]");
  q("//a/descendant::text()");
  q("//c/descendant-or-self::node()");
  q("/lib/node()[last()-1]");
  q("//comment() | //processing-instruction()");
  q("//processing-instruction('pi') | //processing-instruction('other')");
  q("//b[2]/attribute::*");
  q("//b[2]/self::b");
  /* Attributes, text, the comment and the PI do not count, which leaves 16 elements. */
  q("count(//*)");
  q("//@*");

  printf("-- from a node\n");
  /* Relative paths now start at c, so b finds b3 and b4, while /lib/w still starts from the root. */
  ctx->node = c;
  q("b");
  q("/lib/w");
  q(".");
  ctx->node = NULL;
  /* This tree has no document and is not part of doc, so the absolute paths below show which tree
     they take when the context node lies outside the context's document. */
  xmlNodePtr loose = xmlNewNode(NULL, S("loose"));
  xmlNodePtr inner = el(loose, "inner", "in");
  ctx->node = inner;
  q("/");
  q("/inner");
  q("string(/)");
  ctx->node = NULL;

  printf("-- namespaces\n");
  /* An unprefixed name matches only elements in no namespace. Both x elements have one, so neither
     is found. */
  q("//x");
  /* Prefixes are resolved through the context, not through the document's declarations, so p is
     unknown until it is registered below. */
  q("//p:x");
  xmlXPathRegisterNs(ctx, S("p"), S("urn:p"));
  xmlXPathRegisterNs(ctx, S("d"), S("urn:d"));
  q("//p:x");
  q("//d:x");
  q("//d:*");
  q("//p:x/@p:k");
  q("//l/@xml:lang");
  q("//q:nothing");
  q("//q:x");
  /* A NULL URI removes the registration, so the //d:x that succeeded above should now fail. */
  printf("register NULL uri: %d\n", xmlXPathRegisterNs(ctx, S("d"), NULL));
  q("//d:x");
  printf("register NULL prefix: %d\n", xmlXPathRegisterNs(ctx, NULL, S("urn:z")));

  printf("-- operators\n");
  q("1 = '1'");
  q("'1' = true()");
  q("0 = false()");
  /* NaN equals nothing, itself included: = is false here and != is true. */
  q("number('a') = number('a')");
  q("number('a') != number('a')");
  q("number('a') < 1");
  /* A comparison with a node-set holds if one node satisfies it. Both //b = '3' and //b != '1' are
     therefore true, and != is not the negation of =. */
  q("//b = '3'");
  q("//b = '9'");
  q("//b != '1'");
  q("//b > 3");
  q("3 < //b");
  q("//nothing = 'x'");
  q("//nothing != 'x'");
  /* Against a boolean the whole set is converted first. An empty set becomes false, so this is
     true although the two comparisons before it are false. */
  q("//nothing = false()");
  q("//b = true()");
  q("//b = //c/b");
  q("//a = //b");
  q("//b < //c/b");
  /* The result of mod takes the sign of the left operand: 1, -1, 1 and 1.5 for these four cases. */
  q("5 mod 2");
  q("-5 mod 2");
  q("5 mod -2");
  q("5.5 mod 2");
  q("1 div 0");
  q("-1 div 0");
  q("0 div 0");
  /* Negating zero gives -0, which print_object shows; string() in the next case drops the sign. */
  q("-(0)");
  q("string(-(0))");
  q("--3");
  /* A node-set becomes a number through its first node in document order, so this is -1. */
  q("-(//b)");
  q("1 + 2 * 3 - 4 div 8");
  /* The left side already decides the result, so the undefined $x is not evaluated here or in the
     and case below. On its own it is an error. */
  q("1 or $x");
  q("0 and $x");
  q("$x");
  q("'a' | b");
  q("string(1 div 3)");
  q("string(1000000 * 1000000000)");
  q("string(0.5)");
  q("string(1e1)");
  q("number(' 12 ')");
  q("number('-.5')");
  q("number('+1')");
  q("number('')");
  /* A no-break space is not XML whitespace, so it is not trimmed and the result is NaN. The
     literal is split to keep the 7 out of the hex escape. */
  q("number('\xc2\xa0" "7\xc2\xa0')");

  printf("-- functions\n");
  q("last()");
  q("position()");
  q("count(/)");
  q("count('a')");
  q("count()");
  q("local-name(//p:x)");
  q("local-name(//text())");
  q("local-name(//nothing)");
  q("local-name(//processing-instruction())");
  q("name(//p:x)");
  q("name(//p:x/@p:k)");
  q("namespace-uri(//p:x)");
  q("namespace-uri(/lib)");
  q("namespace-uri(//x)");
  q("string(//a)");
  q("string()");
  q("string(//nothing)");
  q("string(true())");
  q("concat('a', 1, true())");
  q("concat('a')");
  q("starts-with('abc', 'ab')");
  q("starts-with('abc', '')");
  q("contains('abc', 'bc')");
  q("contains('abc', '')");
  q("contains()");
  q("substring-before('1999/04/01', '/')");
  q("substring-after('1999/04/01', '/')");
  q("substring-after('abc', '')");
  q("substring-before('abc', 'x')");
  /* Both numbers are rounded, to 2 and 3, and positions from 2 up to but not including 5 are kept:
     '234'. With 0 and 3 in the next case, only positions below 3 remain: '12'. */
  q("substring('12345', 1.5, 2.6)");
  q("substring('12345', 0, 3)");
  q("substring('12345', 0 div 0, 3)");
  q("substring('12345', 1, 0 div 0)");
  q("substring('12345', -42, 1 div 0)");
  /* Minus infinity plus infinity is NaN, no position compares below it, and the result is empty. */
  q("substring('12345', -1 div 0, 1 div 0)");
  q("substring('12345', 2)");
  /* Positions count characters, not bytes: each accented letter takes two bytes but one position. */
  q("substring('\xc3\xa9t\xc3\xa9s', 2, 2)");
  q("substring('12345')");
  q("string-length('\xc3\xa9t\xc3\xa9')");
  q("string-length()");
  /* The ideographic space U+3000 is not XML whitespace, so it stays attached to b while the other
     runs shrink to one space. */
  q("normalize-space('  a \t b\xe3\x80\x80 c  ')");
  q("normalize-space()");
  q("translate('bar', 'abc', 'ABC')");
  /* The hyphen has no counterpart in the third argument, so it is deleted: 'AAA'. */
  q("translate('--aaa--', 'abc-', 'ABC')");
  q("translate('a\xc3\xa9', '\xc3\xa9', 'e')");
  q("boolean(//b)");
  q("boolean(//nothing)");
  q("boolean()");
  q("not(1, 2)");
  q("true(1)");
  q("false()");
  q("number()");
  q("number('3')");
  q("sum(//b)");
  q("sum(//nothing)");
  q("string(sum(//nothing))");
  q("sum(1)");
  q("floor(2.7)");
  q("floor(-2.5)");
  q("ceiling(2.1)");
  q("ceiling()");
  /* Ties go towards positive infinity, so 2.5 gives 3 and -2.5 gives -2. */
  q("round(2.5)");
  q("round(-2.5)");
  q("round(-0.4)");
  q("round(0 div 0)");
  q("round(1 div 0)");
  /* Adding 0.5 and taking the floor would give 1 here, because the sum rounds up to 1. The next
     case is 2^52 + 1, where the same sum would round to the next even number. */
  q("round(0.49999999999999994)");
  q("round(4503599627370497)");
  q("round(-0.5)");
  q("fn:count(/)");
  q("unknown()");
  /* m has no xml:lang of its own, so lang() uses en-US from its parent l. Case is ignored and a
     match must end at the string's end or at a hyphen, so 'en' matches and 'e' does not. */
  ctx->node = m;
  q("lang('en')");
  q("lang('EN')");
  q("lang('en-us')");
  q("lang('de')");
  q("lang('e')");
  /* These steps count back from the end of lib, so u, v and w must stay its last three children. */
  ctx->node = lib->last->prev->prev; /* u: EN */
  q("lang('en')");
  ctx->node = lib->last->prev; /* v: english */
  q("lang('en')");
  ctx->node = lib->last; /* w: none */
  q("lang('en')");
  ctx->node = NULL;

  printf("-- results\n");
  xmlXPathObjectPtr o = xmlXPathEval(S("count(//b)"), ctx);
  printf("number: type %d floatval %g at 12 %d nodesetval %p stringval %p\n", o->type, o->floatval,
         (int)((char *)&o->floatval - (char *)o), (void *)o->nodesetval, (void *)o->stringval);
  xmlXPathFreeObject(o);
  o = xmlXPathEval(S("boolean(//b)"), ctx);
  printf("boolean: type %d boolval %d\n", o->type, o->boolval);
  xmlXPathFreeObject(o);
  o = xmlXPathEval(S("string(/)"), ctx);
  printf("string: type %d '%s' floatval %g\n", o->type, (const char *)o->stringval, o->floatval);
  xmlXPathFreeObject(o);
  o = xmlXPathEval(S("//nothing"), ctx);
  printf("empty set: type %d nodeNr %d nodeMax %d nodeTab %p\n", o->type, o->nodesetval->nodeNr,
         o->nodesetval->nodeMax, (void *)o->nodesetval->nodeTab);
  xmlXPathFreeObject(o);
  /* This result is kept past the freeing of its context. The object owns the set and doc owns the
     nodes, so both can still be read afterwards. */
  o = xmlXPathEval(S("//b"), ctx);
  printf("set: nodeNr %d nodeMax %d first is b1 %d\n", o->nodesetval->nodeNr, o->nodesetval->nodeMax,
         o->nodesetval->nodeTab[0] == lib->children->next);
  xmlXPathFreeContext(ctx);
  printf("after freeing the context: %s\n", (const char *)o->nodesetval->nodeTab[3]->children->content);
  xmlXPathFreeObject(o);
  printf("nodes survive: %s\n", (const char *)lib->children->next->name);
  xmlXPathFreeObject(NULL);
  xmlXPathFreeContext(NULL);
  printf("NULL expression: %p error %p\n", (void *)xmlXPathEval(NULL, (xmlXPathContextPtr)0x1234),
         (void *)xmlGetLastError());
  printf("register on a freed context: %d\n", xmlXPathRegisterNs(ctx, S("p"), S("urn:p")));

  printf("-- errors\n");
  /* A new context has none of the earlier registrations, so //p:x fails again in this section. */
  ctx = xmlXPathNewContext(doc);
  q("1 +");
  q("a::b");
  q("'open");
  q("1.2.3");
  q("//p:x");
  q("a[");
  xmlXPathFreeContext(ctx);
  ctx = xmlXPathNewContext(NULL);
  q("1 + 1");
  q("1 +");
  q("//a");
  xmlXPathFreeContext(ctx);

  /* the nesting limit: 1,000 parentheses evaluate, 1,001 are an ordinary error */
  ctx = xmlXPathNewContext(doc);
  /* The longest string needs 1,001 opening and 1,001 closing parentheses, the digit and the
     terminator: 2,004 bytes. */
  char *deep = malloc(2200);
  for (int depth = 1000; depth <= 1001; depth++) {
    char *p = deep;
    for (int i = 0; i < depth; i++) *p++ = '(';
    *p++ = '7';
    for (int i = 0; i < depth; i++) *p++ = ')';
    *p = 0;
    o = xmlXPathEval(S(deep), ctx);
    xmlErrorPtr e = xmlGetLastError();
    /* e is read only when there is no result, since a successful evaluation may leave no error
       record. */
    printf("nesting %d: %s %s\n", depth, o ? "value" : "NULL", o ? "" : strstr(e->message, "Recursion") ? "Recursion limit exceeded" : e->message);
    xmlResetLastError();
    xmlXPathFreeObject(o);
  }
  free(deep);
  xmlXPathFreeContext(ctx);
  xmlFreeDoc(doc);
  /* loose was never linked into doc, so xmlFreeDoc does not reach it. */
  xmlFreeNode(loose);
  return 0;
}
