/* Our own minimal guest header: the library's deallocator, a variable holding a function. */
#ifndef VH_LIBXML_XMLMEMORY_H
#define VH_LIBXML_XMLMEMORY_H

typedef void (*xmlFreeFunc)(void *mem);
extern xmlFreeFunc xmlFree;
typedef void *(*xmlMallocFunc)(unsigned long size);
typedef void *(*xmlReallocFunc)(void *mem, unsigned long size);
typedef char *(*xmlStrdupFunc)(const char *str);
extern xmlMallocFunc xmlMalloc;
extern xmlReallocFunc xmlRealloc;
extern xmlStrdupFunc xmlMemStrdup;
int xmlMemSetup(xmlFreeFunc freeFunc, xmlMallocFunc mallocFunc, xmlReallocFunc reallocFunc, xmlStrdupFunc strdupFunc);
int xmlMemGet(xmlFreeFunc *freeFunc, xmlMallocFunc *mallocFunc, xmlReallocFunc *reallocFunc, xmlStrdupFunc *strdupFunc);

#endif
