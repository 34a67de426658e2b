/* Our own minimal guest header: the library's string type and string functions. */
#ifndef VH_LIBXML_XMLSTRING_H
#define VH_LIBXML_XMLSTRING_H

typedef unsigned char xmlChar;

xmlChar *xmlStrdup(const xmlChar *cur);
int xmlStrlen(const xmlChar *str);
int xmlStrEqual(const xmlChar *str1, const xmlChar *str2);
int xmlStrcmp(const xmlChar *str1, const xmlChar *str2);
xmlChar *xmlStrsub(const xmlChar *str, int start, int len);

#endif
