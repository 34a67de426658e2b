/* Our own minimal guest header: output buffers that hand their bytes to the app's callbacks. */
#ifndef VH_LIBXML_XMLIO_H
#define VH_LIBXML_XMLIO_H

#include <libxml/tree.h>

/* Declares buffered byte streams on both sides of the library. Output passes through an optional
   encoder to a write callback, file or memory buffer; input is pulled by a read callback or pushed
   by the caller. Output may stay buffered until a flush or close. */
typedef int (*xmlOutputWriteCallback)(void *context, const char *buffer, int len);
typedef int (*xmlOutputCloseCallback)(void *context);

typedef struct _xmlCharEncodingHandler xmlCharEncodingHandler;
typedef xmlCharEncodingHandler *xmlCharEncodingHandlerPtr;

/* Completes the type that tree.h leaves incomplete. */
struct _xmlOutputBuffer {
  /* The ioctx given at creation, handed back unchanged to both callbacks. */
  void *context;
  xmlOutputWriteCallback writecallback;
  xmlOutputCloseCallback closecallback;
  xmlCharEncodingHandlerPtr encoder;
  void *buffer;
  void *conv;
  int written;
  int error;
};

/* A null encoder leaves the output in UTF-8. */
xmlOutputBufferPtr xmlOutputBufferCreateIO(xmlOutputWriteCallback iowrite, xmlOutputCloseCallback ioclose,
                                           void *ioctx, xmlCharEncodingHandlerPtr encoder);
int xmlOutputBufferFlush(xmlOutputBufferPtr out);
/* Flushes, calls the close callback and frees the buffer, so out is invalid afterwards. Returns
   the bytes written, or a negative value on error. */
int xmlOutputBufferClose(xmlOutputBufferPtr out);

/* Output buffers over a buffer, a descriptor, a stream or a file; parser input buffers. */
xmlOutputBufferPtr xmlAllocOutputBuffer(xmlCharEncodingHandlerPtr encoder);
xmlOutputBufferPtr xmlOutputBufferCreateBuffer(xmlBufferPtr buffer, xmlCharEncodingHandlerPtr encoder);
/* Closing the buffer does not close fd. */
xmlOutputBufferPtr xmlOutputBufferCreateFd(int fd, xmlCharEncodingHandlerPtr encoder);
xmlOutputBufferPtr xmlOutputBufferCreateFilename(const char *URI, xmlCharEncodingHandlerPtr encoder, int compression);
/* The length comes before the data, unlike in xmlBufferAdd. */
int xmlOutputBufferWrite(xmlOutputBufferPtr out, int len, const char *buf);
int xmlOutputBufferWriteString(xmlOutputBufferPtr out, const char *str);
typedef int (*xmlCharEncodingOutputFunc)(unsigned char *out, int *outlen, const unsigned char *in, int *inlen);
int xmlOutputBufferWriteEscape(xmlOutputBufferPtr out, const xmlChar *str, xmlCharEncodingOutputFunc escaping);
/* Also closes buf, as xmlSaveFormatFileTo does; do not call xmlOutputBufferClose on it again. */
int xmlSaveFileTo(xmlOutputBufferPtr buf, xmlDocPtr cur, const char *encoding);
int xmlSaveFormatFileTo(xmlOutputBufferPtr buf, xmlDocPtr cur, const char *encoding, int format);
typedef int (*xmlInputReadCallbackIO)(void *context, char *buffer, int len);
typedef struct _xmlParserInputBuffer {
  void *context;
  xmlInputReadCallbackIO readcallback;
  int (*closecallback)(void *context);
  void *encoder;
  xmlBufferPtr buffer;
  /* Holds input bytes before conversion when an encoder is in use; buffer receives the UTF-8 text. */
  xmlBufferPtr raw;
  int compressed;
  int error;
  unsigned long rawconsumed;
} xmlParserInputBuffer;
typedef xmlParserInputBuffer *xmlParserInputBufferPtr;
xmlParserInputBufferPtr xmlAllocParserInputBuffer(int enc);
xmlParserInputBufferPtr xmlParserInputBufferCreateMem(const char *mem, int size, int enc);
/* Refers to mem rather than copying it, so the memory must stay unchanged until the buffer is
   freed. */
xmlParserInputBufferPtr xmlParserInputBufferCreateStatic(const char *mem, int size, int enc);
xmlParserInputBufferPtr xmlParserInputBufferCreateFd(int fd, int enc);
xmlParserInputBufferPtr xmlParserInputBufferCreateFilename(const char *URI, int enc);
xmlParserInputBufferPtr xmlParserInputBufferCreateIO(xmlInputReadCallbackIO ioread, int (*ioclose)(void *),
                                                     void *ioctx, int enc);
int xmlParserInputBufferGrow(xmlParserInputBufferPtr in, int len);
int xmlParserInputBufferRead(xmlParserInputBufferPtr in, int len);
int xmlParserInputBufferPush(xmlParserInputBufferPtr in, int len, const char *buf);
void xmlFreeParserInputBuffer(xmlParserInputBufferPtr in);
#endif
