/* Our own guest header: character encodings. */
#ifndef VH_LIBXML_ENCODING_H
#define VH_LIBXML_ENCODING_H
#include <libxml/xmlstring.h>
/* Maps encodings between numeric codes, names and converter records. Detection from leading bytes
   yields a code, and a code or a name leads to a handler whose functions convert to and from
   UTF-8, the library's internal form. */
typedef enum {
  XML_CHAR_ENCODING_ERROR = -1,
  XML_CHAR_ENCODING_NONE = 0,
  XML_CHAR_ENCODING_UTF8 = 1,
  XML_CHAR_ENCODING_UTF16LE = 2,
  XML_CHAR_ENCODING_UTF16BE = 3,
  XML_CHAR_ENCODING_UCS4LE = 4,
  XML_CHAR_ENCODING_UCS4BE = 5,
  XML_CHAR_ENCODING_EBCDIC = 6,
  XML_CHAR_ENCODING_UCS2 = 9,
  XML_CHAR_ENCODING_8859_1 = 10,
  XML_CHAR_ENCODING_SHIFT_JIS = 20
} xmlCharEncoding;
/* Both lengths are in-out: capacity and available bytes on entry, bytes produced and bytes
   consumed on return. */
typedef int (*xmlCharEncodingInputFunc)(unsigned char *out, int *outlen, const unsigned char *in, int *inlen);
typedef struct _xmlCharEncodingHandler {
  char *name;
  xmlCharEncodingInputFunc input;
  xmlCharEncodingInputFunc output;
  void *iconv_in;
  void *iconv_out;
} xmlCharEncodingHandler;
typedef xmlCharEncodingHandler *xmlCharEncodingHandlerPtr;
xmlCharEncoding xmlDetectCharEncoding(const unsigned char *in, int len);
xmlCharEncoding xmlParseCharEncoding(const char *name);
const char *xmlGetCharEncodingName(xmlCharEncoding enc);
xmlCharEncodingHandlerPtr xmlFindCharEncodingHandler(const char *name);
xmlCharEncodingHandlerPtr xmlGetCharEncodingHandler(xmlCharEncoding enc);
#endif
