/* Guest SDK: the Blocks runtime. */
#ifndef _VH_BLOCK_H
#define _VH_BLOCK_H
#include <sys/cdefs.h>
/* Declares copy and release for blocks; each Block_copy needs one matching Block_release. */
__BEGIN_DECLS
void *_Block_copy(const void *);
void _Block_release(const void *);
__END_DECLS
#define Block_copy(b) ((__typeof(b))_Block_copy((const void *)(b)))
#define Block_release(b) _Block_release((const void *)(b))
#endif
