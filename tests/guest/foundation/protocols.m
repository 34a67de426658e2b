/* Host classes answer for the protocols they adopt, at class and instance level, through
   conformsToProtocol: and the runtime's protocol functions; a guest class inherits them. A class
   conforms only where it answers every required method of the protocol (the protocol records
   list them), and encodeWithCoder: and copyWithZone: give what the archiver and -copy give. */
#import "cases.h"
#import <UIKit/UIKit.h>
#include <objc/runtime.h>
#include <stdlib.h>
#include <string.h>

struct objc_method_description { SEL name; char *types; };
struct objc_method_description *protocol_copyMethodDescriptionList(Protocol *, BOOL, BOOL, unsigned int *);
struct objc_method_description protocol_getMethodDescription(Protocol *, SEL, BOOL, BOOL);
Protocol **protocol_copyProtocolList(Protocol *, unsigned int *);

/* The required methods of p and the protocols it inherits that c does not answer, as text. */
static void missing_methods(Class c, Protocol *p, char *out, size_t size) {
    for (int instance = 1; instance >= 0; instance--) {
        unsigned n = 0;
        struct objc_method_description *d = protocol_copyMethodDescriptionList(p, YES, instance, &n);
        for (unsigned i = 0; i < n; i++) {
            BOOL answers = instance ? [c instancesRespondToSelector:d[i].name] : [(id)c respondsToSelector:d[i].name];
            if (!answers) snprintf(out + strlen(out), size - strlen(out), " %c%s", instance ? '-' : '+', sel_getName(d[i].name));
        }
        free(d);
    }
    unsigned n = 0;
    Protocol **parents = protocol_copyProtocolList(p, &n);
    for (unsigned i = 0; i < n; i++) missing_methods(c, parents[i], out, size);
    free(parents);
}

static void required_list(const char *name) {
    Protocol *p = objc_getProtocol(name);
    printf("%s requires", name);
    for (int instance = 1; instance >= 0; instance--) {
        unsigned n = 0;
        struct objc_method_description *d = protocol_copyMethodDescriptionList(p, YES, instance, &n);
        for (unsigned i = 0; i < n; i++) printf(" %c%s", instance ? '-' : '+', sel_getName(d[i].name));
        free(d);
    }
    unsigned optional = 99;
    free(protocol_copyMethodDescriptionList(p, NO, YES, &optional));
    printf(" (optional listed: %u)\n", optional);
}

/* Encodes its object with the object's own encodeWithCoder: and archives as the given class. */
@interface Wrapper : NSObject <NSCoding> {
    id inner;
    Class as;
}
- (id)initWith:(id)object as:(Class)cls;
@end
@implementation Wrapper
- (id)initWith:(id)object as:(Class)cls {
    if ((self = [super init])) {
        inner = [object retain];
        as = cls;
    }
    return self;
}
- (void)dealloc {
    [inner release];
    [super dealloc];
}
- (void)encodeWithCoder:(NSCoder *)coder { [inner encodeWithCoder:coder]; }
- (id)initWithCoder:(NSCoder *)coder { return [self init]; }
- (Class)classForKeyedArchiver { return as; }
@end

static id plist_of(NSData *archive) {
    return [NSPropertyListSerialization propertyListWithData:archive options:0 format:NULL error:NULL];
}

/* The root object's entry of a keyed archive, its "$class" given as the class's name. */
static id root_entry(NSData *archive) {
    id plist = plist_of(archive);
    NSArray *objects = [plist objectForKey:@"$objects"];
    id e = [objects objectAtIndex:[[[plist objectForKey:@"$top"] objectForKey:@"root"] unsignedIntValue]];
    if (![e isKindOfClass:[NSDictionary class]]) return e;
    NSMutableDictionary *d = [NSMutableDictionary dictionaryWithDictionary:e];
    NSDictionary *description = [objects objectAtIndex:[[d objectForKey:@"$class"] unsignedIntValue]];
    [d setObject:[description objectForKey:@"$classname"] forKey:@"$class"];
    return d;
}

/* The wrapper's entry holds what the archiver writes for the object: the same entry, or for a
   value the archiver writes plainly, that value under the one key beside "$class". */
static BOOL same_entry(id direct, NSDictionary *through) {
    if ([direct isKindOfClass:[NSDictionary class]]) return [direct isEqual:through];
    if ([through count] != 2) return NO;
    for (id key in through)
        if (![key isEqual:@"$class"]) return [[through objectForKey:key] isEqual:direct];
    return NO;
}

static void conformance_walk(void) {
    const char *classes[] = {"NSObject", "NSString", "NSMutableString", "NSArray", "NSMutableArray",
                             "NSDictionary", "NSSet", "NSOrderedSet", "NSNumber", "NSDecimalNumber",
                             "NSValue", "NSData", "NSDate", "NSNull", "NSURL", "NSLocale", "NSError",
                             "NSCalendar", "NSSortDescriptor", "NSHashTable", "NSMapTable", "NSIndexSet",
                             "NSEnumerator", "NSLock", "NSProxy", "UIView", "UIColor", "UITextField",
                             "UISearchBar", "UITableViewController"};
    const char *protocols[] = {"NSObject", "NSCopying", "NSMutableCopying", "NSCoding", "NSSecureCoding",
                               "NSFastEnumeration", "NSLocking", "UIAppearance", "UIKeyInput", "UITextInput",
                               "UITextInputTraits", "UITableViewDataSource", "UITableViewDelegate"};
    for (size_t i = 0; i < sizeof classes / sizeof classes[0]; i++) {
        Class c = objc_getClass(classes[i]);
        printf("%s:", classes[i]);
        for (size_t k = 0; k < sizeof protocols / sizeof protocols[0]; k++) {
            Protocol *p = objc_getProtocol(protocols[k]);
            if (![(id)c conformsToProtocol:p]) continue;
            char missing[2048] = "";
            missing_methods(c, p, missing, sizeof missing);
            printf(" %s%s%s", protocols[k], missing[0] ? " MISSING" : "", missing);
        }
        printf("\n");
    }
}

/* An object encoded by its own encodeWithCoder: inside a wrapper archived as the object's class,
   against the archiver's own encoding of it: the same entry (and for the collections the same
   archive), and the same object back. */
static void encoding_cases(void) {
    NSMutableArray *nested = [NSMutableArray arrayWithObjects:@"n", [NSNumber numberWithInt:2], nil];
    struct { const char *what; id object; const char *as; BOOL collection; } cases[] = {
        {"NSArray", [NSArray arrayWithObjects:@"a", [NSNumber numberWithInt:1], nested, nil], "NSArray", YES},
        {"NSMutableArray", nested, "NSMutableArray", YES},
        {"NSSet", [NSSet setWithObjects:@"x", [NSNumber numberWithBool:YES], nil], "NSSet", YES},
        {"NSDictionary", [NSDictionary dictionaryWithObjectsAndKeys:@"v", @"k", nested, @"list", nil], "NSDictionary",
         YES},
        {"NSString", [NSString stringWithUTF8String:"text"], "NSString"},
        {"NSMutableString", [NSMutableString stringWithString:@"edit"], "NSMutableString"},
        {"NSNumber int", [NSNumber numberWithInt:-7], "NSNumber"},
        {"NSNumber bool", [NSNumber numberWithBool:YES], "NSNumber"},
        {"NSNumber double", [NSNumber numberWithDouble:2.5], "NSNumber"},
        {"NSData", [NSData dataWithBytes:"\x01\x02" length:2], "NSData"},
        {"NSMutableData", [NSMutableData dataWithBytes:"\x03" length:1], "NSMutableData"},
        {"NSDate", [NSDate dateWithTimeIntervalSinceReferenceDate:86400.5], "NSDate"},
        {"NSNull", [NSNull null], "NSNull"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        id o = cases[i].object;
        Wrapper *w = [[[Wrapper alloc] initWith:o as:objc_getClass(cases[i].as)] autorelease];
        NSData *direct = [NSKeyedArchiver archivedDataWithRootObject:o];
        NSData *through = [NSKeyedArchiver archivedDataWithRootObject:w];
        id back = [NSKeyedUnarchiver unarchiveObjectWithData:through];
        id direct_back = [NSKeyedUnarchiver unarchiveObjectWithData:direct];
        printf("encode %-15s same entry %d", cases[i].what, same_entry(root_entry(direct), root_entry(through)));
        if (cases[i].collection) printf(", same archive %d", [plist_of(direct) isEqual:plist_of(through)]);
        printf(", decodes as %s equal %d (direct %s)\n", cls(back), [back isEqual:o], cls(direct_back));
    }
    /* Called by the app's own encodeWithCoder: beside its own keys. */
    NSMutableData *data = [NSMutableData data];
    NSKeyedArchiver *a = [[NSKeyedArchiver alloc] initForWritingWithMutableData:data];
    [[NSArray arrayWithObject:@"m"] encodeWithCoder:a];
    [a encodeInt:3 forKey:@"count"];
    [a finishEncoding];
    [a release];
    NSDictionary *top = [plist_of(data) objectForKey:@"$top"];
    NSArray *keys = [[top allKeys] sortedArrayUsingSelector:@selector(compare:)];
    printf("encodeWithCoder: on the archiver's top: %s\n", [[keys componentsJoinedByString:@","] UTF8String]);
}

/* copyWithZone: gives what -copy gives: the same class, the same object or a new one alike, equal. */
static void copy_cases(void) {
    id objects[] = {[NSString stringWithUTF8String:"s"], [NSMutableString stringWithString:@"m"],
                    [NSArray arrayWithObject:@"a"], [NSMutableArray arrayWithObject:@"a"],
                    [NSDictionary dictionaryWithObject:@"v" forKey:@"k"],
                    [NSMutableDictionary dictionaryWithObject:@"v" forKey:@"k"], [NSSet setWithObject:@"s"],
                    [NSData dataWithBytes:"d" length:1], [NSMutableData dataWithBytes:"d" length:1],
                    [NSNumber numberWithInt:4], [NSDate dateWithTimeIntervalSinceReferenceDate:5],
                    [NSURL URLWithString:@"http://example.com/a"], [NSIndexSet indexSetWithIndex:3],
                    [NSNull null], [[[objc_getClass("NSAttributedString") alloc] initWithString:@"at"] autorelease],
                    [NSTimeZone timeZoneWithName:@"Europe/Paris"], [NSValue valueWithRange:NSMakeRange(1, 2)],
                    [NSError errorWithDomain:@"d" code:3 userInfo:nil], [NSLocale currentLocale],
                    [NSCalendar currentCalendar], [NSNotification notificationWithName:@"n" object:nil],
                    [NSSortDescriptor sortDescriptorWithKey:@"k" ascending:YES]};
    for (size_t i = 0; i < sizeof objects / sizeof objects[0]; i++) {
        id o = objects[i];
        id zoned = [o copyWithZone:NULL], plain = [o copy];
        printf("copy %-20s copyWithZone: %s %s %d, copy: %s %s %d\n", cls(o), cls(zoned),
               zoned == o ? "same" : "new", [zoned isEqual:o], cls(plain), plain == o ? "same" : "new",
               [plain isEqual:o]);
        [zoned release];
        [plain release];
    }
}

@interface Plain : NSObject
@end
@implementation Plain
@end
@interface Listing : NSArray
@end
@implementation Listing
@end
@protocol Unadopted
@end

int main(void) {
    @autoreleasepool {
        struct { const char *what; id object; Protocol *protocol; } cases[] = {
            {"NSString NSCopying", @"s", @protocol(NSCopying)},
            {"NSString NSMutableCopying", @"s", @protocol(NSMutableCopying)},
            {"NSMutableString NSCoding", [NSMutableString string], @protocol(NSCoding)},
            {"NSArray NSFastEnumeration", [NSArray array], @protocol(NSFastEnumeration)},
            {"NSDictionary NSCopying", [NSDictionary dictionary], @protocol(NSCopying)},
            {"NSNumber NSCopying", [NSNumber numberWithInt:1], @protocol(NSCopying)},
            {"NSNumber NSMutableCopying", [NSNumber numberWithInt:1], @protocol(NSMutableCopying)},
            {"NSDate NSCoding", [NSDate date], @protocol(NSCoding)},
            {"NSObject NSObject", [[[NSObject alloc] init] autorelease], @protocol(NSObject)},
            {"NSObject NSCopying", [[[NSObject alloc] init] autorelease], @protocol(NSCopying)},
            {"guest class NSObject", [[[Plain alloc] init] autorelease], @protocol(NSObject)},
            {"guest NSArray subclass NSFastEnumeration", [Listing class], @protocol(NSFastEnumeration)},
            {"UIView NSCoding", [[[UIView alloc] init] autorelease], @protocol(NSCoding)},
            {"UITableViewController UITableViewDataSource", [UITableViewController class],
             @protocol(UITableViewDataSource)},
            {"UITextField NSCoding", [UITextField class], @protocol(NSCoding)},
            {"NSString Unadopted", @"s", @protocol(Unadopted)},
        };
        for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
            id o = cases[i].object;
            Class c = object_getClass(o);
            if (class_isMetaClass(c)) c = o;  /* a class object: ask the class itself */
            printf("%-44s object %d class %d runtime %d\n", cases[i].what, [o conformsToProtocol:cases[i].protocol],
                   [c conformsToProtocol:cases[i].protocol], class_conformsToProtocol(c, cases[i].protocol));
        }
        printf("objc_getProtocol NSCopying is @protocol %d, name %s\n",
               objc_getProtocol("NSCopying") == @protocol(NSCopying), protocol_getName(objc_getProtocol("NSCopying")));
        printf("UITableViewDelegate conforms to NSObject %d, to UIScrollViewDelegate %d, NSCopying %d\n",
               protocol_conformsToProtocol(@protocol(UITableViewDelegate), @protocol(NSObject)),
               protocol_conformsToProtocol(@protocol(UITableViewDelegate), @protocol(UIScrollViewDelegate)),
               protocol_conformsToProtocol(@protocol(UITableViewDelegate), @protocol(NSCopying)));
        unsigned n = 99;
        Protocol **list = class_copyProtocolList([NSArray class], &n);
        printf("class_copyProtocolList NSArray %u:", n);
        for (unsigned i = 0; i < n; i++) printf(" %s", protocol_getName(list[i]));
        printf(", terminated %d\n", list[n] == NULL);
        free(list);
        list = class_copyProtocolList([NSMutableArray class], &n);
        printf("class_copyProtocolList NSMutableArray %u %d, metaclass %d\n", n, list == NULL,
               class_copyProtocolList(object_getClass([NSArray class]), NULL) == NULL);
        required_list("NSCoding");
        required_list("NSFastEnumeration");
        required_list("UIKeyInput");
        struct objc_method_description d =
            protocol_getMethodDescription(@protocol(NSCopying), @selector(copyWithZone:), YES, YES);
        printf("NSCopying copyWithZone: %s %s\n", d.name ? sel_getName(d.name) : "(none)", d.types ? d.types : "(none)");
        conformance_walk();
        encoding_cases();
        copy_cases();
    }
    return 0;
}
