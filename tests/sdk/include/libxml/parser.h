/* Our own minimal guest header: reading a document from memory or from a string. */
#ifndef VH_LIBXML_PARSER_H
#define VH_LIBXML_PARSER_H

#include <libxml/tree.h>

typedef enum {
  XML_PARSE_RECOVER = 1,
  XML_PARSE_NOENT = 2,
  XML_PARSE_NOERROR = 32,
  XML_PARSE_NOWARNING = 64,
  XML_PARSE_NOBLANKS = 256,
  XML_PARSE_NONET = 2048,
  XML_PARSE_NOCDATA = 16384
} xmlParserOption;

xmlDocPtr xmlReadMemory(const char *buffer, int size, const char *URL, const char *encoding, int options);
xmlDocPtr xmlParseDoc(const xmlChar *cur);
xmlDocPtr xmlParseMemory(const char *buffer, int size);
xmlDocPtr xmlReadDoc(const xmlChar *cur, const char *URL, const char *encoding, int options);
xmlDocPtr xmlReadFile(const char *filename, const char *encoding, int options);
xmlDocPtr xmlParseFile(const char *filename);
typedef int (*xmlInputReadCallback)(void *context, char *buffer, int len);
typedef int (*xmlInputCloseCallback)(void *context);
xmlDocPtr xmlReadIO(xmlInputReadCallback ioread, xmlInputCloseCallback ioclose, void *ioctx, const char *URL,
                    const char *encoding, int options);
xmlDocPtr xmlReadFd(int fd, const char *URL, const char *encoding, int options);
void xmlCleanupParser(void);
int xmlKeepBlanksDefault(int val);
extern const char *xmlParserVersion;

#endif
