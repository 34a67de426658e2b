/* Loops the archive benchmarks time from the host: setup builds the array once; each round trip
   runs n times inside a pool of its own. */
#import <Foundation/Foundation.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

static NSArray *g_array;

unsigned setup_array(unsigned n) {
    void *pool = objc_autoreleasePoolPush();
    NSMutableArray *a = [[NSMutableArray alloc] init];
    for (unsigned i = 0; i < n; i++)
        [a addObject:[NSDictionary dictionaryWithObjectsAndKeys:[NSNumber numberWithUnsignedInt:i], @"id",
                                   [NSString stringWithFormat:@"item %u", i], @"name", nil]];
    objc_autoreleasePoolPop(pool);
    [g_array release];
    g_array = a;
    return (unsigned)[a count];
}

unsigned bench_archive_round_trip(unsigned n) {
    unsigned count = 0;
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        NSArray *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:g_array]];
        count += (unsigned)[back count];
        objc_autoreleasePoolPop(pool);
    }
    return count;
}

unsigned bench_plist_round_trip(unsigned n) {
    unsigned count = 0;
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        NSData *d = [NSPropertyListSerialization dataWithPropertyList:g_array format:NSPropertyListBinaryFormat_v1_0
                                                              options:0 error:NULL];
        NSArray *back = [NSPropertyListSerialization propertyListWithData:d options:0 format:NULL error:NULL];
        count += (unsigned)[back count];
        objc_autoreleasePoolPop(pool);
    }
    return count;
}

int main(void) { return 0; }
