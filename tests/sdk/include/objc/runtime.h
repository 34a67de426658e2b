/* Guest SDK: the Objective-C runtime's C interface. */
#ifndef _VH_OBJC_RUNTIME_H
#define _VH_OBJC_RUNTIME_H
#include <objc/objc.h>
#include <stddef.h>
__BEGIN_DECLS
typedef struct objc_method *Method;
typedef struct objc_ivar *Ivar;
typedef struct objc_property *objc_property_t;
#ifdef __OBJC__
@class Protocol;
#else
typedef struct objc_object Protocol;
#endif
typedef uintptr_t objc_AssociationPolicy;
enum {
    OBJC_ASSOCIATION_ASSIGN = 0,
    OBJC_ASSOCIATION_RETAIN_NONATOMIC = 1,
    OBJC_ASSOCIATION_COPY_NONATOMIC = 3,
    OBJC_ASSOCIATION_RETAIN = 01401,
    OBJC_ASSOCIATION_COPY = 01403
};
id objc_getClass(const char *);
id objc_lookUpClass(const char *);
id objc_getMetaClass(const char *);
Protocol *objc_getProtocol(const char *);
Class objc_allocateClassPair(Class, const char *, size_t);
void objc_registerClassPair(Class);
void objc_disposeClassPair(Class);
id objc_constructInstance(Class, void *);
const char **objc_copyClassNamesForImage(const char *, unsigned int *);
typedef struct {
    const char *name;
    const char *value;
} objc_property_attribute_t;
BOOL class_addProperty(Class, const char *, const objc_property_attribute_t *, unsigned int);
objc_property_attribute_t *property_copyAttributeList(objc_property_t, unsigned int *);
BOOL sel_isEqual(SEL, SEL);
void objc_setAssociatedObject(id, const void *, id, objc_AssociationPolicy);
id objc_getAssociatedObject(id, const void *);
void objc_removeAssociatedObjects(id);
Class object_getClass(id);
Class object_setClass(id, Class);
id object_getIvar(id, Ivar);
void object_setIvar(id, Ivar, id);
const char *class_getName(Class);
Class class_getSuperclass(Class);
BOOL class_isMetaClass(Class);
size_t class_getInstanceSize(Class);
Method class_getInstanceMethod(Class, SEL);
Method class_getClassMethod(Class, SEL);
Ivar class_getInstanceVariable(Class, const char *);
IMP class_getMethodImplementation(Class, SEL);
BOOL class_respondsToSelector(Class, SEL);
BOOL class_conformsToProtocol(Class, Protocol *);
BOOL class_addMethod(Class, SEL, IMP, const char *);
IMP class_replaceMethod(Class, SEL, IMP, const char *);
BOOL class_addIvar(Class, const char *, size_t, uint8_t, const char *);
BOOL class_addProtocol(Class, Protocol *);
Protocol **class_copyProtocolList(Class, unsigned int *);
Method *class_copyMethodList(Class, unsigned int *);
Ivar *class_copyIvarList(Class, unsigned int *);
objc_property_t *class_copyPropertyList(Class, unsigned int *);
objc_property_t class_getProperty(Class, const char *);
id class_createInstance(Class, size_t);
SEL method_getName(Method);
IMP method_getImplementation(Method);
IMP method_setImplementation(Method, IMP);
const char *method_getTypeEncoding(Method);
void method_exchangeImplementations(Method, Method);
const char *ivar_getName(Ivar);
ptrdiff_t ivar_getOffset(Ivar);
const char *ivar_getTypeEncoding(Ivar);
const char *property_getName(objc_property_t);
const char *property_getAttributes(objc_property_t);
const char *protocol_getName(Protocol *);
BOOL protocol_conformsToProtocol(Protocol *, Protocol *);
struct objc_method_description;
IMP imp_implementationWithBlock(id);
int class_getVersion(Class);
void class_setVersion(Class, int);
Ivar class_getClassVariable(Class, const char *);
const uint8_t *class_getWeakIvarLayout(Class);
BOOL class_respondsToMethod(Class, SEL);
IMP class_lookupMethod(Class, SEL);
IMP class_getMethodImplementation_stret(Class, SEL);
unsigned int method_getNumberOfArguments(Method);
char *method_copyReturnType(Method);
char *method_copyArgumentType(Method, unsigned int);
void method_getReturnType(Method, char *, size_t);
void method_getArgumentType(Method, unsigned int, char *, size_t);
struct objc_method_description *method_getDescription(Method);
id method_invoke(id, Method, ...);
Ivar object_setInstanceVariable(id, const char *, void *);
Ivar object_getInstanceVariable(id, const char *, void **);
id object_copy(id, size_t);
id object_dispose(id);
char *property_copyAttributeValue(objc_property_t, const char *);
objc_property_t *protocol_copyPropertyList(Protocol *, unsigned int *);
objc_property_t protocol_getProperty(Protocol *, const char *, BOOL, BOOL);
BOOL protocol_isEqual(Protocol *, Protocol *);
Protocol **objc_copyProtocolList(unsigned int *);
BOOL sel_isMapped(SEL);
void class_setIvarLayout(Class, const uint8_t *);
void class_setWeakIvarLayout(Class, const uint8_t *);
const uint8_t *class_getIvarLayout(Class);
void *objc_destructInstance(id);
void objc_setEnumerationMutationHandler(void (*)(id));
void objc_enumerationMutation(id);
id imp_getBlock(IMP);
BOOL imp_removeBlock(IMP);
const char *class_getImageName(Class);
const char **objc_copyImageNames(unsigned int *);
void class_replaceProperty(Class, const char *, const objc_property_attribute_t *, unsigned int);
Class class_setSuperclass(Class, Class);
Class objc_duplicateClass(Class, const char *, size_t);
Class objc_getFutureClass(const char *);
void objc_setFutureClass(Class, const char *);
Protocol *objc_allocateProtocol(const char *);
void objc_registerProtocol(Protocol *);
void protocol_addMethodDescription(Protocol *, SEL, const char *, BOOL, BOOL);
void protocol_addProtocol(Protocol *, Protocol *);
void protocol_addProperty(Protocol *, const char *, const objc_property_attribute_t *, unsigned int, BOOL, BOOL);
struct objc_method_description protocol_getMethodDescription(Protocol *, SEL, BOOL, BOOL);
void objc_setForwardHandler(void *, void *);
typedef void (*objc_uncaught_exception_handler)(id);
typedef id (*objc_exception_preprocessor)(id);
typedef int (*objc_exception_matcher)(Class, id);
objc_uncaught_exception_handler objc_setUncaughtExceptionHandler(objc_uncaught_exception_handler);
objc_exception_preprocessor objc_setExceptionPreprocessor(objc_exception_preprocessor);
objc_exception_matcher objc_setExceptionMatcher(objc_exception_matcher);
__END_DECLS
#endif
