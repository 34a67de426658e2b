/* Our own minimal guest header: the library's deallocator, a variable holding a function. */
#ifndef VH_LIBXML_XMLMEMORY_H
#define VH_LIBXML_XMLMEMORY_H

typedef void (*xmlFreeFunc)(void *mem);
extern xmlFreeFunc xmlFree;

#endif
