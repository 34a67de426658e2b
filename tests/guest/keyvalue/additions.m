/* The category additions: index-set access to arrays, deep copies, file attributes, path
   components, localization choice, file URLs, dates from intervals and formatter parsing. */
#import "cases.h"

static const char *joined(NSArray *a) { return [[a componentsJoinedByString:@","] UTF8String]; }
static NSIndexSet *indexes2(NSUInteger a, NSUInteger b) {
    NSMutableIndexSet *s = [NSMutableIndexSet indexSetWithIndex:a];
    [s addIndex:b];
    return s;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSArray *abc = [NSArray arrayWithObjects:@"a", @"b", @"c", nil];

    printf("objectsAtIndexes: {0, 2}: %s, nil: %u\n", joined([abc objectsAtIndexes:indexes2(0, 2)]),
           (unsigned)[[abc objectsAtIndexes:nil] count]);
    reason_of("objectsAtIndexes: {3}", ^{ [abc objectsAtIndexes:[NSIndexSet indexSetWithIndex:3]]; });
    reason_of("objectsAtIndexes: {0} of none", ^{ [[NSArray array] objectsAtIndexes:[NSIndexSet indexSetWithIndex:0]]; });
    reason_of("objectsAtIndexes: everything", ^{
        [abc objectsAtIndexes:[NSIndexSet indexSetWithIndexesInRange:NSMakeRange(1, 0xFFFFFFFFu)]];
    });

    NSMutableArray *m = [NSMutableArray arrayWithArray:abc];
    [m insertObjects:[NSArray arrayWithObjects:@"first", @"second", nil] atIndexes:indexes2(1, 3)];
    printf("insertObjects:atIndexes: {1, 3}: %s\n", joined(m));
    reason_of("insertObjects: 1 at 2 indexes", ^{ [m insertObjects:[NSArray arrayWithObject:@"x"] atIndexes:indexes2(0, 1)]; });
    reason_of("insertObjects: past the end", ^{
        [m insertObjects:[NSArray arrayWithObjects:@"y", @"z", nil] atIndexes:indexes2(5, 9)];
    });
    printf("  after: %s\n", joined(m));
    NSMutableArray *r = [NSMutableArray arrayWithArray:abc];
    [r removeObjectsAtIndexes:indexes2(0, 2)];
    printf("removeObjectsAtIndexes: {0, 2}: %s\n", joined(r));
    reason_of("removeObjectsAtIndexes: {0, 7}", ^{ [r removeObjectsAtIndexes:indexes2(0, 7)]; });
    printf("  after: %s\n", joined(r));

    NSMutableString *s1 = [NSMutableString stringWithString:@"one"], *s2 = [NSMutableString stringWithString:@"two"];
    NSArray *deep;
    @autoreleasepool {
        deep = [[NSArray alloc] initWithArray:[NSArray arrayWithObjects:s1, s2, nil] copyItems:YES];
    }
    [s1 appendString:@"!"];
    printf("copyItems: %s, copies held once: %u %u, same objects %d\n", joined(deep),
           (unsigned)[[deep objectAtIndex:0] retainCount], (unsigned)[[deep objectAtIndex:1] retainCount],
           [deep objectAtIndex:0] == s1);
    [deep release];
    NSDictionary *dd = [[NSDictionary alloc] initWithDictionary:[NSDictionary dictionaryWithObject:s2 forKey:@"k"]
                                                      copyItems:YES];
    [s2 appendString:@"?"];
    printf("dictionary copyItems: %s, held once %u\n", [[dd objectForKey:@"k"] UTF8String],
           (unsigned)[[dd objectForKey:@"k"] retainCount]);
    [dd release];
    printf("descriptionWithLocale:indent: same as description: %d\n",
           [[abc descriptionWithLocale:nil indent:2] isEqual:[abc description]]);

    NSDictionary *attrs = [NSDictionary dictionaryWithObjectsAndKeys:[NSNumber numberWithLongLong:5000000000LL],
                                                                     NSFileSize, @"NSFileTypeRegular", NSFileType, nil];
    unsigned long long size = [attrs fileSize];
    printf("fileSize: %llu (high word %u), missing: %llu, fileType %s\n", size, (unsigned)(size >> 32),
           [[NSDictionary dictionary] fileSize], [[attrs fileType] UTF8String]);
    printf("fileSize of -1 and of a string: %llu %llu\n",
           [[NSDictionary dictionaryWithObject:[NSNumber numberWithInt:-1] forKey:NSFileSize] fileSize],
           [[NSDictionary dictionaryWithObject:@"12.7" forKey:NSFileSize] fileSize]);

    NSArray *paths[] = {[NSArray arrayWithObjects:@"/", @"usr/", @"/local", nil], [NSArray arrayWithObjects:@"a/", @"/b/", nil],
                        [NSArray arrayWithObject:@"/"], [NSArray array], [NSArray arrayWithObjects:@"//", @"", @"x", @"///", nil]};
    printf("pathWithComponents:");
    for (int i = 0; i < 5; i++) printf(" '%s'", [[NSString pathWithComponents:paths[i]] UTF8String]);
    printf("\n");

    printf("preferredLocalizationsFromArray: %s | %s | %u\n",
           joined([NSBundle preferredLocalizationsFromArray:[NSArray arrayWithObjects:@"fr", @"English", @"de", nil]]),
           joined([NSBundle preferredLocalizationsFromArray:[NSArray arrayWithObjects:@"fr", @"de", nil]]),
           (unsigned)[[NSBundle preferredLocalizationsFromArray:[NSArray array]] count]);

    NSString *file = documents("five.txt");
    [[NSData dataWithBytes:"hello" length:5] writeToFile:file atomically:NO];
    NSURL *url = [NSURL fileURLWithPath:file];
    NSData *read = [NSData dataWithContentsOfURL:url];
    printf("file URL starts %s, data %u bytes\n", strncmp([[url absoluteString] UTF8String], "file://localhost/", 17) ? "?" : "file://localhost/",
           (unsigned)[read length]);
    printf("other scheme %d, folder %d, missing %d, nil %d\n",
           [NSData dataWithContentsOfURL:[NSURL URLWithString:@"http://example.invalid/x"]] == nil,
           [NSData dataWithContentsOfURL:[NSURL fileURLWithPath:documents("")]] == nil,
           [NSData dataWithContentsOfURL:[NSURL fileURLWithPath:documents("none")]] == nil,
           [NSData dataWithContentsOfURL:nil] == nil);
    NSData *inited = [[NSMutableData alloc] initWithContentsOfURL:url];
    printf("initWithContentsOfURL: %s %u, failing gives nil %d\n", cls(inited), (unsigned)[inited length],
           [[NSData alloc] initWithContentsOfURL:[NSURL URLWithString:@"ftp://x/y"]] == nil);
    [inited release];

    NSDate *base = [NSDate dateWithTimeIntervalSinceReferenceDate:100];
    printf("dateWithTimeInterval:sinceDate: %g, nil date %g, init %g\n",
           [[NSDate dateWithTimeInterval:2.5 sinceDate:base] timeIntervalSinceReferenceDate],
           [[NSDate dateWithTimeInterval:-1 sinceDate:nil] timeIntervalSinceReferenceDate],
           [[[[NSDate alloc] initWithTimeInterval:10 sinceDate:base] autorelease] timeIntervalSinceReferenceDate]);

    NSDateFormatter *f = [[[NSDateFormatter alloc] init] autorelease];
    [f setDateFormat:@"yyyy-MM-dd"];
    id value = nil;
    NSString *why = nil;
    BOOL ok = [f getObjectValue:&value forString:@"2001-01-02" errorDescription:&why];
    printf("formatter: ok %d, %g\n", ok, [value timeIntervalSinceReferenceDate]);
    ok = [f getObjectValue:&value forString:@"not a date" errorDescription:&why];
    printf("formatter: bad text %d, %s\n", ok, [why UTF8String]);
    NSError *error = nil;
    ok = [f getObjectValue:&value forString:nil range:NULL error:&error];
    printf("formatter: nil string %d, %s %d %s\n", ok, [[error domain] UTF8String], (int)[error code],
           [[error localizedDescription] UTF8String]);
    [pool drain];
    return 0;
}
