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

#endif
