/* Guest SDK: architecture records. */
#ifndef _VH_MACH_O_ARCH_H
#define _VH_MACH_O_ARCH_H
#include <sys/cdefs.h>
/* Describes processor architectures as constant records, found for the running machine or by type
   and subtype. */
__BEGIN_DECLS
typedef int cpu_type_t;
typedef int cpu_subtype_t;
enum NXByteOrder { NX_UnknownByteOrder, NX_LittleEndian, NX_BigEndian };
typedef struct {
    const char *name;
    cpu_type_t cputype;
    cpu_subtype_t cpusubtype;
    enum NXByteOrder byteorder;
    const char *description;
} NXArchInfo;
const NXArchInfo *NXGetLocalArchInfo(void);
/* Yields null when no record matches, so check before reading a field. */
const NXArchInfo *NXGetArchInfoFromCpuType(cpu_type_t, cpu_subtype_t);
__END_DECLS
#endif
