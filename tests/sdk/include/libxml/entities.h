/* Our own guest header: entities, 76-byte xmlEntity records. */
#ifndef VH_LIBXML_ENTITIES_H
#define VH_LIBXML_ENTITIES_H
#include <libxml/tree.h>
/* Describes entity records and the calls that look them up, add them to a document's DTD or escape
   text for output. */
typedef enum {
  XML_INTERNAL_GENERAL_ENTITY = 1,
  XML_EXTERNAL_GENERAL_PARSED_ENTITY = 2,
  XML_EXTERNAL_GENERAL_UNPARSED_ENTITY = 3,
  XML_INTERNAL_PARAMETER_ENTITY = 4,
  XML_EXTERNAL_PARAMETER_ENTITY = 5,
  XML_INTERNAL_PREDEFINED_ENTITY = 6
} xmlEntityType;
/* The first nine fields, 36 bytes, match those of xmlNode, so generic tree code can read type,
   links and doc through a node pointer. Keep their order. */
typedef struct _xmlEntity {
  void *_private;
  xmlElementType type;
  const xmlChar *name;
  struct _xmlNode *children, *last;
  struct _xmlDtd *parent;
  struct _xmlNode *next, *prev;
  struct _xmlDoc *doc;
  xmlChar *orig;
  xmlChar *content;
  int length;
  xmlEntityType etype;
  const xmlChar *ExternalID;
  const xmlChar *SystemID;
  struct _xmlEntity *nexte;
  const xmlChar *URI;
  int owner;
  int checked;
} xmlEntity;
typedef xmlEntity *xmlEntityPtr;
/* This and xmlEncodeSpecialChars return a newly allocated string, which the caller releases with
   xmlFree. */
xmlChar *xmlEncodeEntitiesReentrant(xmlDocPtr doc, const xmlChar *input);
xmlChar *xmlEncodeSpecialChars(xmlDocPtr doc, const xmlChar *input);
xmlEntityPtr xmlGetPredefinedEntity(const xmlChar *name);
xmlEntityPtr xmlGetDocEntity(xmlDocPtr doc, const xmlChar *name);
xmlEntityPtr xmlAddDocEntity(xmlDocPtr doc, const xmlChar *name, int type, const xmlChar *ExternalID,
                             const xmlChar *SystemID, const xmlChar *content);
#endif
