/* Our own minimal guest header: the library's string type and string functions. */
#ifndef VH_LIBXML_XMLSTRING_H
#define VH_LIBXML_XMLSTRING_H

/* Treats text as zero-terminated UTF-8 held in unsigned bytes. The plain functions count bytes,
   while most of the UTF8 ones count characters, so lengths from one family must not be passed to
   the other. Functions returning a non-const pointer give memory to be released with xmlFree. */
typedef unsigned char xmlChar;

xmlChar *xmlStrdup(const xmlChar *cur);
int xmlStrlen(const xmlChar *str);
int xmlStrEqual(const xmlChar *str1, const xmlChar *str2);
int xmlStrcmp(const xmlChar *str1, const xmlChar *str2);
xmlChar *xmlStrsub(const xmlChar *str, int start, int len);
xmlChar *xmlStrndup(const xmlChar *cur, int len);
xmlChar *xmlCharStrdup(const char *cur);
xmlChar *xmlCharStrndup(const char *cur, int len);
/* Reallocates its first argument, so the old pointer must be replaced by the result. */
xmlChar *xmlStrcat(xmlChar *cur, const xmlChar *add);
xmlChar *xmlStrncat(xmlChar *cur, const xmlChar *add, int len);
/* Leaves both inputs alone and allocates the joined string. */
xmlChar *xmlStrncatNew(const xmlChar *str1, const xmlChar *str2, int len);
int xmlStrncmp(const xmlChar *str1, const xmlChar *str2, int len);
int xmlStrcasecmp(const xmlChar *str1, const xmlChar *str2);
int xmlStrncasecmp(const xmlChar *str1, const xmlChar *str2, int len);
int xmlStrQEqual(const xmlChar *pref, const xmlChar *name, const xmlChar *str);
const xmlChar *xmlStrchr(const xmlChar *str, xmlChar val);
const xmlChar *xmlStrstr(const xmlChar *str, const xmlChar *val);
const xmlChar *xmlStrcasestr(const xmlChar *str, const xmlChar *val);
int xmlStrPrintf(xmlChar *buf, int len, const xmlChar *msg, ...);
int xmlUTF8Size(const xmlChar *utf);
int xmlUTF8Strlen(const xmlChar *utf);
int xmlUTF8Charcmp(const xmlChar *utf1, const xmlChar *utf2);
/* Converts a character count to bytes: two characters of "éa" take 2 + 1 = 3 bytes. */
int xmlUTF8Strsize(const xmlChar *utf, int len);
xmlChar *xmlUTF8Strndup(const xmlChar *utf, int len);
const xmlChar *xmlUTF8Strpos(const xmlChar *utf, int pos);
int xmlUTF8Strloc(const xmlChar *utf, const xmlChar *utfchar);
xmlChar *xmlUTF8Strsub(const xmlChar *utf, int start, int len);
int xmlCheckUTF8(const unsigned char *utf);
/* The length is read as the bytes available and written back as the bytes used by the character. */
int xmlGetUTF8Char(const unsigned char *utf, int *len);

#endif
