/* Member strings in collection descriptions are quoted as property-list keys are (bare only when
   made of ASCII letters, digits, "." and "_"); numbers, nil and nested collections are not. */
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>
#include <stdio.h>

@interface Named : NSObject
@end
@implementation Named
- (NSString *)description { return @"a named object"; }
@end

int main(void) {
    @autoreleasepool {
        NSMutableString *mutable = [NSMutableString stringWithString:@"m m"];
        NSArray *array = [NSArray arrayWithObjects:@"plain", @"a b", @"", @"caf\u00e9", @"q\"\\", mutable,
                          [NSNumber numberWithInt:7], [[[Named alloc] init] autorelease],
                          [NSArray arrayWithObject:@"in ner"], nil];
        printf("%s\n", [[array description] UTF8String]);
        printf("%s\n", [[[NSDictionary dictionaryWithObject:@"y z" forKey:@"k"] description] UTF8String]);
        printf("%s\n", [[[NSSet setWithObject:@"s t"] description] UTF8String]);
        printf("%s\n", [[[NSOrderedSet orderedSetWithObject:@"o p"] description] UTF8String]);
        printf("joined, unquoted: %s\n", [[[NSArray arrayWithObjects:@"a b", @"c", nil]
                                             componentsJoinedByString:@","] UTF8String]);
    }
    return 0;
}
