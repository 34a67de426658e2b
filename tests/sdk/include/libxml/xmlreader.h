/* Our own guest header: the text reader. */
#ifndef VH_LIBXML_XMLREADER_H
#define VH_LIBXML_XMLREADER_H
#include <libxml/parser.h>
/* Walks an XML document one node at a time, with a cursor in place of a full tree. A reader is
   created over memory, a file, a descriptor, callbacks or an existing document, then advanced by
   the read calls. The name, value and attribute calls all describe the node under the cursor, so
   their answers change after each advance. Moving to an attribute shifts the cursor within the
   current element until it is moved back or the reader advances. */
typedef struct _xmlTextReader *xmlTextReaderPtr;
/* The numbering has gaps: 5, 6 and 9 to 13 have no name here, so a switch over node types needs a
   default branch. */
typedef enum {
  XML_READER_TYPE_NONE = 0,
  XML_READER_TYPE_ELEMENT = 1,
  XML_READER_TYPE_ATTRIBUTE = 2,
  XML_READER_TYPE_TEXT = 3,
  XML_READER_TYPE_CDATA = 4,
  XML_READER_TYPE_PROCESSING_INSTRUCTION = 7,
  XML_READER_TYPE_COMMENT = 8,
  XML_READER_TYPE_SIGNIFICANT_WHITESPACE = 14,
  XML_READER_TYPE_END_ELEMENT = 15
} xmlReaderTypes;
typedef void (*xmlTextReaderErrorFunc)(void *arg, const char *msg, int severity, void *locator);
xmlTextReaderPtr xmlReaderForMemory(const char *buffer, int size, const char *URL, const char *encoding, int options);
xmlTextReaderPtr xmlReaderForDoc(const xmlChar *cur, const char *URL, const char *encoding, int options);
xmlTextReaderPtr xmlReaderForFile(const char *filename, const char *encoding, int options);
xmlTextReaderPtr xmlReaderForIO(xmlInputReadCallback ioread, xmlInputCloseCallback ioclose, void *ioctx,
                                const char *URL, const char *encoding, int options);
xmlTextReaderPtr xmlReaderWalker(xmlDocPtr doc);
/* Restarts an existing reader on new input, which saves allocating another; the result is a status
   and not a new pointer. */
int xmlReaderNewMemory(xmlTextReaderPtr reader, const char *buffer, int size, const char *URL, const char *encoding,
                       int options);
void xmlFreeTextReader(xmlTextReaderPtr reader);
int xmlTextReaderClose(xmlTextReaderPtr reader);
/* Returns 1 when a node was reached, 0 at the end of the input and -1 on a parse error, so a loop
   must test for 1 and not merely for nonzero. */
int xmlTextReaderRead(xmlTextReaderPtr reader);
/* Skips the subtree below the current node, whereas a plain read would descend into it. */
int xmlTextReaderNext(xmlTextReaderPtr reader);
int xmlTextReaderNextSibling(xmlTextReaderPtr reader);
int xmlTextReaderReadState(xmlTextReaderPtr reader);
int xmlTextReaderNodeType(xmlTextReaderPtr reader);
/* The Const variants return strings the reader owns, which must not be freed; the variants
   returning a plain xmlChar pointer hand over a copy to be released with xmlFree. */
const xmlChar *xmlTextReaderConstName(xmlTextReaderPtr reader);
xmlChar *xmlTextReaderName(xmlTextReaderPtr reader);
const xmlChar *xmlTextReaderConstLocalName(xmlTextReaderPtr reader);
xmlChar *xmlTextReaderLocalName(xmlTextReaderPtr reader);
const xmlChar *xmlTextReaderConstPrefix(xmlTextReaderPtr reader);
const xmlChar *xmlTextReaderConstNamespaceUri(xmlTextReaderPtr reader);
const xmlChar *xmlTextReaderConstValue(xmlTextReaderPtr reader);
xmlChar *xmlTextReaderValue(xmlTextReaderPtr reader);
const xmlChar *xmlTextReaderConstXmlLang(xmlTextReaderPtr reader);
const xmlChar *xmlTextReaderConstEncoding(xmlTextReaderPtr reader);
const xmlChar *xmlTextReaderConstXmlVersion(xmlTextReaderPtr reader);
const xmlChar *xmlTextReaderConstString(xmlTextReaderPtr reader, const xmlChar *str);
int xmlTextReaderHasValue(xmlTextReaderPtr reader);
int xmlTextReaderDepth(xmlTextReaderPtr reader);
/* An element written as <a/> produces no end-element node, while <a></a> does. Code that keeps its
   own stack of open elements must ask this before pushing. */
int xmlTextReaderIsEmptyElement(xmlTextReaderPtr reader);
int xmlTextReaderAttributeCount(xmlTextReaderPtr reader);
int xmlTextReaderHasAttributes(xmlTextReaderPtr reader);
xmlChar *xmlTextReaderGetAttribute(xmlTextReaderPtr reader, const xmlChar *name);
xmlChar *xmlTextReaderGetAttributeNo(xmlTextReaderPtr reader, int no);
xmlChar *xmlTextReaderGetAttributeNs(xmlTextReaderPtr reader, const xmlChar *localName, const xmlChar *namespaceURI);
int xmlTextReaderMoveToAttribute(xmlTextReaderPtr reader, const xmlChar *name);
int xmlTextReaderMoveToAttributeNo(xmlTextReaderPtr reader, int no);
int xmlTextReaderMoveToFirstAttribute(xmlTextReaderPtr reader);
int xmlTextReaderMoveToNextAttribute(xmlTextReaderPtr reader);
/* Puts the cursor back on the element that owns the current attribute, which is needed before
   asking for the element's own name again. */
int xmlTextReaderMoveToElement(xmlTextReaderPtr reader);
int xmlTextReaderReadAttributeValue(xmlTextReaderPtr reader);
int xmlTextReaderIsNamespaceDecl(xmlTextReaderPtr reader);
xmlChar *xmlTextReaderLookupNamespace(xmlTextReaderPtr reader, const xmlChar *prefix);
xmlChar *xmlTextReaderReadString(xmlTextReaderPtr reader);
xmlChar *xmlTextReaderReadInnerXml(xmlTextReaderPtr reader);
xmlChar *xmlTextReaderReadOuterXml(xmlTextReaderPtr reader);
xmlNodePtr xmlTextReaderCurrentNode(xmlTextReaderPtr reader);
/* Reads ahead until the whole subtree of the current node is built. The nodes still belong to the
   reader and last only until it advances. */
xmlNodePtr xmlTextReaderExpand(xmlTextReaderPtr reader);
xmlDocPtr xmlTextReaderCurrentDoc(xmlTextReaderPtr reader);
int xmlTextReaderStandalone(xmlTextReaderPtr reader);
int xmlTextReaderQuoteChar(xmlTextReaderPtr reader);
int xmlTextReaderIsValid(xmlTextReaderPtr reader);
int xmlTextReaderGetParserLineNumber(xmlTextReaderPtr reader);
int xmlTextReaderGetParserProp(xmlTextReaderPtr reader, int prop);
int xmlTextReaderSetParserProp(xmlTextReaderPtr reader, int prop, int value);
void xmlTextReaderSetErrorHandler(xmlTextReaderPtr reader, xmlTextReaderErrorFunc f, void *arg);
/* Readers over an input buffer or a descriptor; what a reader consumed; patterns and schemas. */
#include <libxml/xmlIO.h>
xmlTextReaderPtr xmlNewTextReader(xmlParserInputBufferPtr input, const char *URI);
xmlTextReaderPtr xmlReaderForFd(int fd, const char *URL, const char *encoding, int options);
long xmlTextReaderByteConsumed(xmlTextReaderPtr reader);
xmlParserInputBufferPtr xmlTextReaderGetRemainder(xmlTextReaderPtr reader);
int xmlTextReaderPreservePattern(xmlTextReaderPtr reader, const xmlChar *pattern, const xmlChar **namespaces);
/* Validation has to be switched on before the first read, because nodes are checked as they stream
   past. */
int xmlTextReaderSchemaValidate(xmlTextReaderPtr reader, const char *xsd);
int xmlTextReaderRelaxNGValidate(xmlTextReaderPtr reader, const char *rng);
#endif
