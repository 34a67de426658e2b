/* Our own minimal guest header: XPath contexts, result objects and node-sets in their 32-bit
 * layouts, the evaluation and compilation functions, the object, node-set and cast functions,
 * and the parser context an extension function works on. Sizes: xmlXPathObject 40 bytes
 * (floatval at 12), xmlNodeSet 12 bytes; the context is a 256-byte block of which doc and node
 * are read (and node, contextSize and proximityPosition written while an extension function
 * runs). */
#ifndef VH_LIBXML_XPATH_H
#define VH_LIBXML_XPATH_H

#include <libxml/tree.h>

/* Evaluates XPath expressions against a document and lets callers add their own functions and
   variables. A context ties an expression to a document and a current node; evaluation yields a
   result object whose type tag tells which field holds the answer. Extension functions work on a
   parser context, popping arguments from its value stack and pushing one result. The cast
   functions turn values into other types, and the node-set functions build and edit the arrays
   that node-set results carry. */
typedef struct _xmlNodeSet {
  int nodeNr;
  int nodeMax;
  xmlNodePtr *nodeTab;
} xmlNodeSet;
typedef xmlNodeSet *xmlNodeSetPtr;

/* The tag decides which field of the result object is meaningful: 1 goes with nodesetval, 2 with
   boolval, 3 with floatval and 4 with stringval. */
typedef enum {
  XPATH_UNDEFINED = 0,
  XPATH_NODESET = 1,
  XPATH_BOOLEAN = 2,
  XPATH_NUMBER = 3,
  XPATH_STRING = 4,
  XPATH_POINT = 5,
  XPATH_RANGE = 6,
  XPATH_LOCATIONSET = 7,
  XPATH_USERS = 8,
  XPATH_XSLT_TREE = 9
} xmlXPathObjectType;

typedef struct _xmlXPathObject {
  xmlXPathObjectType type;
  xmlNodeSetPtr nodesetval;
  int boolval;
  /* Three four-byte fields come first, giving offset 12. This relies on doubles being aligned to
     four bytes; with eight-byte alignment the field would move to 16 and the object would grow
     from 40 to 48 bytes. */
  double floatval;
  xmlChar *stringval;
  void *user;
  int index;
  void *user2;
  int index2;
} xmlXPathObject;
typedef xmlXPathObject *xmlXPathObjectPtr;

typedef struct _xmlXPathContext {
  xmlDocPtr doc;
  xmlNodePtr node;
  int nb_variables_unused;
  int max_variables_unused;
  void *varHash;
  int nb_types;
  int max_types;
  void *types;
  int nb_funcs_unused;
  int max_funcs_unused;
  void *funcHash;
  int nb_axis;
  int max_axis;
  void *axis;
  xmlNsPtr *namespaces;
  int nsNr;
  void *user;
  int contextSize;
  int proximityPosition;
  /* The 19 fields above take four bytes each, 76 in total, so 180 bytes of padding bring the block
     to 256. A field added above must be taken off this array. */
  unsigned char reserved[256 - 76];
} xmlXPathContext;
typedef xmlXPathContext *xmlXPathContextPtr;

xmlXPathContextPtr xmlXPathNewContext(xmlDocPtr doc);
void xmlXPathFreeContext(xmlXPathContextPtr ctxt);
int xmlXPathRegisterNs(xmlXPathContextPtr ctxt, const xmlChar *prefix, const xmlChar *ns_uri);
xmlXPathObjectPtr xmlXPathEval(const xmlChar *str, xmlXPathContextPtr ctx);
xmlXPathObjectPtr xmlXPathEvalExpression(const xmlChar *str, xmlXPathContextPtr ctxt);
void xmlXPathFreeObject(xmlXPathObjectPtr obj);

typedef struct _xmlXPathCompExpr xmlXPathCompExpr;
typedef xmlXPathCompExpr *xmlXPathCompExprPtr;

typedef struct _xmlXPathParserContext {
  const xmlChar *cur;
  const xmlChar *base;
  int error;
  xmlXPathContextPtr context;
  /* Mirrors the top of the stack in valueTab, so an extension function can inspect its last
     argument without popping it. Use the push and pop calls to keep the two in step. */
  xmlXPathObjectPtr value;
  int valueNr;
  int valueMax;
  xmlXPathObjectPtr *valueTab;
  xmlXPathCompExprPtr comp;
  int xptr;
  xmlNodePtr ancestor;
} xmlXPathParserContext;
typedef xmlXPathParserContext *xmlXPathParserContextPtr;

/* The nargs arguments are already on the stack, the last one on top, so they pop in reverse order.
   The function must check the count itself and leave exactly one result. */
typedef void (*xmlXPathFunction)(xmlXPathParserContextPtr ctxt, int nargs);

typedef enum {
  XPATH_EXPRESSION_OK = 0,
  XPATH_INVALID_OPERAND = 10,
  XPATH_INVALID_TYPE = 11,
  XPATH_INVALID_ARITY = 12
} xmlXPathError;

/* NaN compares unequal even to itself, so test with xmlXPathIsNaN and not against this variable. */
extern double xmlXPathNAN;
extern double xmlXPathPINF;
extern double xmlXPathNINF;

void xmlXPathInit(void);
int xmlXPathIsNaN(double val);
/* The sign of the result gives the direction: 1 for positive infinity, -1 for negative, 0 for
   anything else. */
int xmlXPathIsInf(double val);

/* A compiled expression can be evaluated many times against different contexts, and needs its own
   free call. */
xmlXPathCompExprPtr xmlXPathCompile(const xmlChar *str);
xmlXPathCompExprPtr xmlXPathCtxtCompile(xmlXPathContextPtr ctxt, const xmlChar *str);
xmlXPathObjectPtr xmlXPathCompiledEval(xmlXPathCompExprPtr comp, xmlXPathContextPtr ctx);
int xmlXPathCompiledEvalToBoolean(xmlXPathCompExprPtr comp, xmlXPathContextPtr ctxt);
void xmlXPathFreeCompExpr(xmlXPathCompExprPtr comp);
/* A numeric result is compared with the context's proximityPosition, so a predicate of 2 holds
   just for the second node; other types are converted to a boolean. */
int xmlXPathEvalPredicate(xmlXPathContextPtr ctxt, xmlXPathObjectPtr res);
int xmlXPathContextSetCache(xmlXPathContextPtr ctxt, int active, int value, int options);

int xmlXPathRegisterFunc(xmlXPathContextPtr ctxt, const xmlChar *name, xmlXPathFunction f);
int xmlXPathRegisterFuncNS(xmlXPathContextPtr ctxt, const xmlChar *name, const xmlChar *ns_uri,
                           xmlXPathFunction f);
void xmlXPathRegisteredFuncsCleanup(xmlXPathContextPtr ctxt);
/* The context takes over the value object, so the caller must not free it after a successful
   registration. */
int xmlXPathRegisterVariable(xmlXPathContextPtr ctxt, const xmlChar *name, xmlXPathObjectPtr value);
int xmlXPathRegisterVariableNS(xmlXPathContextPtr ctxt, const xmlChar *name, const xmlChar *ns_uri,
                               xmlXPathObjectPtr value);
void xmlXPathRegisteredVariablesCleanup(xmlXPathContextPtr ctxt);
void xmlXPathRegisteredNsCleanup(xmlXPathContextPtr ctxt);

/* The popped object passes to the caller, who must free it or push it back. */
xmlXPathObjectPtr valuePop(xmlXPathParserContextPtr ctxt);
int valuePush(xmlXPathParserContextPtr ctxt, xmlXPathObjectPtr value);
int xmlXPathPopBoolean(xmlXPathParserContextPtr ctxt);
double xmlXPathPopNumber(xmlXPathParserContextPtr ctxt);
xmlChar *xmlXPathPopString(xmlXPathParserContextPtr ctxt);
xmlNodeSetPtr xmlXPathPopNodeSet(xmlXPathParserContextPtr ctxt);

double xmlXPathCastBooleanToNumber(int val);
xmlChar *xmlXPathCastBooleanToString(int val);
int xmlXPathCastNodeSetToBoolean(xmlNodeSetPtr ns);
double xmlXPathCastNodeSetToNumber(xmlNodeSetPtr ns);
xmlChar *xmlXPathCastNodeSetToString(xmlNodeSetPtr ns);
double xmlXPathCastNodeToNumber(xmlNodePtr node);
xmlChar *xmlXPathCastNodeToString(xmlNodePtr node);
int xmlXPathCastNumberToBoolean(double val);
xmlChar *xmlXPathCastNumberToString(double val);
/* Only the length matters: "0" and "false" are both true, and the empty string is false. */
int xmlXPathCastStringToBoolean(const xmlChar *val);
double xmlXPathCastStringToNumber(const xmlChar *val);
int xmlXPathCastToBoolean(xmlXPathObjectPtr val);
double xmlXPathCastToNumber(xmlXPathObjectPtr val);
xmlChar *xmlXPathCastToString(xmlXPathObjectPtr val);
/* The convert functions consume their argument and return the object to use from then on, unlike
   the casts, which leave it alone. */
xmlXPathObjectPtr xmlXPathConvertBoolean(xmlXPathObjectPtr val);
xmlXPathObjectPtr xmlXPathConvertNumber(xmlXPathObjectPtr val);
xmlXPathObjectPtr xmlXPathConvertString(xmlXPathObjectPtr val);

xmlXPathObjectPtr xmlXPathNewBoolean(int val);
xmlXPathObjectPtr xmlXPathNewCString(const char *val);
xmlXPathObjectPtr xmlXPathNewFloat(double val);
xmlXPathObjectPtr xmlXPathNewNodeSet(xmlNodePtr val);
xmlXPathObjectPtr xmlXPathNewString(const xmlChar *val);
xmlXPathObjectPtr xmlXPathNewValueTree(xmlNodePtr val);
/* The wrap functions adopt the pointer they are given, while the New functions for strings copy
   it. */
xmlXPathObjectPtr xmlXPathWrapNodeSet(xmlNodeSetPtr val);
xmlXPathObjectPtr xmlXPathWrapString(xmlChar *val);
xmlXPathObjectPtr xmlXPathObjectCopy(xmlXPathObjectPtr val);
/* Frees the result object but not the node-set inside it, for when the set has been handed on
   elsewhere. */
void xmlXPathFreeNodeSetList(xmlXPathObjectPtr obj);

xmlNodeSetPtr xmlXPathNodeSetCreate(xmlNodePtr val);
int xmlXPathNodeSetAdd(xmlNodeSetPtr cur, xmlNodePtr val);
/* Skips the duplicate check, so the caller must know that the node is not yet in the set. */
int xmlXPathNodeSetAddUnique(xmlNodeSetPtr cur, xmlNodePtr val);
int xmlXPathNodeSetContains(xmlNodeSetPtr cur, xmlNodePtr val);
void xmlXPathNodeSetDel(xmlNodeSetPtr cur, xmlNodePtr val);
/* Adds the second set's nodes to the first and returns that set, leaving the second one to the
   caller. */
xmlNodeSetPtr xmlXPathNodeSetMerge(xmlNodeSetPtr val1, xmlNodeSetPtr val2);
void xmlXPathNodeSetRemove(xmlNodeSetPtr cur, int val);
void xmlXPathNodeSetSort(xmlNodeSetPtr set);
void xmlXPathFreeNodeSet(xmlNodeSetPtr obj);
/* The sign is the reverse of strcmp: 1 means the first node comes earlier in the document, -1
   later, 0 the same node, and -2 an error. */
int xmlXPathCmpNodes(xmlNodePtr node1, xmlNodePtr node2);
long xmlXPathOrderDocElems(xmlDocPtr doc);

#endif
