/* Key-value observing: who hears of a change, with which change dictionary, and when not. */
#import "cases.h"

@interface Model : NSObject {
    NSString *_title;
    int _level;
}
- (NSString *)title;
- (void)setTitle:(NSString *)t;
@end
@implementation Model
- (NSString *)title { return _title; }
- (void)setTitle:(NSString *)t { _title = t; }
@end

static NSDictionary *g_last_change;

@interface Watcher : NSObject {
  @public
    int tag;
}
@end
@implementation Watcher
+ (id)watcher:(int)t {
    Watcher *w = [[self alloc] init];
    w->tag = t;
    return w;
}
- (void)observeValueForKeyPath:(NSString *)path ofObject:(id)object change:(NSDictionary *)change
                       context:(void *)context {
    [g_last_change release];
    g_last_change = [change retain];
    id kind = [change objectForKey:NSKeyValueChangeKindKey];
    id value = [change objectForKey:NSKeyValueChangeNewKey];
    printf("  watcher %d: %s, entries %u, kind %d, new %s, context %d\n", tag, [path UTF8String],
           (unsigned)[change count], [kind intValue], value ? [[value description] UTF8String] : "-",
           (int)(intptr_t)context);
}
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    Model *m = [[Model alloc] init];
    Watcher *w1 = [Watcher watcher:1], *w2 = [Watcher watcher:2];

    printf("add with New\n");
    [m addObserver:w1 forKeyPath:@"title" options:NSKeyValueObservingOptionNew context:(void *)11];
    printf("setValue:forKey:\n");
    [m setValue:@"first" forKey:@"title"];
    NSArray *keys = [g_last_change allKeys];
    printf("identical key objects: kind %d, new %d\n", [keys objectAtIndex:0] == NSKeyValueChangeKindKey,
           [keys objectAtIndex:1] == NSKeyValueChangeNewKey);
    printf("the setter called directly\n");
    [m setTitle:@"second"];
    printf("instance variable through setValue:forKey:\n");
    [m addObserver:w2 forKeyPath:@"level" options:0 context:(void *)22];
    [m setValue:[NSNumber numberWithInt:3] forKey:@"level"];
    printf("willChangeValueForKey:\n");
    [m willChangeValueForKey:@"title"];
    printf("didChangeValueForKey: with two observers\n");
    [m addObserver:w2 forKeyPath:@"title" options:0 context:(void *)23];
    [m didChangeValueForKey:@"title"];
    printf("a new value of nil\n");
    [m setValue:nil forKey:@"title"];
    printf("undefined key: ");
    @try {
        [m setValue:@"x" forKey:@"nothing"];
    } @catch (NSException *e) {
        printf("%s, nobody notified\n", [[e name] UTF8String]);
    }

    Model *m2 = [[Model alloc] init];
    [m2 setTitle:@"t"];
    [m2 addObserver:w1 forKeyPath:@"title" options:NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial
            context:(void *)31];
    printf("initial from a second observer\n");
    [m2 addObserver:w2 forKeyPath:@"title" options:NSKeyValueObservingOptionInitial context:(void *)32];
    printf("twice with different contexts, then one removal\n");
    [m2 addObserver:w1 forKeyPath:@"title" options:0 context:(void *)33];
    [m2 didChangeValueForKey:@"title"];
    [m2 removeObserver:w1 forKeyPath:@"title"];
    [m2 removeObserver:w1 forKeyPath:@"title"];
    [m2 removeObserver:w1 forKeyPath:@"nothing" context:NULL];
    [m2 didChangeValueForKey:@"title"];

    printf("dictionaries notify only through didChangeValueForKey:\n");
    NSMutableDictionary *dict = [NSMutableDictionary dictionary];
    [dict addObserver:w1 forKeyPath:@"k" options:0 context:(void *)41];
    [dict setValue:@"v" forKey:@"k"];
    [dict setObject:@"w" forKey:@"k"];
    [dict didChangeValueForKey:@"k"];

    printf("an observer freed before a change\n");
    Watcher *w3 = [Watcher watcher:3];
    [m2 addObserver:w3 forKeyPath:@"title" options:NSKeyValueObservingOptionNew context:(void *)51];
    [w3 release];
    [m2 didChangeValueForKey:@"title"];
    printf("an observed object freed, then a new one\n");
    Model *gone = [[Model alloc] init];
    [gone addObserver:w1 forKeyPath:@"title" options:0 context:(void *)61];
    uintptr_t old_address = (uintptr_t)gone;
    [gone release];
    Model *fresh = [[Model alloc] init];
    printf("  at the same address: %d\n", (uintptr_t)fresh == old_address);
    [fresh didChangeValueForKey:@"title"];
    printf("done\n");
    [pool drain];
    return 0;
}
