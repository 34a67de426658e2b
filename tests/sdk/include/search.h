/* Guest SDK: search.h: the hash table, binary trees, linear search and queues. */
#ifndef _VH_SEARCH_H
#define _VH_SEARCH_H
#include <sys/cdefs.h>
#include <sys/types.h>
__BEGIN_DECLS
typedef struct entry {
  char *key;
  void *data;
} ENTRY;
typedef enum { FIND, ENTER } ACTION;
typedef enum { preorder, postorder, endorder, leaf } VISIT;
struct que_elem {
  struct que_elem *next;
  struct que_elem *prev;
};
int hcreate(size_t);
void hdestroy(void);
ENTRY *hsearch(ENTRY, ACTION);
void *lfind(const void *, const void *, size_t *, size_t, int (*)(const void *, const void *));
void *lsearch(const void *, void *, size_t *, size_t, int (*)(const void *, const void *));
void insque(void *, void *);
void remque(void *);
void *tdelete(const void *, void **, int (*)(const void *, const void *));
void *tfind(const void *, void * const *, int (*)(const void *, const void *));
void *tsearch(const void *, void **, int (*)(const void *, const void *));
void twalk(const void *, void (*)(const void *, VISIT, int));
__END_DECLS
#endif
