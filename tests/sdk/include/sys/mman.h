/* Guest SDK: memory mappings. */
#ifndef _VH_SYS_MMAN_H
#define _VH_SYS_MMAN_H
#include <sys/types.h>
/* Declares calls that map files or anonymous memory, change protection, flush and unmap. mmap
   signals failure with MAP_FAILED, an all-ones pointer, so a null test misses it. */
__BEGIN_DECLS
#define PROT_NONE 0
#define PROT_READ 1
#define PROT_WRITE 2
#define MAP_SHARED 0x1
#define MAP_PRIVATE 0x2
#define MAP_FIXED 0x10
#define MAP_ANON 0x1000
#define MAP_FAILED ((void *)-1)
void *mmap(void *, size_t, int, int, int, off_t);
int munmap(void *, size_t);
/* The address must be page-aligned, and protection changes for whole pages. */
int mprotect(void *, size_t, int);
#define MS_ASYNC 0x0001
#define MS_INVALIDATE 0x0002
#define MS_SYNC 0x0010
#define MADV_NORMAL 0
#define MADV_RANDOM 1
#define MADV_SEQUENTIAL 2
#define MADV_WILLNEED 3
#define MADV_DONTNEED 4
#define MADV_FREE 5
#define VM_INHERIT_SHARE 0
/* MS_SYNC waits for the write to finish; MS_ASYNC just schedules it. */
int msync(void *, size_t, int);
int madvise(void *, size_t, int);
int mincore(const void *, size_t, char *);
int minherit(void *, size_t, int);
int mlock(const void *, size_t);
int munlock(const void *, size_t);
__END_DECLS
#endif
