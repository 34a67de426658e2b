/* Our own guest header: URI references, 44-byte xmlURI records. */
#ifndef VH_LIBXML_URI_H
#define VH_LIBXML_URI_H
#include <libxml/xmlstring.h>
/* Splits URI references into parts, joins them again and escapes them. xmlFreeURI frees a record
   with its strings. */
typedef struct _xmlURI {
  char *scheme;
  char *opaque;
  char *authority;
  char *server;
  char *user;
  int port;
  char *path;
  char *query;
  char *fragment;
  int cleanup;
  char *query_raw;
} xmlURI;
typedef xmlURI *xmlURIPtr;
xmlURIPtr xmlCreateURI(void);
xmlURIPtr xmlParseURI(const char *str);
void xmlFreeURI(xmlURIPtr uri);
xmlChar *xmlSaveUri(xmlURIPtr uri);
/* Resolves URI against base: "c.xml" against "/a/b.xml" gives "/a/c.xml". Free the result with
   xmlFree. */
xmlChar *xmlBuildURI(const xmlChar *URI, const xmlChar *base);
xmlChar *xmlURIEscapeStr(const xmlChar *str, const xmlChar *list);
char *xmlURIUnescapeString(const char *str, int len, char *target);
xmlChar *xmlCanonicPath(const xmlChar *path);
xmlChar *xmlPathToURI(const xmlChar *path);
#endif
