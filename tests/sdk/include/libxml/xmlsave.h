/* Our own guest header: the save module. */
#ifndef VH_LIBXML_XMLSAVE_H
#define VH_LIBXML_XMLSAVE_H
#include <libxml/xmlIO.h>
/* Serialises a document or a single node to a buffer, descriptor, file or callback. A context is
   opened for one target, given documents or nodes, then closed, which flushes pending output and
   frees it. Options are separate bits: format without declaration is 1 | 2 = 3. */
typedef enum { XML_SAVE_FORMAT = 1, XML_SAVE_NO_DECL = 2, XML_SAVE_NO_EMPTY = 4, XML_SAVE_NO_XHTML = 8 } xmlSaveOption;
typedef struct _xmlSaveCtxt *xmlSaveCtxtPtr;
xmlSaveCtxtPtr xmlSaveToBuffer(xmlBufferPtr buffer, const char *encoding, int options);
xmlSaveCtxtPtr xmlSaveToFd(int fd, const char *encoding, int options);
xmlSaveCtxtPtr xmlSaveToFilename(const char *filename, const char *encoding, int options);
xmlSaveCtxtPtr xmlSaveToIO(xmlOutputWriteCallback iowrite, xmlOutputCloseCallback ioclose, void *ioctx,
                           const char *encoding, int options);
long xmlSaveDoc(xmlSaveCtxtPtr ctxt, xmlDocPtr doc);
long xmlSaveTree(xmlSaveCtxtPtr ctxt, xmlNodePtr node);
int xmlSaveFlush(xmlSaveCtxtPtr ctxt);
int xmlSaveClose(xmlSaveCtxtPtr ctxt);
#endif
