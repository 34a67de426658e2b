/* Guest SDK: the loader's image queries. */
#ifndef _VH_MACH_O_DYLD_H
#define _VH_MACH_O_DYLD_H
#include <stdint.h>
#include <sys/cdefs.h>
/* Lists the loaded images by index, and reports library versions and the executable's path. */
__BEGIN_DECLS
struct mach_header;
uint32_t _dyld_image_count(void);
const struct mach_header *_dyld_get_image_header(uint32_t);
const char *_dyld_get_image_name(uint32_t);
/* The size is in and out: when the buffer is too small, the call returns -1 and stores the size
   needed. */
int _NSGetExecutablePath(char *, uint32_t *);
int32_t NSVersionOfLinkTimeLibrary(const char *);
int32_t NSVersionOfRunTimeLibrary(const char *);
/* Add this to a link-time address to get the address in memory. */
intptr_t _dyld_get_image_vmaddr_slide(uint32_t);
__END_DECLS
#endif
