/* UILocalizedIndexedCollation: the shared collation (a subclass asking first), the 27 titles, the
   sections of texts by their first letter, and sorting. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>

@interface MyCollation : UILocalizedIndexedCollation
@end
@implementation MyCollation
@end

/* A named thing; the collation asks for its name. */
@interface Thing : NSObject {
    NSString *name;
}
+ (Thing *)named:(NSString *)n;
- (NSString *)name;
@end
@implementation Thing
+ (Thing *)named:(NSString *)n {
    Thing *t = [[[Thing alloc] init] autorelease];
    t->name = n;
    return t;
}
- (NSString *)name { return name; }
@end

static void show(const char *label, NSArray *strings) {
    printf("%s:", label);
    for (NSString *s in strings) printf(" %s", [s UTF8String]);
    printf("\n");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    id c = [MyCollation currentCollation];
    printf("a subclass first: its class %d, the base answers it %d, permanent %d\n", [c isKindOfClass:[MyCollation class]],
           [UILocalizedIndexedCollation currentCollation] == c, [c retainCount] == (NSUInteger)-1);
    NSArray *t1 = [c sectionTitles], *t2 = [c sectionIndexTitles];
    show("titles", t1);
    printf("new arrays %d of the same strings %d\n", t1 != t2, [t1 objectAtIndex:5] == [t2 objectAtIndex:5]);
    printf("title index 3 -> %ld, 26 -> %ld, 30 -> %ld, -1 -> %ld\n", (long)[c sectionForSectionIndexTitleAtIndex:3],
           (long)[c sectionForSectionIndexTitleAtIndex:26], (long)[c sectionForSectionIndexTitleAtIndex:30],
           (long)[c sectionForSectionIndexTitleAtIndex:-1]);

    const char *texts[] = {"apple", "Banana", "\xc3\xa9t\xc3\xa9", "\xc3\x98re", "9 lives", "\xc3\x9f" "e", "",
                           "\xc3\xa7" "a", "\xc3\x86sir", "\xc3\xb1u", "zebra", "\xcf\x89mega"};
    printf("sections:");
    for (size_t i = 0; i < sizeof texts / sizeof *texts; i++)
        printf(" %s=%ld", texts[i],
               (long)[c sectionForObject:[NSString stringWithUTF8String:texts[i]] collationStringSelector:@selector(self)]);
    printf("\n");
    printf("a nil object: %ld\n", (long)[c sectionForObject:nil collationStringSelector:@selector(self)]);

    show("sorted b A a", [c sortedArrayFromArray:[NSArray arrayWithObjects:@"b", @"A", @"a", nil]
                            collationStringSelector:@selector(self)]);
    show("sorted by bytes", [c sortedArrayFromArray:[NSArray arrayWithObjects:@"\xc3\xa9t\xc3\xa9", @"zoo", @"ab", @"a",
                                                                                @"B", nil]
                               collationStringSelector:@selector(self)]);
    NSArray *things = [NSArray arrayWithObjects:[Thing named:@"pear"], [Thing named:@"Fig"], [Thing named:nil], nil];
    printf("things sorted by name:");
    for (Thing *t in [c sortedArrayFromArray:things collationStringSelector:@selector(name)])
        printf(" %s", [t name] ? [[t name] UTF8String] : "(nil)");
    printf("\n");
    printf("an empty array: %lu\n", (unsigned long)[[c sortedArrayFromArray:[NSArray array]
                                                        collationStringSelector:@selector(self)] count]);
    [pool drain];
    return 0;
}
