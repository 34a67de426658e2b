/* Guest SDK: the basic Objective-C types of the 32-bit runtime. */
#ifndef _VH_OBJC_OBJC_H
#define _VH_OBJC_OBJC_H
#include <sys/cdefs.h>
#include <stdint.h>
typedef struct objc_class *Class;
typedef struct objc_object { Class isa; } *id;
typedef struct objc_selector *SEL;
typedef id (*IMP)(id, SEL, ...);
typedef signed char BOOL;
#define YES ((BOOL)1)
#define NO ((BOOL)0)
#ifndef nil
#define nil ((id)0)
#endif
#ifndef Nil
#define Nil ((Class)0)
#endif
#if __has_feature(objc_arc)
#define OBJC_ARC_UNAVAILABLE __attribute__((unavailable("not available in automatic reference counting mode")))
#else
#define OBJC_ARC_UNAVAILABLE
#endif
#define OBJC_ROOT_CLASS __attribute__((objc_root_class))
#define OBJC_EXPORT extern
__BEGIN_DECLS
const char *sel_getName(SEL);
SEL sel_registerName(const char *);
SEL sel_getUid(const char *);
BOOL sel_isEqual(SEL, SEL);
const char *object_getClassName(id);
__END_DECLS
#endif
