/* What the collection guest programs share beside the Foundation programs' class names and
   exception lines: descriptions and objects that report their release, each printed as one case
   line. */
#import "../foundation/cases.h"
#include <stdlib.h>
#include <string.h>

static inline const char *text(id obj) { return [[obj description] UTF8String]; }

/* An object that prints its tag when freed. */
@interface Noisy : NSObject {
    int tag;
}
+ (id)noisy:(int)tag;
@end
@implementation Noisy
+ (id)noisy:(int)t {
    Noisy *n = [[self alloc] init];
    n->tag = t;
    return n;
}
- (void)dealloc {
    printf("  freed %d\n", tag);
    [super dealloc];
}
- (NSString *)description {
    return [NSString stringWithFormat:@"noisy%d", tag];
}
@end

/* A path in the app's Documents folder. */
static inline NSString *documents(const char *name) {
    return [NSString stringWithFormat:@"%s/Documents/%s", getenv("HOME"), name];
}
