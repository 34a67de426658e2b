/* The runtime's C interface that changes classes and protocols at run time: methods made of
   blocks, image names, replaced properties and superclasses, duplicated classes, protocols made
   at run time, future classes, the app's forward handler and its exception hooks. */
#import <Foundation/Foundation.h>
#import <objc/message.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct objc_method_description { SEL name; char *types; };

typedef struct { int a, b, c, d; } Quad;

@interface Base : NSObject
- (int)base;
@end
@implementation Base
- (int)base { return 100; }
@end

@interface Other : NSObject
- (int)other;
@end
@implementation Other
- (int)other { return 7; }
@end

@interface Child : Base
@end
@implementation Child
@end

@interface Shape : NSObject {
@public
    int sides;
}
@property (nonatomic, retain) NSString *title;
- (int)sidesPlus:(int)n;
@end
@implementation Shape
@synthesize title;
- (int)sidesPlus:(int)n { return sides + n; }
@end

@interface MyError : NSObject
@end
@implementation MyError
@end

@interface Lonely : NSObject
@end
@implementation Lonely
@end

static const char *last_component(const char *path) {
    const char *slash = path ? strrchr(path, '/') : NULL;
    return slash ? slash + 1 : path ? path : "(null)";
}

static void block_imps(void) {
    Class base = [Base class];
    int factor = 3;
    IMP imp = imp_implementationWithBlock(^int(id self, int a, int b) { return [self base] + a * b * factor; });
    class_addMethod(base, @selector(mul:by:), imp, "i16@0:4i8i12");
    Base *b = [[Base alloc] init];
    int (*send)(id, SEL, int, int) = (int (*)(id, SEL, int, int))objc_msgSend;
    printf("block method gets self and arguments: %d\n", send(b, @selector(mul:by:), 4, 5));
    id kept = imp_getBlock(imp);
    printf("imp_getBlock: %s, calls %d\n", kept ? "block" : "nil", ((int (^)(id, int, int))kept)(b, 1, 1));
    IMP quad_imp = imp_implementationWithBlock(^Quad(id self, int k) {
        Quad q = {k, k + 1, [self base], k * 2};
        return q;
    });
    class_addMethod(base, @selector(quad:), quad_imp, "{?=iiii}12@0:4i8");
    Quad (*send_quad)(id, SEL, int) = (Quad (*)(id, SEL, int))objc_msgSend_stret;
    Quad q = send_quad(b, @selector(quad:), 9);
    printf("block method returning a structure: %d %d %d %d\n", q.a, q.b, q.c, q.d);
    printf("imp_removeBlock: %d then %d, imp_getBlock after %p, of a plain method %p\n", imp_removeBlock(quad_imp),
           imp_removeBlock(quad_imp), imp_getBlock(quad_imp),
           imp_getBlock(class_getMethodImplementation(base, @selector(base))));
    IMP again = imp_implementationWithBlock(^int(id self) { return 42; });
    class_replaceMethod(base, @selector(quad:), again, "i8@0:4");
    printf("a new block method: %d\n", ((int (*)(id, SEL))objc_msgSend)(b, @selector(quad:)));
    [b release];
}

static void images(void) {
    const char *mine = class_getImageName([Shape class]);
    printf("app class image: %s (same for its metaclass %d)\n", last_component(mine),
           class_getImageName(object_getClass([Shape class])) == mine);
    printf("system class images: %s | %s\n", class_getImageName([NSString class]),
           class_getImageName([NSObject class]));
    Class made = objc_allocateClassPair([NSObject class], "MadeHere", 0);
    objc_registerClassPair(made);
    printf("class made at run time: %s, nil: %s\n", class_getImageName(made) ? "image" : "NULL",
           class_getImageName(Nil) ? "image" : "NULL");
    unsigned n = 0;
    const char **names = objc_copyImageNames(&n);
    int has_objc = 0;
    for (unsigned i = 0; i < n; i++) has_objc |= strcmp(names[i], "/usr/lib/libobjc.A.dylib") == 0;
    printf("objc_copyImageNames: first is the app %d, the runtime listed %d, terminated %d\n",
           n > 0 && names[0] == mine, has_objc, names[n] == NULL);
    free(names);
}

static void properties_and_superclasses(void) {
    Class shape = [Shape class];
    objc_property_attribute_t attrs[] = {{"T", "@\"NSString\""}, {"C", ""}, {"N", ""}, {"V", "title"}};
    class_replaceProperty(shape, "title", attrs, 4);
    printf("replaced property: %s\n", property_getAttributes(class_getProperty(shape, "title")));
    objc_property_attribute_t count_attrs[] = {{"T", "i"}, {"R", ""}};
    class_replaceProperty(shape, "count", count_attrs, 2);
    unsigned n = 0;
    objc_property_t *all = class_copyPropertyList(shape, &n);
    printf("new property through replace: %s, %u properties\n", property_getAttributes(class_getProperty(shape, "count")),
           n);
    free(all);

    Class child = [Child class], other = [Other class];
    Class old = class_setSuperclass(child, other);
    Child *c = [[Child alloc] init];
    printf("class_setSuperclass: old %s, now %s, meta below %s, responds to other %d base %d, other %d\n",
           class_getName(old), class_getName(class_getSuperclass(child)),
           class_getName(class_getSuperclass(object_getClass(child))),
           [c respondsToSelector:@selector(other)], [c respondsToSelector:@selector(base)], [(id)c other]);
    [c release];
    printf("below itself refused: %s\n", class_setSuperclass(other, child) ? "changed" : "Nil");
    class_setSuperclass(child, [Base class]);

    Class copy = objc_duplicateClass(shape, "ShapeCopy", 0);
    Shape *s = [[copy alloc] init];
    s->sides = 5;
    printf("objc_duplicateClass: found %d, superclass %s, size same %d, method %d, property %d, isKindOf Shape %d\n",
           objc_getClass("ShapeCopy") == copy, class_getName(class_getSuperclass(copy)),
           class_getInstanceSize(copy) == class_getInstanceSize(shape), [s sidesPlus:2],
           class_getProperty(copy, "title") != NULL, [s isKindOfClass:shape]);
    [s release];
    printf("duplicate of a taken name: %s\n", objc_duplicateClass(shape, "Shape", 0) ? "class" : "Nil");
    printf("objc_getFutureClass: existing %d, unknown %s\n", objc_getFutureClass("Shape") == shape,
           objc_getFutureClass("NotLoadedYet") ? "class" : "Nil");
}

static void protocols(void) {
    Protocol *p = objc_allocateProtocol("Drawable");
    printf("objc_allocateProtocol: %s, taken name %s, not found before registering %d\n", p ? "made" : "nil",
           objc_allocateProtocol("NSObject") ? "made" : "nil", objc_getProtocol("Drawable") == NULL);
    protocol_addMethodDescription(p, @selector(draw), "v8@0:4", YES, YES);
    protocol_addMethodDescription(p, @selector(drawIn:), "v12@0:4@8", YES, YES);
    protocol_addMethodDescription(p, @selector(shared), "@8@0:4", NO, NO);
    protocol_addProtocol(p, @protocol(NSObject));
    objc_property_attribute_t attrs[] = {{"T", "i"}, {"R", ""}};
    protocol_addProperty(p, "depth", attrs, 2, YES, YES);
    protocol_addProperty(p, "ignored", attrs, 2, NO, YES);
    objc_registerProtocol(p);
    protocol_addMethodDescription(p, @selector(late), "v8@0:4", YES, YES);
    printf("registered: found %d, name %s, inherits NSObject %d\n", objc_getProtocol("Drawable") == p,
           protocol_getName(p), protocol_conformsToProtocol(p, @protocol(NSObject)));
    struct objc_method_description d = protocol_getMethodDescription(p, @selector(drawIn:), YES, YES);
    struct objc_method_description o = protocol_getMethodDescription(p, @selector(shared), NO, NO);
    struct objc_method_description late = protocol_getMethodDescription(p, @selector(late), YES, YES);
    printf("methods: drawIn: %s, optional class shared %s, added after registering %s\n", d.types, o.types,
           late.name ? "present" : "absent");
    unsigned n = 0;
    objc_property_t *props = protocol_copyPropertyList(p, &n);
    printf("properties: %u, %s %s\n", n, n ? property_getName(props[0]) : "-", n ? property_getAttributes(props[0]) : "-");
    free(props);
    class_addProtocol([Lonely class], p);
    printf("class adopts it: %d\n", [Lonely conformsToProtocol:p]);
}

static int forwarded;
static int forward_handler(id self, SEL sel, int a, int b) {
    forwarded++;
    printf("forward handler: %s %s %d %d\n", class_getName(object_getClass(self)), sel_getName(sel), a, b);
    return a - b;
}

static void forward(void) {
    objc_setForwardHandler((void *)forward_handler, (void *)forward_handler);
    Lonely *l = [[Lonely alloc] init];
    int r = ((int (*)(id, SEL, int, int))objc_msgSend)(l, @selector(missing:with:), 10, 3);
    printf("unanswered message answered by the handler: %d (calls %d)\n", r, forwarded);
    objc_setForwardHandler(NULL, NULL);
    @try {
        [(id)l performSelector:@selector(stillMissing)];
    } @catch (NSException *e) {
        printf("handler removed: %s\n", [[e name] UTF8String]);
    }
    [l release];
}

static id replacement;
static int preprocessed, matched;
static id preprocessor(id exception) {
    preprocessed++;
    return replacement;
}
static int matcher(Class catch_class, id exception) {
    matched++;
    return catch_class == [MyError class];
}

static void exceptions(void) {
    @try {
        @throw [[[MyError alloc] init] autorelease];
    } @catch (MyError *e) {
        printf("app exception class caught by its own clause: %s\n", class_getName(object_getClass(e)));
    }
    replacement = [[MyError alloc] init];
    printf("objc_setExceptionPreprocessor first answers %p\n", objc_setExceptionPreprocessor(preprocessor));
    @try {
        [NSException raise:@"Original" format:@"thrown"];
    } @catch (MyError *e) {
        printf("preprocessor replaced the exception: %s (%d)\n", class_getName(object_getClass(e)), preprocessed);
    }
    printf("objc_setExceptionPreprocessor answers the previous %d\n", objc_setExceptionPreprocessor(NULL) == preprocessor);
    printf("objc_setExceptionMatcher first answers %p\n", objc_setExceptionMatcher(matcher));
    @try {
        @throw [NSException exceptionWithName:@"Plain" reason:@"r" userInfo:nil];
    } @catch (NSString *s) {
        printf("wrong clause\n");
    } @catch (MyError *e) {
        printf("matcher chose the MyError clause for an NSException (asked %d)\n", matched > 0);
    }
    int asked = matched;
    @try {
        @throw [NSException exceptionWithName:@"Any" reason:@"r" userInfo:nil];
    } @catch (id any) {
        printf("catch (id) takes it without asking the matcher: %d\n", matched == asked);
    }
    objc_setExceptionMatcher(NULL);
    [replacement release];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    block_imps();
    images();
    properties_and_superclasses();
    protocols();
    forward();
    exceptions();
    printf("objc_setUncaughtExceptionHandler first answers %p\n", objc_setUncaughtExceptionHandler(NULL));
    [pool release];
    return 0;
}
