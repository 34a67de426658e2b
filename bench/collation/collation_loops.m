/* Loops the collation benchmark times from the host. */
#import <UIKit/UIKit.h>

static NSArray *names;

/* n names of 4 to 11 letters, mixed case, some starting with an accented letter. */
unsigned bench_setup(unsigned n) {
    NSMutableArray *list = [[NSMutableArray alloc] initWithCapacity:n];
    unsigned seed = 12345;
    for (unsigned i = 0; i < n; i++) {
        char text[32];
        unsigned len = 4 + (seed >> 16) % 8, k = 0;
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 10 == 0) text[k++] = (char)0xC3, text[k++] = (char)0xA9;
        for (unsigned j = 0; j < len; j++) {
            seed = seed * 1103515245u + 12345u;
            char c = (char)('a' + (seed >> 16) % 26);
            text[k++] = j == 0 && (seed >> 8) % 2 ? (char)(c - 32) : c;
        }
        text[k] = 0;
        [list addObject:[NSString stringWithUTF8String:text]];
    }
    names = list;
    return (unsigned)[names count];
}

/* The names sorted n times; the count of the last sorted array. */
unsigned bench_sort(unsigned n) {
    unsigned count = 0;
    UILocalizedIndexedCollation *c = [UILocalizedIndexedCollation currentCollation];
    for (unsigned i = 0; i < n; i++) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        count = (unsigned)[[c sortedArrayFromArray:names collationStringSelector:@selector(self)] count];
        [pool release];
    }
    return count;
}

int main(void) { return 0; }
