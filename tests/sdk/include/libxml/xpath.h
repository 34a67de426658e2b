/* Our own minimal guest header: XPath contexts, result objects and node-sets in their 32-bit
 * layouts, and the evaluation functions. Sizes: xmlXPathObject 40 bytes (floatval at 12),
 * xmlNodeSet 12 bytes; the context is a 256-byte block of which doc and node are read. */
#ifndef VH_LIBXML_XPATH_H
#define VH_LIBXML_XPATH_H

#include <libxml/tree.h>

typedef struct _xmlNodeSet {
  int nodeNr;
  int nodeMax;
  xmlNodePtr *nodeTab;
} xmlNodeSet;
typedef xmlNodeSet *xmlNodeSetPtr;

typedef enum {
  XPATH_UNDEFINED = 0,
  XPATH_NODESET = 1,
  XPATH_BOOLEAN = 2,
  XPATH_NUMBER = 3,
  XPATH_STRING = 4
} xmlXPathObjectType;

typedef struct _xmlXPathObject {
  xmlXPathObjectType type;
  xmlNodeSetPtr nodesetval;
  int boolval;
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
  unsigned char reserved[256 - 76];
} xmlXPathContext;
typedef xmlXPathContext *xmlXPathContextPtr;

xmlXPathContextPtr xmlXPathNewContext(xmlDocPtr doc);
void xmlXPathFreeContext(xmlXPathContextPtr ctxt);
int xmlXPathRegisterNs(xmlXPathContextPtr ctxt, const xmlChar *prefix, const xmlChar *ns_uri);
xmlXPathObjectPtr xmlXPathEval(const xmlChar *str, xmlXPathContextPtr ctx);
xmlXPathObjectPtr xmlXPathEvalExpression(const xmlChar *str, xmlXPathContextPtr ctxt);
void xmlXPathFreeObject(xmlXPathObjectPtr obj);

#endif
