/* Guest SDK: the segments and sections of the loaded image. */
#ifndef _VH_MACH_O_GETSECT_H
#define _VH_MACH_O_GETSECT_H
#include <stdint.h>
#include <sys/cdefs.h>
/* Finds segments and sections of Mach-O images by name, returning either their 32-bit headers or
   their data. */
__BEGIN_DECLS
struct mach_header;
struct segment_command {
    uint32_t cmd, cmdsize;
    /* A name that fills all 16 bytes has no terminating zero, so compare with a bounded function.
       The whole header takes 56 bytes. */
    char segname[16];
    uint32_t vmaddr, vmsize, fileoff, filesize;
    int32_t maxprot, initprot;
    uint32_t nsects, flags;
};
struct section {
    char sectname[16];
    char segname[16];
    uint32_t addr, size, offset, align, reloff, nreloc, flags, reserved1, reserved2;
};
const struct section *getsectbyname(const char *, const char *);
const struct segment_command *getsegbyname(const char *);
char *getsectdata(const char *, const char *, unsigned long *);
/* Takes the image explicitly and returns the address where the section is loaded, with its size
   stored through the last argument. */
uint8_t *getsectiondata(const struct mach_header *, const char *, const char *, unsigned long *);
uint8_t *getsegmentdata(const struct mach_header *, const char *, unsigned long *);
unsigned long get_etext(void);
unsigned long get_edata(void);
unsigned long get_end(void);
__END_DECLS
#endif
