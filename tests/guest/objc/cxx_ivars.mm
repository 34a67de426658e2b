/* Instance variables with C++ constructors and destructors: .cxx_construct and .cxx_destruct. */
#include <stdio.h>
#import "dispatch.h"

struct Noisy {
    const char *name;
    Noisy() : name("unnamed") { printf("  construct Noisy\n"); }
    ~Noisy() { printf("  destruct Noisy %s\n", name); }
};

@interface CxxBase : NSObject {
    Noisy base_;
}
@end
@implementation CxxBase
- (id)init { if ((self = [super init])) base_.name = "base"; return self; }
- (void)dealloc { printf("  CxxBase dealloc\n"); [super dealloc]; }
@end

@interface CxxSub : CxxBase {
    Noisy sub_;
}
@end
@implementation CxxSub
- (id)init { if ((self = [super init])) sub_.name = "sub"; return self; }
- (void)dealloc { printf("  CxxSub dealloc\n"); [super dealloc]; }
@end

/* C++ instance variables and no -dealloc of its own. */
@interface CxxBare : NSObject {
    Noisy only_;
}
@end
@implementation CxxBare
- (id)init { if ((self = [super init])) only_.name = "bare"; return self; }
@end

void run_cxx_cases(void) {
    printf("cxx: alloc\n");
    CxxSub *s = [[CxxSub alloc] init];
    printf("cxx: release\n");
    [s release];
    printf("cxx: autoreleased without a dealloc of its own\n");
    @autoreleasepool {
        [[[CxxBare alloc] init] autorelease];
        printf("cxx: drain\n");
    }
    printf("cxx: done\n");
}
