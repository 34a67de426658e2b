/* libxml2's XPath object interface from guest code: casts, conversions, objects and their copies,
 * node-sets built and sorted by the app, node order, compiled expressions, and the app's own
 * functions and variables called from expressions. One line per case. */
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* Drives libxml2's XPath C interface over one tiny parsed document and prints what the calls
   return. Expressions are evaluated in the one context held in ctx: q evaluates a string there,
   hands the result to print_value and frees it. main runs its sections in order and state carries
   over between them, since functions, prefixes and variables registered on the context stay until
   a later step removes them. */
#define S(x) ((const xmlChar *)(x))

static xmlXPathContextPtr ctx;

static void print_value(xmlXPathObjectPtr o) {
  /* A null object stands for a failed evaluation. Clearing the error after printing keeps it out
     of later cases; main also passes NULL on purpose to print a pending error. */
  if (!o) {
    xmlErrorPtr e = xmlGetLastError();
    printf("NULL (%s)\n", e ? strtok(e->message, "\n") : "no error");
    xmlResetLastError();
    return;
  }
  switch (o->type) {
    case XPATH_NODESET:
      printf("set(%d)", o->nodesetval ? o->nodesetval->nodeNr : -1);
      for (int i = 0; o->nodesetval && i < o->nodesetval->nodeNr; i++) {
        xmlChar *t = xmlNodeGetContent(o->nodesetval->nodeTab[i]);
        printf(" %s:%s", (const char *)o->nodesetval->nodeTab[i]->name, (const char *)t);
        xmlFree(t);
      }
      printf("\n");
      break;
    case XPATH_BOOLEAN: printf("boolean %d\n", o->boolval); break;
    case XPATH_NUMBER: printf("number %g\n", o->floatval); break;
    case XPATH_STRING: printf("string '%s'\n", (const char *)o->stringval); break;
    default: printf("type %d\n", o->type); break;
  }
}

static void q(const char *expr) {
  printf("%s => ", expr);
  xmlXPathObjectPtr o = xmlXPathEvalExpression(S(expr), ctx);
  print_value(o);
  xmlXPathFreeObject(o);
}

/* Takes ownership of s, so callers can pass the fresh string from a cast straight in. */
static void show_string(const char *label, xmlChar *s) {
  printf("%s: '%s'\n", label, (const char *)s);
  xmlFree(s);
}

static void show_set(const char *label, xmlNodeSetPtr set) {
  printf("%s (%d):", label, set->nodeNr);
  for (int i = 0; i < set->nodeNr; i++) {
    xmlChar *t = xmlNodeGetContent(set->nodeTab[i]);
    printf(" %s", (const char *)t);
    xmlFree(t);
  }
  printf("\n");
}

/* twice(x): the number of its one argument, doubled. */
static void twice(xmlXPathParserContextPtr c, int nargs) {
  if (nargs != 1) {
    c->error = XPATH_INVALID_ARITY;
    return;
  }
  /* The pop converts whatever is on top of the stack: for twice(//b[2]) the node-set becomes the
     number 2 of its node's text, and 4 is pushed. */
  double d = xmlXPathPopNumber(c);
  valuePush(c, xmlXPathNewFloat(2 * d));
}

/* f:join(a, b): the two strings with a dash between; also shows the context the call sees. */
static void join(xmlXPathParserContextPtr c, int nargs) {
  /* The arguments are still on the stack here, so valueNr counts them; the pops below remove them. */
  printf("  join: nargs %d, stack %d, node %s, size %d, position %d\n", nargs, c->valueNr,
         (const char *)c->context->node->name, c->context->contextSize, c->context->proximityPosition);
  /* The last argument is on top, so b has to be popped before a. */
  xmlChar *b = xmlXPathPopString(c);
  xmlChar *a = xmlXPathPopString(c);
  char buf[64];
  snprintf(buf, sizeof buf, "%s-%s", (const char *)a, (const char *)b);
  xmlFree(a);
  xmlFree(b);
  valuePush(c, xmlXPathNewCString(buf));
}

/* backwards(set): the nodes of its node-set in reverse order. */
static void backwards(xmlXPathParserContextPtr c, int nargs) {
  (void)nargs;
  xmlNodeSetPtr in = xmlXPathPopNodeSet(c);
  if (!in) return;
  xmlNodeSetPtr out = xmlXPathNodeSetCreate(NULL);
  for (int i = in->nodeNr - 1; i >= 0; i--) xmlXPathNodeSetAdd(out, in->nodeTab[i]);
  xmlXPathFreeNodeSet(in);
  /* Wrapping hands out over to the object, so it is not freed here; in was popped and had to be
     freed above. */
  valuePush(c, xmlXPathWrapNodeSet(out));
}

/* nothing(): leaves the stack empty. */
static void nothing(xmlXPathParserContextPtr c, int nargs) {
  (void)c;
  (void)nargs;
}

int main(void) {
  const char *xml = "<r><b>1</b><b>2</b><c><b>3</b></c><d>x</d></r>";
  xmlDocPtr doc = xmlReadMemory(xml, (int)strlen(xml), "mem.xml", NULL, 0);
  xmlNodePtr r = xmlDocGetRootElement(doc);
  /* These steps rely on the XML having no whitespace between tags, or some links would lead to
     text nodes. Document order is r, b1, b2, c, b3, d. */
  xmlNodePtr b1 = r->children, b2 = b1->next, c = b2->next, b3 = c->children, d = c->next;
  ctx = xmlXPathNewContext(doc);

  printf("-- constants\n");
  printf("NaN %d %d, +Inf %d, -Inf %d, 1 %d %d\n", xmlXPathIsNaN(xmlXPathNAN), xmlXPathIsInf(xmlXPathNAN),
         xmlXPathIsInf(xmlXPathPINF), xmlXPathIsInf(xmlXPathNINF), xmlXPathIsNaN(1), xmlXPathIsInf(1));

  printf("-- casts\n");
  static const double numbers[] = {0.5, -0.0, 3, 0.1};
  for (unsigned i = 0; i < sizeof numbers / sizeof *numbers; i++) {
    xmlChar *s = xmlXPathCastNumberToString(numbers[i]);
    printf("number %g: '%s' %d\n", numbers[i], (const char *)s, xmlXPathCastNumberToBoolean(numbers[i]));
    xmlFree(s);
  }
  show_string("NaN", xmlXPathCastNumberToString(xmlXPathNAN));
  show_string("-Inf", xmlXPathCastNumberToString(xmlXPathNINF));
  printf("NaN to boolean: %d\n", xmlXPathCastNumberToBoolean(xmlXPathNAN));
  /* The number cast allows blanks around the digits and, beyond the XPath grammar, an exponent:
     '1e3' gives 1000. The boolean cast looks only at the length, so 'x' is true though its number
     is NaN. */
  static const char *strings[] = {" 12 ", "-.5", "1e3", "x", "", "12abc"};
  for (unsigned i = 0; i < sizeof strings / sizeof *strings; i++)
    printf("string '%s': %g %d\n", strings[i], xmlXPathCastStringToNumber(S(strings[i])),
           xmlXPathCastStringToBoolean(S(strings[i])));
  show_string("true", xmlXPathCastBooleanToString(1));
  printf("boolean to number: %g %g\n", xmlXPathCastBooleanToNumber(1), xmlXPathCastBooleanToNumber(0));
  printf("node c to number: %g, b3: %g\n", xmlXPathCastNodeToNumber(c), xmlXPathCastNodeToNumber(b3));
  show_string("node r", xmlXPathCastNodeToString(r));
  printf("NULL object: %d %g\n", xmlXPathCastToBoolean(NULL), xmlXPathCastToNumber(NULL));

  printf("-- objects\n");
  /* The convert calls consume their argument, so only the last object of the chain is freed: 3,
     '3', 3, true. */
  xmlXPathObjectPtr o = xmlXPathConvertString(xmlXPathNewFloat(3));
  print_value(o);
  o = xmlXPathConvertNumber(o);
  print_value(o);
  o = xmlXPathConvertBoolean(o);
  print_value(o);
  xmlXPathFreeObject(o);
  o = xmlXPathConvertNumber(xmlXPathNewCString("2.5"));
  print_value(o);
  xmlXPathFreeObject(o);
  o = xmlXPathConvertString(xmlXPathNewNodeSet(c));
  print_value(o);
  xmlXPathFreeObject(o);
  o = xmlXPathNewString(S("copied"));
  xmlXPathObjectPtr copy = xmlXPathObjectCopy(o);
  xmlXPathFreeObject(o);
  printf("copy: ");
  print_value(copy);
  xmlXPathFreeObject(copy);
  o = xmlXPathNewString(NULL);
  print_value(o);
  xmlXPathFreeObject(o);
  o = xmlXPathNewValueTree(c);
  printf("value tree: type %d, %d node\n", o->type, o->nodesetval->nodeNr);
  printf("cast value tree: %d\n", xmlXPathCastToBoolean(o));
  xmlXPathFreeObject(o);
  o = xmlXPathNewFloat(2);
  /* A numeric predicate holds when it equals the context's proximityPosition, so 2 is true at
     position 2 and false at 3. */
  ctx->proximityPosition = 2;
  printf("predicate 2 at position 2: %d", xmlXPathEvalPredicate(ctx, o));
  ctx->proximityPosition = 3;
  printf(", at 3: %d\n", xmlXPathEvalPredicate(ctx, o));
  ctx->proximityPosition = -1;
  xmlXPathFreeObject(o);

  printf("-- node-sets\n");
  xmlNodeSetPtr set = xmlXPathNodeSetCreate(b3);
  xmlXPathNodeSetAdd(set, d);
  xmlXPathNodeSetAdd(set, b1);
  printf("add again: %d\n", xmlXPathNodeSetAdd(set, b1));
  show_set("as added", set);
  xmlXPathNodeSetSort(set);
  show_set("sorted", set);
  printf("contains b2 %d, b3 %d\n", xmlXPathNodeSetContains(set, b2), xmlXPathNodeSetContains(set, b3));
  /* AddUnique skips the duplicate check and relies on the caller, so b2 goes in 20 times: 3 + 20 =
     23 nodes, which makes the table grow. */
  for (int i = 0; i < 20; i++) xmlXPathNodeSetAddUnique(set, b2);
  printf("grown: %d of %d\n", set->nodeNr, set->nodeMax >= set->nodeNr);
  xmlNodeSetPtr other = xmlXPathNodeSetCreate(b2);
  xmlXPathNodeSetAdd(other, c);
  /* Merging into NULL makes a new set. The second merge drops nodes already there, so the 20
     copies of b2 vanish and the order is b2, c, b1, b3, d. */
  xmlNodeSetPtr merged = xmlXPathNodeSetMerge(NULL, other);
  xmlXPathNodeSetMerge(merged, set);
  show_set("merged", merged);
  xmlXPathNodeSetDel(merged, b2);
  /* With b2 gone index 0 is c, leaving b1, b3, d; index 99 is out of range and ignored. */
  xmlXPathNodeSetRemove(merged, 0);
  xmlXPathNodeSetRemove(merged, 99);
  show_set("after del and remove", merged);
  show_string("first in order", xmlXPathCastNodeSetToString(merged));
  printf("to number %g, to boolean %d, empty %d\n", xmlXPathCastNodeSetToNumber(merged),
         xmlXPathCastNodeSetToBoolean(merged), xmlXPathCastNodeSetToBoolean(NULL));
  xmlXPathFreeNodeSet(set);
  xmlXPathFreeNodeSet(other);
  o = xmlXPathWrapNodeSet(merged);
  printf("wrapped: %g\n", xmlXPathCastToNumber(o));
  xmlXPathFreeObject(o);

  printf("-- order\n");
  xmlNodePtr loose = xmlNewNode(NULL, S("loose"));
  /* The sign is the reverse of strcmp's: 1 when the first node comes earlier, -1 when later, 0 for
     the same node and -2 when they cannot be compared. */
  printf("cmp b1 b2 %d, b2 b1 %d, b1 b1 %d, b3 d %d, r b1 %d, other tree %d, NULL %d\n", xmlXPathCmpNodes(b1, b2),
         xmlXPathCmpNodes(b2, b1), xmlXPathCmpNodes(b1, b1), xmlXPathCmpNodes(b3, d), xmlXPathCmpNodes(r, b1),
         xmlXPathCmpNodes(b1, loose), xmlXPathCmpNodes(NULL, b1));
  xmlFreeNode(loose);
  printf("order elements: %ld, d stamped %ld\n", xmlXPathOrderDocElems(doc), -(long)d->content);
  q("//b[2]");

  printf("-- compiled\n");
  xmlXPathCompExprPtr comp = xmlXPathCompile(S("count(//b)"));
  o = xmlXPathCompiledEval(comp, ctx);
  print_value(o);
  xmlXPathFreeObject(o);
  printf("to boolean: %d\n", xmlXPathCompiledEvalToBoolean(comp, ctx));
  xmlXPathFreeCompExpr(comp);
  comp = xmlXPathCtxtCompile(ctx, S("//b[. > 5]"));
  printf("empty to boolean: %d\n", xmlXPathCompiledEvalToBoolean(comp, ctx));
  xmlXPathFreeCompExpr(comp);
  comp = xmlXPathCompile(S("1 +"));
  printf("bad compile: %s, ", comp ? "compiled" : "NULL");
  print_value(NULL);
  /* Variables are looked up at evaluation, so this compiles; the evaluation then fails and returns
     -1. */
  comp = xmlXPathCompile(S("$missing"));
  printf("unknown variable: %d, ", xmlXPathCompiledEvalToBoolean(comp, ctx));
  print_value(NULL);
  xmlXPathFreeCompExpr(comp);
  printf("cache: %d\n", xmlXPathContextSetCache(ctx, 1, -1, 0));

  printf("-- the app's functions\n");
  printf("register: %d\n", xmlXPathRegisterFunc(ctx, S("twice"), twice));
  xmlXPathRegisterFuncNS(ctx, S("join"), S("urn:f"), join);
  xmlXPathRegisterFunc(ctx, S("backwards"), backwards);
  xmlXPathRegisterFunc(ctx, S("nothing"), nothing);
  xmlXPathRegisterNs(ctx, S("f"), S("urn:f"));
  q("twice(21)");
  q("twice(//b[2]) + 1");
  q("twice()");
  q("//b[twice(.) = 4]");
  /* The function runs once per candidate and makes '1-x', '2-x' and '3-x', so only b3 passes. */
  q("//b[f:join(., 'x') = '3-x']");
  q("join('a', 'b')");
  q("backwards(//b)");
  q("backwards(1)");
  q("nothing()");
  /* main does not set ctx->node, so a pointer other than null here would have been left behind by
     an evaluation. */
  printf("node after calls: %p\n", (void *)ctx->node);
  xmlXPathRegisterFunc(ctx, S("twice"), NULL);
  q("twice(1)");
  xmlXPathRegisteredFuncsCleanup(ctx);
  q("nothing()");

  printf("-- the app's variables\n");
  /* The context takes over the objects given as variables, so none is freed here; registering the
     name again replaces the old value and registering NULL removes it. */
  xmlXPathRegisterVariable(ctx, S("n"), xmlXPathNewFloat(4));
  xmlXPathRegisterVariableNS(ctx, S("v"), S("urn:f"), xmlXPathNewCString("ns"));
  xmlXPathRegisterVariable(ctx, S("bs"), xmlXPathNewNodeSet(b2));
  q("$n + 1");
  q("$f:v");
  /* From b2 the following axis reaches into c, so the result is b3 alone. */
  q("$bs/following::b");
  xmlXPathRegisterVariable(ctx, S("n"), xmlXPathNewFloat(7));
  q("$n");
  xmlXPathRegisterVariable(ctx, S("n"), NULL);
  q("$n");
  xmlXPathRegisteredVariablesCleanup(ctx);
  q("$bs");
  xmlXPathRegisteredNsCleanup(ctx);
  q("$f:v");

  xmlXPathFreeContext(ctx);
  xmlFreeDoc(doc);
  printf("done\n");
  return 0;
}
