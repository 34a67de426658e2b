/* Guest SDK: assert, printed by the program itself. */
#undef assert
#ifdef NDEBUG
#define assert(e) ((void)0)
#else
#include <stdio.h>
#include <stdlib.h>
#define assert(e) ((e) ? (void)0 : (fprintf(stderr, "assertion failed: %s, file %s, line %d\n", #e, __FILE__, __LINE__), abort()))
#endif
