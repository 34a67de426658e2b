/* Host classes answer for the protocols they adopt, at class and instance level, through
   conformsToProtocol: and the runtime's protocol functions; a guest class inherits them. */
#import "cases.h"
#import <UIKit/UIKit.h>
#include <objc/runtime.h>
#include <stdlib.h>
#include <string.h>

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
    }
    return 0;
}
