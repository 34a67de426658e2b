/* Class introspection and method changes through the runtime's C interface. */
#import <Foundation/Foundation.h>
#include <mach-o/dyld.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct objc_method_description { SEL name; char *types; };
struct objc_method_description *protocol_copyMethodDescriptionList(Protocol *, BOOL, BOOL, unsigned int *);
Protocol **protocol_copyProtocolList(Protocol *, unsigned int *);
void *object_getIndexedIvars(id);
int objc_getClassList(Class *, int);
Class objc_getRequiredClass(const char *);

@protocol Root
- (void)rootThing;
@end
@protocol Middle <Root>
@end
@protocol Leaf <Middle>
- (int)leafThing;
@optional
- (void)maybe;
@end
@protocol Unrelated
@end

@interface Animal : NSObject <Leaf> {
@public
    int legs;
    id tag;
}
@property (nonatomic, assign) int age;
@property (nonatomic, retain) id name;
- (int)speak;
- (int)leafThing;
@end

@implementation Animal
@synthesize age, name;
- (int)speak { return 1; }
- (int)leafThing { return 2; }
- (void)rootThing {}
@end

@interface Dog : Animal
@end
@implementation Dog
@end

@interface Bare : NSObject {
    int a, b;
}
@end
@implementation Bare
@end

static int replacement(id self, SEL _cmd) { return 100; }
/* The methods of a class made at run time. */
static int made_answer(id self, SEL _cmd) { return 7; }
static id made_class_answer(id self, SEL _cmd) { return @"class method"; }
static int other(id self, SEL _cmd) { return 200; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    Class animal = objc_getClass("Animal"), dog = objc_getClass("Dog");
    printf("getClass NSObject: %d, unknown: %p, lookUp: %d\n", objc_getClass("NSObject") == [NSObject class],
           objc_getClass("NoSuchClass"), objc_lookUpClass("Dog") == [Dog class]);
    printf("name %s, super %s, meta %d/%d, metaclass %d\n", class_getName(dog), class_getName(class_getSuperclass(dog)),
           class_isMetaClass(dog), class_isMetaClass(object_getClass(dog)),
           objc_getMetaClass("Dog") == object_getClass(dog));
    printf("sizes: Animal %u, NSObject %u, nil %u\n", (unsigned)class_getInstanceSize(animal),
           (unsigned)class_getInstanceSize([NSObject class]), (unsigned)class_getInstanceSize(Nil));
    printf("class names: nil -> %s, Dog -> %s, same copy %d\n", object_getClassName(nil),
           object_getClassName([[Dog new] autorelease]),
           object_getClassName([[Dog new] autorelease]) == object_getClassName([[Dog new] autorelease]));
    printf("sel_registerName: %d, sel_getName %s\n", sel_registerName("speak") == @selector(speak),
           sel_getName(@selector(leafThing)));

    /* methods */
    unsigned n = 99;
    Method *list = class_copyMethodList(animal, &n);
    printf("Animal has %u methods, terminated %d\n", n, list[n] == NULL);
    free(list);
    list = class_copyMethodList(dog, &n);
    printf("Dog has %u methods, list %p\n", n, list);
    Method speak = class_getInstanceMethod(dog, @selector(speak));
    printf("inherited method: %s types %s\n", sel_getName(method_getName(speak)), method_getTypeEncoding(speak));
    printf("class method alloc found: %d, respondsTo speak %d, nosuch %d\n",
           class_getClassMethod(dog, @selector(alloc)) != NULL, class_respondsToSelector(dog, @selector(speak)),
           class_respondsToSelector(dog, @selector(nosuch)));
    Dog *d = [[Dog alloc] init];
    printf("speak before: %d\n", [d speak]);
    printf("add to Dog: %d, again: %d\n", class_addMethod(dog, @selector(speak), (IMP)replacement, "i@:"),
           class_addMethod(dog, @selector(speak), (IMP)replacement, "i@:"));
    printf("speak after add: %d, Animal still %d\n", [d speak], [[[Animal new] autorelease] speak]);
    IMP old = class_replaceMethod(dog, @selector(speak), (IMP)other, "i@:");
    printf("replace answers the added IMP: %d, speak %d\n", old == (IMP)replacement, [d speak]);
    printf("replace of a new selector: %p\n", class_replaceMethod(dog, @selector(bark), (IMP)other, "i@:"));
    Method ms = class_getInstanceMethod(animal, @selector(speak)), ml = class_getInstanceMethod(animal, @selector(leafThing));
    Animal *a = [[Animal alloc] init];
    printf("before exchange: %d %d\n", [a speak], [a leafThing]);
    method_exchangeImplementations(ms, ml);
    printf("after exchange: %d %d\n", [a speak], [a leafThing]);
    IMP prev = method_setImplementation(ms, (IMP)replacement);
    printf("setImplementation: speak %d, old IMP runs %d\n", [a speak], ((int (*)(id, SEL))prev)(a, @selector(speak)));
    IMP missing1 = class_getMethodImplementation(dog, @selector(nothingHere));
    IMP missing2 = class_getMethodImplementation(animal, @selector(norHere));
    printf("missing methods share one forwarder: %d\n", missing1 == missing2 && missing1 != NULL);
    @try {
        ((void (*)(id, SEL))missing1)(d, @selector(nothingHere));
    } @catch (NSException *e) {
        printf("forwarder sends normally: %s\n", [[e name] UTF8String]);
    }

    /* instance variables and properties */
    Ivar legs = class_getInstanceVariable(dog, "legs");
    printf("ivar %s offset %d\n", ivar_getName(legs), (int)ivar_getOffset(legs));
    a->legs = 4;
    a->tag = @"tagged";
    printf("object_getIvar legs-word %d\n", (int)(intptr_t)object_getIvar(a, legs));
    object_setIvar(a, class_getInstanceVariable(animal, "tag"), @"changed");
    printf("object_setIvar: %s\n", [a->tag UTF8String]);
    Ivar *ivars = class_copyIvarList(animal, &n);
    printf("Animal ivars:");
    for (unsigned i = 0; i < n; i++) printf(" %s", ivar_getName(ivars[i]));
    printf(" (%u)\n", n);
    free(ivars);
    printf("Dog's own ivars: %p (%u)\n", class_copyIvarList(dog, &n), n);
    objc_property_t *props = class_copyPropertyList(animal, &n);
    for (unsigned i = 0; i < n; i++) printf("property %s: %s\n", property_getName(props[i]), property_getAttributes(props[i]));
    free(props);
    printf("class_getProperty through Dog: %s, missing %p\n", property_getName(class_getProperty(dog, "name")),
           class_getProperty(dog, "nope"));
    Bare *bare = [[Bare alloc] init];
    printf("indexed ivars at +%d\n", (int)((char *)object_getIndexedIvars(bare) - (char *)bare));

    /* protocols */
    Protocol *leaf = objc_getProtocol("Leaf"), *root = @protocol(Root);
    printf("protocol %s, conforms to Root %d, to Unrelated %d\n", protocol_getName(leaf),
           protocol_conformsToProtocol(leaf, root), protocol_conformsToProtocol(leaf, @protocol(Unrelated)));
    printf("Dog conforms to Root %d, Unrelated %d; instance conformsToProtocol %d\n",
           class_conformsToProtocol(dog, root), class_conformsToProtocol(dog, @protocol(Unrelated)),
           [d conformsToProtocol:@protocol(Middle)]);
    struct objc_method_description *descs = protocol_copyMethodDescriptionList(leaf, YES, YES, &n);
    printf("Leaf required: %u %s\n", n, sel_getName(descs[0].name));
    free(descs);
    descs = protocol_copyMethodDescriptionList(leaf, NO, YES, &n);
    printf("Leaf optional: %u %s\n", n, sel_getName(descs[0].name));
    free(descs);
    Protocol **inherited = protocol_copyProtocolList(leaf, &n);
    printf("Leaf inherits %u: %s\n", n, protocol_getName(inherited[0]));
    free(inherited);

    /* classes */
    int count = objc_getClassList(NULL, 0);
    Class *all = malloc(sizeof(Class) * count);
    int stable = objc_getClassList(all, count) == count, has_dog = 0;
    for (int i = 0; i < count; i++) has_dog |= all[i] == dog;
    printf("class list stable: %d, has Dog %d\n", stable, has_dog);
    free(all);
    Class was = object_setClass(bare, dog);
    printf("setClass: was %s, now %s\n", class_getName(was), object_getClassName(bare));
    object_setClass(bare, was);
    printf("required class: %s\n", class_getName(objc_getRequiredClass("Bare")));

    /* A class made at run time: found by name once registered, answering its methods. */
    Class made = objc_allocateClassPair([Animal class], "MadeAtRunTime", 0);
    printf("allocate: %d, found before registering %d, same name again %p, of a metaclass %p\n", made != Nil,
           objc_getClass("MadeAtRunTime") != nil, (void *)objc_allocateClassPair([NSObject class], "MadeAtRunTime", 0),
           (void *)objc_allocateClassPair(object_getClass([NSObject class]), "FromAMetaclass", 0));
    printf("addIvar: %d, twice %d, a superclass's name %d\n", class_addIvar(made, "count", 4, 2, "i"),
           class_addIvar(made, "count", 4, 2, "i"), class_addIvar(made, "legs", 4, 2, "i"));
    printf("addMethod: %d, class method %d\n", class_addMethod(made, @selector(answer), (IMP)made_answer, "i@:"),
           class_addMethod(object_getClass(made), @selector(describe), (IMP)made_class_answer, "@@:"));
    Protocol *unrelated = @protocol(Unrelated);
    printf("addProtocol: %d, twice %d, conforms %d\n", class_addProtocol(made, unrelated),
           class_addProtocol(made, unrelated), class_conformsToProtocol(made, unrelated));
    objc_property_attribute_t attrs[] = {{"T", "@\"NSString\""}, {"C", ""}, {"N", ""}, {"V", "_title"}};
    printf("addProperty: %d, twice %d", class_addProperty(made, "title", attrs, 4),
           class_addProperty(made, "title", attrs, 2));
    objc_property_t prop = class_getProperty(made, "title");
    printf(", attributes %s", property_getAttributes(prop));
    objc_property_attribute_t *pairs = property_copyAttributeList(prop, &n);
    printf(", %u pairs:", n);
    for (unsigned i = 0; i < n; i++) printf(" %s=%s", pairs[i].name, pairs[i].value);
    printf(", then %p\n", (void *)pairs[n].name);
    free(pairs);
    pairs = property_copyAttributeList(class_getProperty(dog, "name"), &n);
    printf("Dog's name: %u pairs, first %s=%s\n", n, pairs[0].name, pairs[0].value);
    free(pairs);
    objc_registerClassPair(made);
    Class by_name = objc_getClass("MadeAtRunTime");
    id m = [[made alloc] init];
    Ivar count_ivar = class_getInstanceVariable(made, "count");
    printf("registered: objc_getClass %d, NSClassFromString %d, superclass %s, instance size %u, ivar at %d (%s)\n",
           by_name == made, NSClassFromString(@"MadeAtRunTime") == made, class_getName(class_getSuperclass(made)),
           (unsigned)class_getInstanceSize(made), (int)ivar_getOffset(count_ivar), ivar_getTypeEncoding(count_ivar));
    printf("sends: answer %d, +describe %s, inherited -respondsToSelector: %d, kind of Animal %d\n",
           (int)[m performSelector:@selector(answer)], [[made performSelector:@selector(describe)] UTF8String],
           [m respondsToSelector:@selector(answer)], [m isKindOfClass:[Animal class]]);
    printf("addIvar after registering: %d\n", class_addIvar(made, "late", 4, 2, "i"));
    [m release];
    char space[64] = {0};
    id built = objc_constructInstance(made, space);
    printf("constructInstance: in place %d, class %s, answer %d; nil %p\n", (void *)built == (void *)space,
           object_getClassName(built), (int)[built performSelector:@selector(answer)],
           (void *)objc_constructInstance(Nil, space));
    objc_disposeClassPair(made);
    printf("disposed: found %d; a compiled class left alone %d\n", objc_getClass("MadeAtRunTime") != nil,
           (objc_disposeClassPair([Bare class]), objc_getClass("Bare") == [Bare class]));
    Class again = objc_allocateClassPair([NSObject class], "MadeAtRunTime", 0);
    printf("the name free again: %d, sel_isEqual %d %d\n", again != Nil,
           sel_isEqual(@selector(answer), sel_registerName("answer")), sel_isEqual(@selector(answer), @selector(init)));
    objc_disposeClassPair(again);

    /* Classes made, used and disposed again and again: each round's memory comes back, so the
       rounds run in the space of a few and end without exhausting anything. */
    unsigned long lowest = ~0ul, highest = 0;
    int answered = 0;
    for (int i = 0; i < 200000; i++) {
        char name[32];
        snprintf(name, sizeof name, "Churn%d", i);
        Class c = objc_allocateClassPair([NSObject class], name, 0);
        class_addIvar(c, "value", sizeof(int), 2, "i");
        class_addMethod(c, @selector(answer), (IMP)made_answer, "i@:");
        class_addMethod(object_getClass(c), @selector(describe), (IMP)made_class_answer, "@@:");
        objc_registerClassPair(c);
        id o = [[c alloc] init];
        answered += (int)[o performSelector:@selector(answer)] == 7 && !strcmp(object_getClassName(o), name);
        [o release];
        objc_disposeClassPair(c);
        if ((unsigned long)c < lowest) lowest = (unsigned long)c;
        if ((unsigned long)c > highest) highest = (unsigned long)c;
    }
    printf("200000 classes made and disposed: answered %d, all within 64 KiB %d, the last name gone %d\n", answered,
           highest - lowest < 65536, objc_getClass("Churn199999") == Nil);

    /* The class names of an image: the app's executable lists its own classes. */
    const char **names = objc_copyClassNamesForImage(_dyld_get_image_name(0), &n);
    int listed_dog = 0, listed_nsobject = 0;
    for (unsigned i = 0; i < n; i++) {
        listed_dog |= strcmp(names[i], "Dog") == 0;
        listed_nsobject |= strcmp(names[i], "NSObject") == 0;
    }
    printf("class names of the app: Dog %d, NSObject %d, ends with NULL %d; of UIKit %p count %u\n", listed_dog,
           listed_nsobject, names[n] == NULL, (void *)objc_copyClassNamesForImage("/System/Library/Frameworks/UIKit.framework/UIKit", &n), n);
    free(names);

    [bare release];
    [a release];
    [d release];
    [pool drain];
    return 0;
}
