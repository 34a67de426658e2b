/* A chain of 4096 app objects, each encoding the next inside its encodeWithCoder:, archives and
   reads back; one of 20000 is deeper than the host's nesting bound and ends the run. */
#import "archive.h"

@interface Link : NSObject <NSCoding> {
@public
    Link *next;
}
@end
@implementation Link
- (void)encodeWithCoder:(NSCoder *)c {
    [c encodeObject:next forKey:@"next"];
}
- (id)initWithCoder:(NSCoder *)c {
    self = [super init];
    next = [[c decodeObjectForKey:@"next"] retain];
    return self;
}
@end

static Link *chain(int n) {
    Link *head = nil;
    for (int i = 0; i < n; i++) {
        Link *l = [[Link new] autorelease];
        l->next = head;
        head = l;
    }
    return head;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSData *d = [NSKeyedArchiver archivedDataWithRootObject:chain(4096)];
    int length = 0;
    for (Link *l = [NSKeyedUnarchiver unarchiveObjectWithData:d]; l; l = l->next) length++;
    printf("4096 links: archived and read back %d\n", length);
    fflush(stdout);
    [NSKeyedArchiver archivedDataWithRootObject:chain(20000)];
    printf("20000 links: archived\n");
    [pool drain];
    return 0;
}
