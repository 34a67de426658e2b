/* The rest of the runtime's C interface: versions, method signatures, instance variables by name,
   copies, property attribute values, protocol properties and the mutation handler. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct objc_method_description { SEL name; char *types; };

typedef struct { int a, b, c, d; } Quad;

@protocol Named
@property (nonatomic, readonly) NSString *title;
@end

@interface Shape : NSObject <Named> {
@public
    int sides;
    double area;
    id label;
}
@property (nonatomic, readonly) NSString *title;
@property (nonatomic, copy, getter=isCaptioned) NSString *caption;
- (int)add:(int)a to:(double)b;
- (Quad)frameFor:(id)thing;
@end

@implementation Shape
@synthesize title, caption;
- (int)add:(int)a to:(double)b { return a + (int)b + sides; }
- (Quad)frameFor:(id)thing { Quad q = {1, 2, 3, 4}; return q; }
@end

static id mutated;
static void on_mutation(id object) { mutated = object; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    Class shape = [Shape class];

    printf("version: %d", class_getVersion(shape));
    class_setVersion(shape, 3);
    printf(" -> %d, other class %d\n", class_getVersion(shape), class_getVersion([NSObject class]));
    printf("class variable: %d, weak layout %p, unknown ivar %p\n", class_getClassVariable(shape, "isa") != NULL,
           class_getWeakIvarLayout(shape), class_getInstanceVariable(shape, "nothing"));
    printf("respondsToMethod: %d %d, lookupMethod same as implementation: %d\n",
           class_respondsToMethod(shape, @selector(add:to:)), class_respondsToMethod(shape, @selector(nothing)),
           class_lookupMethod(shape, @selector(add:to:)) == class_getMethodImplementation(shape, @selector(add:to:)));
    printf("stret implementation: known %d, unknown forwards %d\n",
           class_getMethodImplementation_stret(shape, @selector(frameFor:)) ==
               class_getMethodImplementation(shape, @selector(frameFor:)),
           class_getMethodImplementation_stret(shape, @selector(nothing)) !=
               class_getMethodImplementation(shape, @selector(nothing)));

    /* Method signatures: one line per method, the arguments' count and types. */
    SEL sels[] = {@selector(add:to:), @selector(frameFor:), @selector(isCaptioned), @selector(setCaption:)};
    for (unsigned i = 0; i < sizeof sels / sizeof sels[0]; i++) {
        Method m = class_getInstanceMethod(shape, sels[i]);
        unsigned n = method_getNumberOfArguments(m);
        char *ret = method_copyReturnType(m);
        printf("%s: %u arguments, returns %s, types", sel_getName(sels[i]), n, ret);
        free(ret);
        for (unsigned a = 0; a < n; a++) {
            char *t = method_copyArgumentType(m, a);
            printf(" %s", t);
            free(t);
        }
        printf(", past the end %p\n", method_copyArgumentType(m, n));
    }
    Method add = class_getInstanceMethod(shape, @selector(add:to:));
    char buf[8], tiny[2];
    method_getReturnType(add, buf, sizeof buf);
    method_getArgumentType(add, 3, tiny, sizeof tiny);
    printf("getReturnType %s, getArgumentType into 2 bytes '%s'", buf, tiny);
    memset(buf, 'x', sizeof buf);
    method_getArgumentType(add, 9, buf, sizeof buf);
    printf(", past the end '%s'\n", buf);
    struct objc_method_description *d = method_getDescription(add);
    printf("description: %s %s\n", sel_getName(d->name), d->types ? "typed" : "untyped");

    /* method_invoke calls the method's implementation with the arguments as given. */
    Shape *s = [[Shape alloc] init];
    s->sides = 5;
    printf("method_invoke: %d\n", ((int (*)(id, Method, int, double))method_invoke)(s, add, 10, 2.5));

    /* Instance variables by name. */
    void *value = (void *)1;
    Ivar ivar = object_setInstanceVariable(s, "label", @"hello");
    printf("setInstanceVariable: %s, label %s\n", ivar ? ivar_getName(ivar) : "none", [s->label UTF8String]);
    ivar = object_getInstanceVariable(s, "sides", &value);
    printf("getInstanceVariable: %s = %d; unknown %p value %p\n", ivar_getName(ivar), (int)(intptr_t)value,
           object_getInstanceVariable(s, "nothing", &value), value);

    /* object_copy copies the bytes of the instance, object_dispose frees it. */
    s->area = 12.5;
    Shape *c = object_copy(s, 0);
    printf("copy: distinct %d, class %s, sides %d, area %.1f, label same %d\n", c != s, object_getClassName(c),
           c->sides, c->area, c->label == s->label);
    printf("dispose returns nil: %d\n", object_dispose(c) == nil);

    /* Property attribute values. */
    objc_property_t p = class_getProperty(shape, "caption");
    const char *names[] = {"T", "C", "N", "G", "V", "R", "W"};
    printf("attributes %s:", property_getAttributes(p));
    for (unsigned i = 0; i < sizeof names / sizeof names[0]; i++) {
        char *v = property_copyAttributeValue(p, names[i]);
        printf(" %s=%s", names[i], v ? (*v ? v : "\"\"") : "none");
        free(v);
    }
    printf("\n");

    /* Protocols. */
    Protocol *named = objc_getProtocol("Named");
    unsigned count = 0;
    objc_property_t *props = protocol_copyPropertyList(named, &count);
    printf("protocol properties: %u %s, getProperty required %d optional %d class %d\n", count,
           count ? property_getName(props[0]) : "-", protocol_getProperty(named, "title", YES, YES) != NULL,
           protocol_getProperty(named, "title", NO, YES) != NULL, protocol_getProperty(named, "title", YES, NO) != NULL);
    free(props);
    printf("protocol_isEqual: self %d, @protocol %d, other %d, nil %d\n", protocol_isEqual(named, named),
           protocol_isEqual(named, @protocol(Named)), protocol_isEqual(named, @protocol(NSObject)),
           protocol_isEqual(named, nil));
    Protocol **all = objc_copyProtocolList(&count);
    int found = 0;
    for (unsigned i = 0; i < count; i++)
        if (all[i] == named) found = 1;
    printf("copyProtocolList holds Named: %d, more than one %d\n", found, count > 1);
    free(all);

    printf("sel_isMapped: %d, registered %d\n", sel_isMapped(@selector(add:to:)),
           sel_isMapped(sel_registerName("made:up:")));

    /* Layouts are set on a class before it is registered, never after. */
    Class made = objc_allocateClassPair([NSObject class], "Made", 0);
    class_addIvar(made, "strong", sizeof(id), 2, "@");
    class_addIvar(made, "weak", sizeof(id), 2, "@");
    const uint8_t strong[] = {0x11, 0}, weak[] = {0x21, 0}, later[] = {0x01, 0};
    class_setIvarLayout(made, strong);
    class_setWeakIvarLayout(made, weak);
    objc_registerClassPair(made);
    class_setIvarLayout(made, later);
    const uint8_t *got = class_getIvarLayout(made), *got_weak = class_getWeakIvarLayout(made);
    printf("layouts: %02x %02x, copies %d, set on a compiled class ignored %d\n", got ? got[0] : 0,
           got_weak ? got_weak[0] : 0, got != strong && got_weak != weak,
           (class_setIvarLayout(shape, later), class_getIvarLayout(shape) != later));

    /* objc_destructInstance ends the object's associations and leaves its memory alone. */
    static char bytes[64] __attribute__((aligned(8)));
    id placed = objc_constructInstance(made, bytes);
    NSObject *held = [[NSObject alloc] init];
    static char key;
    objc_setAssociatedObject(placed, &key, held, 1 /* retain, nonatomic */);
    unsigned before = (unsigned)[held retainCount];
    printf("destructInstance: returns the bytes %d, association released %u -> %u, isa kept %d\n",
           objc_destructInstance(placed) == (void *)bytes, before, (unsigned)[held retainCount],
           *(Class *)bytes == made);
    [held release];

    /* The mutation handler is called with the collection that changed. */
    objc_setEnumerationMutationHandler(on_mutation);
    objc_enumerationMutation(s);
    printf("mutation handler got the object: %d\n", mutated == s);

    [s release];
    [pool drain];
    return 0;
}
