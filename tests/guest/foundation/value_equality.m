/* Equality and hashing of value objects, the classes of request copies, and index-path positions
   past the end: one line per case with the platform's answer. */
#import "cases.h"
#import <UIKit/UIKit.h>

int main(void) {
    @autoreleasepool {
        NSSet *a = [NSSet setWithObjects:@"x", @"y", [NSNumber numberWithInt:3], nil];
        NSSet *b = [NSMutableSet setWithObjects:[NSNumber numberWithInt:3], @"y", [@"x" mutableCopy], nil];
        NSSet *c = [NSSet setWithObjects:@"x", @"y", nil];
        printf("set isEqual: equal %d, fewer %d, array %d, nil %d\n", [a isEqual:b], [a isEqual:c],
               [a isEqual:[NSArray arrayWithObjects:@"x", @"y", nil]], [a isEqual:nil]);
        printf("set hash equal %d, is count %d\n", [a hash] == [b hash], [a hash] == [a count]);
        printf("set as member %d\n", [[NSSet setWithObject:a] containsObject:b]);

        NSDictionary *d1 = [NSDictionary dictionaryWithObjectsAndKeys:@"1", @"a", @"2", @"b", nil];
        NSMutableDictionary *d2 = [NSMutableDictionary dictionary];
        [d2 setObject:@"2" forKey:@"b"];
        [d2 setObject:[@"1" mutableCopy] forKey:@"a"];
        printf("dictionary isEqual: %d, hash equal %d, is count %d\n", [d1 isEqual:d2], [d1 hash] == [d2 hash],
               [d1 hash] == 2);
        printf("dictionary as key %d\n", [[NSDictionary dictionaryWithObject:@"v" forKey:d1] objectForKey:d2] != nil);

        NSCharacterSet *s1 = [NSCharacterSet characterSetWithCharactersInString:@"abc"];
        NSCharacterSet *s2 = [NSCharacterSet characterSetWithRange:NSMakeRange('a', 3)];
        NSMutableCharacterSet *s3 = [NSMutableCharacterSet characterSetWithCharactersInString:@"ab"];
        printf("charset equal members %d, hash %d\n", [s1 isEqual:s2], [s1 hash] == [s2 hash]);
        printf("charset fewer %d\n", [s1 isEqual:s3]);
        [s3 addCharactersInString:@"c"];
        printf("charset after adding %d, hash %d\n", [s1 isEqual:s3], [s1 hash] == [s3 hash]);
        printf("charset inverted twice %d, to a string %d\n",
               [[[s1 invertedSet] invertedSet] isEqual:s1], [s1 isEqual:@"abc"]);

        NSURLRequest *r = [NSURLRequest requestWithURL:[NSURL URLWithString:@"http://example.com/"]];
        NSMutableURLRequest *mr = [NSMutableURLRequest requestWithURL:[NSURL URLWithString:@"http://example.com/"]];
        printf("request copy %s, mutableCopy %s\n", cls([[r copy] autorelease]), cls([[r mutableCopy] autorelease]));
        printf("mutable request copy %s, mutableCopy %s\n", cls([[mr copy] autorelease]),
               cls([[mr mutableCopy] autorelease]));
        NSMutableURLRequest *edit = [[r mutableCopy] autorelease];
        [edit setHTTPMethod:@"POST"];
        printf("mutable copy edits %s, original %s\n", [[edit HTTPMethod] UTF8String], [[r HTTPMethod] UTF8String]);

        NSIndexPath *p = [NSIndexPath indexPathForRow:4 inSection:1];
        printf("indexAtPosition: 0 %u, 1 %u, 2 %#x\n", (unsigned)[p indexAtPosition:0],
               (unsigned)[p indexAtPosition:1], (unsigned)[p indexAtPosition:2]);
        printf("indexAtPosition: past end is NSNotFound %d, without state %#x\n",
               [p indexAtPosition:9] == NSNotFound, (unsigned)[[[NSIndexPath alloc] init] indexAtPosition:0]);
    }
    return 0;
}
