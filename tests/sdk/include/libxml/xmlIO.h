/* Our own minimal guest header: output buffers that hand their bytes to the app's callbacks. */
#ifndef VH_LIBXML_XMLIO_H
#define VH_LIBXML_XMLIO_H

#include <libxml/tree.h>

typedef int (*xmlOutputWriteCallback)(void *context, const char *buffer, int len);
typedef int (*xmlOutputCloseCallback)(void *context);

typedef struct _xmlCharEncodingHandler xmlCharEncodingHandler;
typedef xmlCharEncodingHandler *xmlCharEncodingHandlerPtr;

struct _xmlOutputBuffer {
  void *context;
  xmlOutputWriteCallback writecallback;
  xmlOutputCloseCallback closecallback;
  xmlCharEncodingHandlerPtr encoder;
  void *buffer;
  void *conv;
  int written;
  int error;
};

xmlOutputBufferPtr xmlOutputBufferCreateIO(xmlOutputWriteCallback iowrite, xmlOutputCloseCallback ioclose,
                                           void *ioctx, xmlCharEncodingHandlerPtr encoder);
int xmlOutputBufferFlush(xmlOutputBufferPtr out);
int xmlOutputBufferClose(xmlOutputBufferPtr out);

#endif
