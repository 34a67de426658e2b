/* Our own minimal guest header: the last-error record (52 bytes) and its functions. */
#ifndef VH_LIBXML_XMLERROR_H
#define VH_LIBXML_XMLERROR_H

/* Holds the record of the library's last error, the calls that fetch, copy and clear it, and the
   callback types that receive errors as they occur. */
typedef enum { XML_ERR_NONE = 0, XML_ERR_WARNING = 1, XML_ERR_ERROR = 2, XML_ERR_FATAL = 3 } xmlErrorLevel;

/* Thirteen four-byte fields in the 32-bit layout make up the 52 bytes, so adding or reordering one
   shifts every later offset. */
typedef struct _xmlError {
  int domain;
  int code;
  char *message;
  xmlErrorLevel level;
  char *file;
  int line;
  char *str1;
  char *str2;
  char *str3;
  int int1;
  int int2;
  void *ctxt;
  void *node;
} xmlError;
typedef xmlError *xmlErrorPtr;

xmlErrorPtr xmlGetLastError(void);
void xmlResetLastError(void);
typedef void (*xmlGenericErrorFunc)(void *ctx, const char *msg, ...);
typedef void (*xmlStructuredErrorFunc)(void *userData, xmlErrorPtr error);
void xmlSetGenericErrorFunc(void *ctx, xmlGenericErrorFunc handler);
void xmlSetStructuredErrorFunc(void *ctx, xmlStructuredErrorFunc handler);
void initGenericErrorDefaultFunc(xmlGenericErrorFunc *handler);
void xmlResetError(xmlErrorPtr err);
/* Strings already held by the target are released, so it must be zeroed or hold an earlier copy. */
int xmlCopyError(xmlErrorPtr from, xmlErrorPtr to);

#endif
