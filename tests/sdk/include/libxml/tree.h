/* Our own minimal guest header: the tree records in their 32-bit layouts and the tree functions.
 * Sizes: xmlNode 60, xmlAttr 48, xmlDoc 96, xmlNs 24, xmlBuffer 20 bytes. */
#ifndef VH_LIBXML_TREE_H
#define VH_LIBXML_TREE_H

#include <stddef.h>
#include <libxml/xmlstring.h>
#include <libxml/xmlmemory.h>

/* Describes an XML document as linked records and declares the calls that build, search, edit,
   copy and serialize it. Nodes, attributes, documents and DTDs share their first nine fields, so
   code can take any of them as an xmlNode and branch on type. A document owns the nodes linked
   into it, while an unlinked node belongs to the caller. Strings returned as plain xmlChar * are
   usually fresh copies to release with xmlFree. */
typedef enum {
  XML_ELEMENT_NODE = 1,
  XML_ATTRIBUTE_NODE = 2,
  XML_TEXT_NODE = 3,
  XML_CDATA_SECTION_NODE = 4,
  XML_ENTITY_REF_NODE = 5,
  XML_ENTITY_NODE = 6,
  XML_PI_NODE = 7,
  XML_COMMENT_NODE = 8,
  XML_DOCUMENT_NODE = 9,
  XML_DOCUMENT_TYPE_NODE = 10,
  XML_DOCUMENT_FRAG_NODE = 11,
  XML_NOTATION_NODE = 12,
  XML_HTML_DOCUMENT_NODE = 13,
  XML_DTD_NODE = 14,
  /* Marks an xmlNs record. Its type lies at offset 4 as in a node, but the fields after it differ,
     so test for this value before using a node pointer's links. */
  XML_NAMESPACE_DECL = 18
} xmlElementType;

typedef enum { XML_ATTRIBUTE_CDATA = 1 } xmlAttributeType;

/* Doubling makes repeated appends cheap; exact growth saves memory but may reallocate on each
   append. */
typedef enum { XML_BUFFER_ALLOC_DOUBLEIT = 0, XML_BUFFER_ALLOC_EXACT = 1 } xmlBufferAllocationScheme;

struct _xmlDoc;
struct _xmlDtd;

typedef struct _xmlNs {
  struct _xmlNs *next;
  xmlElementType type;
  const xmlChar *href;
  /* Null for a default namespace declaration, one written without a prefix. */
  const xmlChar *prefix;
  void *_private;
  struct _xmlDoc *context;
} xmlNs;
typedef xmlNs *xmlNsPtr;

/* The order and 4-byte width of the fields fix the offsets shared with the library; inserting or
   reordering one breaks access to those after it. */
typedef struct _xmlNode {
  void *_private;
  xmlElementType type;
  const xmlChar *name;
  /* children and last are the two ends of the child list; next and prev link the siblings. Edit
     through the tree functions, which keep all of these consistent. */
  struct _xmlNode *children;
  struct _xmlNode *last;
  struct _xmlNode *parent;
  struct _xmlNode *next;
  struct _xmlNode *prev;
  struct _xmlDoc *doc;
  /* Borrowed pointer to a declaration held in the nsDef list of this element or an ancestor.
     Moving the node elsewhere can leave it pointing into the old tree; see xmlReconciliateNs. */
  xmlNs *ns;
  /* Used by text, CDATA, comment and processing-instruction nodes. An element leaves it null and
     keeps its text in child nodes. */
  xmlChar *content;
  struct _xmlAttr *properties;
  /* Namespace declarations made on this element; they are owned by it and freed with it. */
  xmlNs *nsDef;
  void *psvi;
  /* Sixteen bits wide, so it cannot represent lines above 65535; xmlGetLineNo is the way to ask
     for a line. */
  unsigned short line;
  unsigned short extra;
} xmlNode;
typedef xmlNode *xmlNodePtr;

typedef struct _xmlAttr {
  void *_private;
  xmlElementType type;
  const xmlChar *name;
  /* The value is a list of text and entity-reference nodes, not a string; xmlNodeListGetString
     joins it. */
  struct _xmlNode *children;
  struct _xmlNode *last;
  struct _xmlNode *parent;
  /* Links attributes of one element, in a list separate from its child nodes. */
  struct _xmlAttr *next;
  struct _xmlAttr *prev;
  struct _xmlDoc *doc;
  xmlNs *ns;
  xmlAttributeType atype;
  void *psvi;
} xmlAttr;
typedef xmlAttr *xmlAttrPtr;

typedef struct _xmlDoc {
  void *_private;
  xmlElementType type;
  char *name;
  struct _xmlNode *children;
  struct _xmlNode *last;
  struct _xmlNode *parent;
  struct _xmlNode *next;
  struct _xmlNode *prev;
  /* Points to the document itself, so doc can be read in the same way from any record. */
  struct _xmlDoc *doc;
  int compression;
  /* 1 for standalone="yes" and 0 for "no"; negative when the declaration or the attribute is
     absent, so do not test it as a boolean. */
  int standalone;
  struct _xmlDtd *intSubset;
  struct _xmlDtd *extSubset;
  struct _xmlNs *oldNs;
  const xmlChar *version;
  const xmlChar *encoding;
  void *ids;
  void *refs;
  const xmlChar *URL;
  int charset;
  /* Dictionary of shared strings. Node names may live in it, so never pass a node's name straight
     to xmlFree. */
  void *dict;
  void *psvi;
  int parseFlags;
  int properties;
} xmlDoc;
typedef xmlDoc *xmlDocPtr;

typedef struct _xmlBuffer {
  xmlChar *content;
  /* Bytes of content in use, without the terminating zero; size is the allocated capacity. */
  unsigned int use;
  unsigned int size;
  xmlBufferAllocationScheme alloc;
  xmlChar *contentIO;
} xmlBuffer;
typedef xmlBuffer *xmlBufferPtr;

/* Incomplete here, so this header can pass pointers to it; xmlIO.h supplies the fields. */
typedef struct _xmlOutputBuffer xmlOutputBuffer;
typedef xmlOutputBuffer *xmlOutputBufferPtr;

void xmlInitParser(void);

xmlDocPtr xmlNewDoc(const xmlChar *version);
xmlNodePtr xmlNewNode(xmlNsPtr ns, const xmlChar *name);
xmlNodePtr xmlNewText(const xmlChar *content);
xmlNodePtr xmlNewPI(const xmlChar *name, const xmlChar *content);
xmlAttrPtr xmlNewProp(xmlNodePtr node, const xmlChar *name, const xmlChar *value);
xmlAttrPtr xmlNewNsProp(xmlNodePtr node, xmlNsPtr ns, const xmlChar *name, const xmlChar *value);
/* Also attaches the declaration to a non-null node, which then owns it. Returns null if that node
   already declares the prefix. */
xmlNsPtr xmlNewNs(xmlNodePtr node, const xmlChar *href, const xmlChar *prefix);

/* A text node may be merged into adjacent text and freed, so continue with the returned pointer
   rather than cur. */
xmlNodePtr xmlAddChild(xmlNodePtr parent, xmlNodePtr cur);
xmlNodePtr xmlAddPrevSibling(xmlNodePtr cur, xmlNodePtr elem);
xmlNodePtr xmlDocGetRootElement(const xmlDoc *doc);
xmlNodePtr xmlDocSetRootElement(xmlDocPtr doc, xmlNodePtr root);
/* Detaches without freeing; the caller must then insert the node elsewhere or call xmlFreeNode. */
void xmlUnlinkNode(xmlNodePtr cur);
void xmlSetTreeDoc(xmlNodePtr tree, xmlDocPtr doc);
void xmlSetNs(xmlNodePtr node, xmlNsPtr ns);
xmlNsPtr xmlSearchNs(xmlDocPtr doc, xmlNodePtr node, const xmlChar *nameSpace);
xmlNsPtr xmlSearchNsByHref(xmlDocPtr doc, xmlNodePtr node, const xmlChar *href);

/* Frees the node with its descendants but does not detach it. Call xmlUnlinkNode first, or its
   parent and siblings keep dangling pointers. */
void xmlFreeNode(xmlNodePtr cur);
/* Frees the whole tree, which invalidates every node, attribute and namespace pointer taken from
   it. */
void xmlFreeDoc(xmlDocPtr cur);
void xmlFreeNs(xmlNsPtr cur);
void xmlFreeNsList(xmlNsPtr cur);

xmlChar *xmlNodeGetContent(const xmlNode *cur);
/* Parses entity references in content, so a literal ampersand must already be escaped;
   xmlNodeAddContent takes raw text instead. */
void xmlNodeSetContent(xmlNodePtr cur, const xmlChar *content);
xmlChar *xmlNodeListGetString(xmlDocPtr doc, const xmlNode *list, int inLine);
void xmlNodeSetName(xmlNodePtr cur, const xmlChar *name);
xmlAttrPtr xmlHasProp(const xmlNode *node, const xmlChar *name);
xmlAttrPtr xmlHasNsProp(const xmlNode *node, const xmlChar *name, const xmlChar *nameSpace);
/* extended 1 copies everything below the node, 2 copies just its attributes and namespaces, and 0
   neither. */
xmlNodePtr xmlCopyNode(xmlNodePtr node, int extended);

/* Allocates the output and stores it in *mem with its byte count in *size; release it with
   xmlFree. */
void xmlDocDumpMemory(xmlDocPtr cur, xmlChar **mem, int *size);
void xmlDocDumpFormatMemory(xmlDocPtr cur, xmlChar **mem, int *size, int format);
int xmlNodeDump(xmlBufferPtr buf, xmlDocPtr doc, xmlNodePtr cur, int level, int format);
void xmlNodeDumpOutput(xmlOutputBufferPtr buf, xmlDocPtr doc, xmlNodePtr cur, int level, int format,
                       const char *encoding);

xmlBufferPtr xmlBufferCreate(void);
void xmlBufferFree(xmlBufferPtr buf);
const xmlChar *xmlBufferContent(const xmlBuffer *buf);
int xmlBufferLength(const xmlBuffer *buf);

/* Matches by local name whatever the attribute's namespace; xmlGetNoNsProp matches attributes
   outside a namespace. Null means absent, whereas an empty value gives an empty string. */
xmlChar *xmlGetProp(const xmlNode *node, const xmlChar *name);
xmlChar *xmlGetNoNsProp(const xmlNode *node, const xmlChar *name);
xmlChar *xmlGetNsProp(const xmlNode *node, const xmlChar *name, const xmlChar *nameSpace);
xmlAttrPtr xmlSetProp(xmlNodePtr node, const xmlChar *name, const xmlChar *value);
xmlAttrPtr xmlSetNsProp(xmlNodePtr node, xmlNsPtr ns, const xmlChar *name, const xmlChar *value);
int xmlUnsetProp(xmlNodePtr node, const xmlChar *name);
int xmlUnsetNsProp(xmlNodePtr node, xmlNsPtr ns, const xmlChar *name);

/* Treats content as markup text with entity references, while xmlNewTextChild escapes it as
   needed. For arbitrary text such as "a & b", use the latter. A null ns takes over the parent's
   namespace. */
xmlNodePtr xmlNewChild(xmlNodePtr parent, xmlNsPtr ns, const xmlChar *name, const xmlChar *content);
xmlNodePtr xmlNewTextChild(xmlNodePtr parent, xmlNsPtr ns, const xmlChar *name, const xmlChar *content);
xmlNodePtr xmlNewDocNode(xmlDocPtr doc, xmlNsPtr ns, const xmlChar *name, const xmlChar *content);
xmlNodePtr xmlNewDocRawNode(xmlDocPtr doc, xmlNsPtr ns, const xmlChar *name, const xmlChar *content);
xmlNodePtr xmlNewComment(const xmlChar *content);
xmlNodePtr xmlNewDocComment(xmlDocPtr doc, const xmlChar *content);
xmlNodePtr xmlNewCDataBlock(xmlDocPtr doc, const xmlChar *content, int len);
xmlNodePtr xmlNewDocText(const xmlDoc *doc, const xmlChar *content);
xmlNodePtr xmlNewDocTextLen(xmlDocPtr doc, const xmlChar *content, int len);
xmlNodePtr xmlNewTextLen(const xmlChar *content, int len);
xmlNodePtr xmlNewDocPI(xmlDocPtr doc, const xmlChar *name, const xmlChar *content);
xmlAttrPtr xmlNewDocProp(xmlDocPtr doc, const xmlChar *name, const xmlChar *value);
xmlNodePtr xmlNewDocFragment(xmlDocPtr doc);

xmlNodePtr xmlAddNextSibling(xmlNodePtr cur, xmlNodePtr elem);
xmlNodePtr xmlAddSibling(xmlNodePtr cur, xmlNodePtr elem);
/* Returns old, now detached, which the caller still has to free or reuse. */
xmlNodePtr xmlReplaceNode(xmlNodePtr old, xmlNodePtr cur);
xmlNodePtr xmlAddChildList(xmlNodePtr parent, xmlNodePtr cur);
/* Frees cur and the siblings after it, not just the one node. */
void xmlFreeNodeList(xmlNodePtr cur);
void xmlFreeProp(xmlAttrPtr cur);
void xmlFreePropList(xmlAttrPtr cur);

/* The element calls skip text, comments and other non-element nodes, so whitespace between tags
   does not count. */
xmlNodePtr xmlFirstElementChild(xmlNodePtr parent);
xmlNodePtr xmlLastElementChild(xmlNodePtr parent);
xmlNodePtr xmlNextElementSibling(xmlNodePtr node);
xmlNodePtr xmlPreviousElementSibling(xmlNodePtr node);
unsigned long xmlChildElementCount(xmlNodePtr parent);
xmlNodePtr xmlGetLastChild(const xmlNode *parent);
int xmlNodeIsText(const xmlNode *node);
int xmlIsBlankNode(const xmlNode *node);
int xmlTextConcat(xmlNodePtr node, const xmlChar *content, int len);
/* Appends the second node's text to the first and frees the second. */
xmlNodePtr xmlTextMerge(xmlNodePtr first, xmlNodePtr second);
void xmlNodeAddContent(xmlNodePtr cur, const xmlChar *content);
void xmlNodeAddContentLen(xmlNodePtr cur, const xmlChar *content, int len);
void xmlNodeSetContentLen(xmlNodePtr cur, const xmlChar *content, int len);
long xmlGetLineNo(const xmlNode *node);
xmlChar *xmlGetNodePath(const xmlNode *node);
xmlChar *xmlNodeGetLang(const xmlNode *cur);
/* Returns 1 for preserve, 0 for default and -1 when unspecified, so nonzero does not mean
   preserve. */
int xmlNodeGetSpacePreserve(const xmlNode *cur);
xmlChar *xmlNodeGetBase(const xmlDoc *doc, const xmlNode *cur);
void xmlNodeSetLang(xmlNodePtr cur, const xmlChar *lang);
void xmlNodeSetSpacePreserve(xmlNodePtr cur, int val);
void xmlNodeSetBase(xmlNodePtr cur, const xmlChar *uri);
xmlNodePtr xmlDocCopyNode(xmlNodePtr node, xmlDocPtr doc, int extended);
xmlNodePtr xmlCopyNodeList(xmlNodePtr node);
xmlNodePtr xmlDocCopyNodeList(xmlDocPtr doc, xmlNodePtr node);
xmlDocPtr xmlCopyDoc(xmlDocPtr doc, int recursive);

xmlBufferPtr xmlBufferCreateSize(size_t size);
/* A len of -1 measures str as a zero-terminated string. */
int xmlBufferAdd(xmlBufferPtr buf, const xmlChar *str, int len);
int xmlBufferAddHead(xmlBufferPtr buf, const xmlChar *str, int len);
int xmlBufferCat(xmlBufferPtr buf, const xmlChar *str);
int xmlBufferCCat(xmlBufferPtr buf, const char *str);
void xmlBufferWriteCHAR(xmlBufferPtr buf, const xmlChar *string);
void xmlBufferWriteChar(xmlBufferPtr buf, const char *string);
void xmlBufferWriteQuotedString(xmlBufferPtr buf, const xmlChar *string);
void xmlBufferEmpty(xmlBufferPtr buf);
/* Drops len bytes from the front, not the end. It returns the number removed, or -1 on error. */
int xmlBufferShrink(xmlBufferPtr buf, unsigned int len);
/* len is extra room wanted beyond the bytes in use, whereas xmlBufferResize takes the total size. */
int xmlBufferGrow(xmlBufferPtr buf, unsigned int len);
int xmlBufferResize(xmlBufferPtr buf, unsigned int size);

/* Forward declaration of the struct behind FILE, which lets the dump calls accept streams without
   including stdio.h. */
struct __sFILE;
int xmlBufferDump(struct __sFILE *file, xmlBufferPtr buf);
int xmlSaveFile(const char *filename, xmlDocPtr cur);
int xmlSaveFormatFile(const char *filename, xmlDocPtr cur, int format);
int xmlDocDump(struct __sFILE *f, xmlDocPtr cur);
int xmlDocFormatDump(struct __sFILE *f, xmlDocPtr cur, int format);
void xmlElemDump(struct __sFILE *f, xmlDocPtr doc, xmlNodePtr cur);

/* Writes into memory when it fits and allocates otherwise: "b" and "a" give "b:a", needing len 4.
   With no prefix, ncname itself is returned. Free the result only if it is neither memory nor
   ncname. */
xmlChar *xmlBuildQName(const xmlChar *ncname, const xmlChar *prefix, xmlChar *memory, int len);
xmlChar *xmlSplitQName2(const xmlChar *name, xmlChar **prefix);
/* Returns a pointer inside name, so it must not be freed: for "svg:rect" it points to "rect" and
   *len is 3. Null means there is no prefix. */
const xmlChar *xmlSplitQName3(const xmlChar *name, int *len);
/* The four validators return 0 when the value is valid, the reverse of a boolean. A nonzero space
   permits blanks around it. */
int xmlValidateNCName(const xmlChar *value, int space);
int xmlValidateQName(const xmlChar *value, int space);
int xmlValidateName(const xmlChar *value, int space);
int xmlValidateNMToken(const xmlChar *value, int space);
/* DTDs (64-byte xmlDtd records), references, copies and lists. */
typedef struct _xmlDtd {
  void *_private;
  xmlElementType type;
  const xmlChar *name;
  struct _xmlNode *children, *last;
  struct _xmlDoc *parent;
  struct _xmlNode *next, *prev;
  struct _xmlDoc *doc;
  /* Hash tables held as opaque pointers; reach their contents through library calls. */
  void *notations, *elements, *attributes, *entities;
  const xmlChar *ExternalID;
  const xmlChar *SystemID;
  void *pentities;
} xmlDtd;
typedef xmlDtd *xmlDtdPtr;
/* Returns null if the document already has an internal subset. */
xmlDtdPtr xmlCreateIntSubset(xmlDocPtr doc, const xmlChar *name, const xmlChar *ExternalID, const xmlChar *SystemID);
xmlDtdPtr xmlNewDtd(xmlDocPtr doc, const xmlChar *name, const xmlChar *ExternalID, const xmlChar *SystemID);
xmlDtdPtr xmlGetIntSubset(xmlDocPtr doc);
void xmlFreeDtd(xmlDtdPtr cur);
xmlNodePtr xmlNewCharRef(xmlDocPtr doc, const xmlChar *name);
xmlNodePtr xmlNewReference(xmlDocPtr doc, const xmlChar *name);
xmlNsPtr xmlCopyNamespace(xmlNsPtr cur);
xmlNsPtr xmlCopyNamespaceList(xmlNsPtr cur);
xmlAttrPtr xmlCopyProp(xmlNodePtr target, xmlAttrPtr cur);
xmlAttrPtr xmlCopyPropList(xmlNodePtr target, xmlAttrPtr cur);
/* Use after moving a subtree: it redirects ns pointers to declarations in scope at the new place
   and adds those that are needed. */
int xmlReconciliateNs(xmlDocPtr doc, xmlNodePtr tree);
/* Returns a null-terminated array. Free the array with xmlFree but not its entries, which still
   belong to the tree. */
xmlNsPtr *xmlGetNsList(xmlDocPtr doc, xmlNodePtr node);
int xmlNodeBufGetContent(xmlBufferPtr buffer, xmlNodePtr cur);
xmlChar *xmlNodeListGetRawString(xmlDocPtr doc, xmlNodePtr list, int inLine);
xmlNodePtr xmlStringGetNodeList(xmlDocPtr doc, const xmlChar *value);
xmlNodePtr xmlStringLenGetNodeList(xmlDocPtr doc, const xmlChar *value, int len);
void xmlSetListDoc(xmlNodePtr list, xmlDocPtr doc);
/* Takes over name, so the caller must not free or reuse it afterwards. */
xmlAttrPtr xmlNewNsPropEatName(xmlNodePtr node, xmlNsPtr ns, xmlChar *name, const xmlChar *value);
int xmlIsXHTML(const xmlChar *systemID, const xmlChar *publicID);
int xmlGetCompressMode(void);
void xmlSetCompressMode(int mode);
int xmlGetDocCompressMode(xmlDocPtr doc);
void xmlSetDocCompressMode(xmlDocPtr doc, int mode);
/* Uses mem in place without copying, so it must outlive the buffer. */
xmlBufferPtr xmlBufferCreateStatic(void *mem, size_t size);
void xmlBufferSetAllocationScheme(xmlBufferPtr buf, xmlBufferAllocationScheme scheme);
void xmlDocDumpMemoryEnc(xmlDocPtr doc, xmlChar **mem, int *size, const char *encoding);
void xmlDocDumpFormatMemoryEnc(xmlDocPtr doc, xmlChar **mem, int *size, const char *encoding, int format);
int xmlSaveFileEnc(const char *filename, xmlDocPtr cur, const char *encoding);
int xmlSaveFormatFileEnc(const char *filename, xmlDocPtr cur, const char *encoding, int format);
#endif
