/* Our own minimal guest header: reading a document from memory or from a string. */
#ifndef VH_LIBXML_PARSER_H
#define VH_LIBXML_PARSER_H

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

/* Declares three ways to parse: whole-document calls that return a tree, a context fed in chunks,
   and SAX parsing that reports events to callbacks. Option bits are ORed together and passed to
   the Read calls or xmlCtxtUseOptions. A returned tree belongs to the caller and is freed with
   xmlFreeDoc. */
typedef enum {
  XML_PARSE_RECOVER = 1,
  /* Turns entity substitution on: references are replaced by their content instead of being kept
     as reference nodes. */
  XML_PARSE_NOENT = 2,
  XML_PARSE_NOERROR = 32,
  XML_PARSE_NOWARNING = 64,
  XML_PARSE_NOBLANKS = 256,
  XML_PARSE_NONET = 2048,
  XML_PARSE_NOCDATA = 16384
} xmlParserOption;

/* Takes size bytes, so the buffer needs no terminating zero. Returns null for a malformed document
   unless XML_PARSE_RECOVER is set. */
xmlDocPtr xmlReadMemory(const char *buffer, int size, const char *URL, const char *encoding, int options);
xmlDocPtr xmlParseDoc(const xmlChar *cur);
xmlDocPtr xmlParseMemory(const char *buffer, int size);
xmlDocPtr xmlReadDoc(const xmlChar *cur, const char *URL, const char *encoding, int options);
xmlDocPtr xmlReadFile(const char *filename, const char *encoding, int options);
xmlDocPtr xmlParseFile(const char *filename);
/* Returns the number of bytes placed in buffer, 0 at the end of input and -1 on error. */
typedef int (*xmlInputReadCallback)(void *context, char *buffer, int len);
typedef int (*xmlInputCloseCallback)(void *context);
xmlDocPtr xmlReadIO(xmlInputReadCallback ioread, xmlInputCloseCallback ioclose, void *ioctx, const char *URL,
                    const char *encoding, int options);
/* Leaves the descriptor open; closing it remains the caller's job. */
xmlDocPtr xmlReadFd(int fd, const char *URL, const char *encoding, int options);
/* Frees the library's global state, not a particular parser, so call it once after the last use of
   the library in the process. */
void xmlCleanupParser(void);
int xmlKeepBlanksDefault(int val);
extern const char *xmlParserVersion;

/* The SAX handler: the callbacks the system calls, in the library's order; the rest are
 * placeholders of the same size. */
typedef void (*startDocumentSAXFunc)(void *ctx);
typedef void (*endDocumentSAXFunc)(void *ctx);
/* atts alternates names and values and ends with a null; it is null itself when the element has no
   attributes. */
typedef void (*startElementSAXFunc)(void *ctx, const xmlChar *name, const xmlChar **atts);
typedef void (*endElementSAXFunc)(void *ctx, const xmlChar *name);
/* ch is not zero-terminated; read exactly len bytes. One run of text may arrive in several calls,
   so a receiver has to accumulate it. */
typedef void (*charactersSAXFunc)(void *ctx, const xmlChar *ch, int len);
typedef void (*processingInstructionSAXFunc)(void *ctx, const xmlChar *target, const xmlChar *data);
typedef void (*commentSAXFunc)(void *ctx, const xmlChar *value);
typedef void (*cdataBlockSAXFunc)(void *ctx, const xmlChar *value, int len);
typedef void (*errorSAXFunc)(void *ctx, const char *msg, ...);
/* namespaces holds prefix and URI pairs. attributes holds five pointers per attribute: local name,
   prefix, URI, value start and value end. The value of attribute 1 starts at attributes[8] and its
   length is attributes[9] - attributes[8], with no terminating zero. */
typedef void (*startElementNsSAX2Func)(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *URI,
                                       int nb_namespaces, const xmlChar **namespaces, int nb_attributes,
                                       int nb_defaulted, const xmlChar **attributes);
typedef void (*endElementNsSAX2Func)(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *URI);
#define XML_SAX2_MAGIC 0xDEEDBEAF
typedef struct _xmlSAXHandler {
  /* Twelve pointers, 48 bytes, that keep startDocument at its offset; removing one shifts every
     callback after it. */
  void *internalSubset, *isStandalone, *hasInternalSubset, *hasExternalSubset, *resolveEntity, *getEntity,
      *entityDecl, *notationDecl, *attributeDecl, *elementDecl, *unparsedEntityDecl, *setDocumentLocator;
  startDocumentSAXFunc startDocument;
  endDocumentSAXFunc endDocument;
  startElementSAXFunc startElement;
  endElementSAXFunc endElement;
  void *reference;
  charactersSAXFunc characters;
  charactersSAXFunc ignorableWhitespace;
  processingInstructionSAXFunc processingInstruction;
  commentSAXFunc comment;
  errorSAXFunc warning;
  errorSAXFunc error;
  /* The library reports fatal errors through error, so a handler set here alone would miss them. */
  errorSAXFunc fatalError;
  void *getParameterEntity;
  cdataBlockSAXFunc cdataBlock;
  void *externalSubset;
  /* Must equal XML_SAX2_MAGIC for the library to use the namespace-aware callbacks and serror
     below. */
  unsigned int initialized;
  void *_private;
  startElementNsSAX2Func startElementNs;
  endElementNsSAX2Func endElementNs;
  xmlStructuredErrorFunc serror;
} xmlSAXHandler;
typedef xmlSAXHandler *xmlSAXHandlerPtr;

/* The leading fields of a parser context. */
typedef struct _xmlParserCtxt {
  /* The library allocates contexts, which extend beyond these fields; never create one from
     sizeof(xmlParserCtxt). */
  xmlSAXHandler *sax;
  void *userData;
  /* Not released by xmlFreeParserCtxt: take the tree from here and free it separately, even after
     a failed parse. */
  xmlDocPtr myDoc;
  int wellFormed;
} xmlParserCtxt;
typedef xmlParserCtxt *xmlParserCtxtPtr;

/* A null sax builds a tree in myDoc. The first chunk helps to detect the encoding, for which four
   bytes are enough. */
xmlParserCtxtPtr xmlCreatePushParserCtxt(xmlSAXHandlerPtr sax, void *user_data, const char *chunk, int size,
                                         const char *filename);
/* Pass a nonzero terminate on the last call, which may have size 0; otherwise the end of the
   document is not processed. Returns 0 or an error code. */
int xmlParseChunk(xmlParserCtxtPtr ctxt, const char *chunk, int size, int terminate);
xmlParserCtxtPtr xmlCreateMemoryParserCtxt(const char *buffer, int size);
xmlParserCtxtPtr xmlCreateDocParserCtxt(const xmlChar *cur);
xmlParserCtxtPtr xmlNewParserCtxt(void);
int xmlParseDocument(xmlParserCtxtPtr ctxt);
void xmlCtxtReset(xmlParserCtxtPtr ctxt);
int xmlCtxtUseOptions(xmlParserCtxtPtr ctxt, int options);
void xmlStopParser(xmlParserCtxtPtr ctxt);
void xmlFreeParserCtxt(xmlParserCtxtPtr ctxt);
xmlErrorPtr xmlCtxtGetLastError(void *ctx);
xmlDocPtr xmlCtxtReadMemory(xmlParserCtxtPtr ctxt, const char *buffer, int size, const char *URL, const char *encoding,
                            int options);
xmlDocPtr xmlCtxtReadDoc(xmlParserCtxtPtr ctxt, const xmlChar *cur, const char *URL, const char *encoding, int options);

/* The SAX entry points, the recovering and content parses, and the parser's own helpers. */
int xmlSAXVersion(xmlSAXHandler *hdlr, int version);
void xmlSAX2InitDefaultSAXHandler(xmlSAXHandler *hdlr, int warning);
xmlDocPtr xmlSAXParseMemory(xmlSAXHandlerPtr sax, const char *buffer, int size, int recovery);
xmlDocPtr xmlSAXParseDoc(xmlSAXHandlerPtr sax, const xmlChar *cur, int recovery);
int xmlSAXUserParseMemory(xmlSAXHandlerPtr sax, void *user_data, const char *buffer, int size);
xmlDocPtr xmlRecoverMemory(const char *buffer, int size);
xmlDocPtr xmlRecoverDoc(const xmlChar *cur);
int xmlParseBalancedChunkMemory(xmlDocPtr doc, xmlSAXHandlerPtr sax, void *user_data, int depth,
                                const xmlChar *string, xmlNodePtr *lst);
int xmlParseInNodeContext(xmlNodePtr node, const char *data, int datalen, int options, xmlNodePtr *lst);
int xmlParseExtParsedEnt(xmlParserCtxtPtr ctxt);
long xmlByteConsumed(xmlParserCtxtPtr ctxt);
int xmlHasFeature(int feature);
typedef void *(*xmlExternalEntityLoader)(const char *URL, const char *ID, xmlParserCtxtPtr context);
xmlExternalEntityLoader xmlGetExternalEntityLoader(void);
/* Replaces the loader for the whole process; keep the result of xmlGetExternalEntityLoader if the
   earlier one has to be restored. */
void xmlSetExternalEntityLoader(xmlExternalEntityLoader f);
void xmlParserError(void *ctx, const char *msg, ...);
void xmlParserWarning(void *ctx, const char *msg, ...);
#endif
