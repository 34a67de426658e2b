/* NSProcessInfo's fixed answers, its argument and environment, and its unique strings; then
   NSPort's numbers and run-loop bookkeeping. The program makes no file handle or port first, so
   the unique strings take the counter values 1 and 2. */
#import <Foundation/Foundation.h>
#include <stdio.h>

static NSString *group(NSString *s, NSUInteger at, NSUInteger len) { return [s substringWithRange:NSMakeRange(at, len)]; }

@interface Watched : NSMachPort
@end
@implementation Watched
- (void)dealloc {
    printf("  port freed\n");
    [super dealloc];
}
@end

static NSString *tail(NSString *path) {
    NSArray *parts = [path pathComponents];
    NSUInteger n = [parts count];
    return n < 2 ? path : [NSString stringWithFormat:@"%@/%@", [parts objectAtIndex:n - 2], [parts objectAtIndex:n - 1]];
}

static void add(NSPort *p) { [[NSRunLoop currentRunLoop] addPort:p forMode:NSDefaultRunLoopMode]; }
static void remove_port(NSPort *p) { [[NSRunLoop currentRunLoop] removePort:p forMode:NSDefaultRunLoopMode]; }
static void schedule(NSPort *p) { [p scheduleInRunLoop:[NSRunLoop currentRunLoop] forMode:NSDefaultRunLoopMode]; }

int main(int argc, char **argv, char **envp) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSProcessInfo *info = [NSProcessInfo processInfo];
    [info release];
    [info release];
    printf("shared: same %d, after releases %d\n", info == [NSProcessInfo processInfo],
           [NSProcessInfo processInfo] == info);
    printf("processIdentifier %d\n", [info processIdentifier]);
    printf("processName %s\n", [[info processName] UTF8String]);
    [info setProcessName:@"Renamed"];
    printf("processName after set %s\n", [[info processName] UTF8String]);
    printf("physicalMemory %llu\n", [info physicalMemory]);
    printf("processorCount %u, activeProcessorCount %u\n", (unsigned)[info processorCount],
           (unsigned)[info activeProcessorCount]);
    NSTimeInterval up = [info systemUptime];
    printf("systemUptime above 3600 %d, below 3660 %d\n", up > 3600.0, up < 3660.0);

    NSString *a = [info globallyUniqueString];
    NSString *b = [info globallyUniqueString];
    printf("unique lengths %u %u, differ %d\n", (unsigned)[a length], (unsigned)[b length], ![a isEqualToString:b]);
    printf("unique a: counter %s, mix %s, tail marker %s\n", [group(a, 19, 4) UTF8String], [group(a, 24, 12) UTF8String],
           [group(a, 36, 6) UTF8String]);
    printf("unique b: counter %s, mix %s, tail marker %s\n", [group(b, 19, 4) UTF8String], [group(b, 24, 12) UTF8String],
           [group(b, 36, 6) UTF8String]);
    NSString *dashes = [[a componentsSeparatedByString:@"-"] componentsJoinedByString:@","];
    NSArray *parts = [dashes componentsSeparatedByString:@","];
    printf("unique groups %u, sizes", (unsigned)[parts count]);
    for (NSString *p in parts) printf(" %u", (unsigned)[p length]);
    printf(", upper hex %d\n", [[a uppercaseString] isEqualToString:a]);

    printf("operatingSystem %u (NSMACHOperatingSystem %d), name %s\n", (unsigned)[info operatingSystem],
           [info operatingSystem] == NSMACHOperatingSystem, [[info operatingSystemName] UTF8String]);
    printf("operatingSystemVersionString \"%s\"\n", [[info operatingSystemVersionString] UTF8String]);
    NSArray *args = [info arguments];
    printf("arguments: count %u, ends %s, is argv[0] %d (argc %d)\n", (unsigned)[args count],
           [tail([args objectAtIndex:0]) UTF8String], [[args objectAtIndex:0] isEqualToString:[NSString stringWithUTF8String:argv[0]]], argc);
    NSDictionary *environment = [info environment];
    printf("environment: %u keys, USER %s, PATH %s, HOME is NSHomeDirectory %d, TMPDIR ends /tmp/ %d\n",
           (unsigned)[environment count], [[environment objectForKey:@"USER"] UTF8String],
           [[environment objectForKey:@"PATH"] UTF8String],
           [[environment objectForKey:@"HOME"] isEqualToString:NSHomeDirectory()],
           [[environment objectForKey:@"TMPDIR"] hasSuffix:@"/tmp/"]);
    envp[2] = "USER=first=second";
    envp[3] = "NO_EQUALS_SIGN";
    environment = [info environment];
    printf("rewritten by the app: USER \"%s\", PATH %s, %u keys\n", [[environment objectForKey:@"USER"] UTF8String],
           [environment objectForKey:@"PATH"] ? "present" : "absent", (unsigned)[environment count]);
    envp[3] = "=no name";
    environment = [info environment];
    printf("an entry with an empty name: \"%s\"\n", [[environment objectForKey:@""] UTF8String]);
    [info setProcessName:nil];
    printf("setProcessName: nil gives \"%s\"\n", [[info processName] UTF8String]);

    NSPort *p1 = [NSPort port];
    NSMachPort *p2 = (NSMachPort *)[NSMachPort port];
    NSMachPort *p3 = [[[NSMachPort alloc] init] autorelease];
    NSFileHandle *between = [NSFileHandle fileHandleForReadingAtPath:[[NSBundle mainBundle] executablePath]];
    NSMachPort *p4 = (NSMachPort *)[NSMachPort port];
    printf("ports: classes %s %s, numbers %u %u, gap %u; around a file handle (descriptor %d) gap %u\n",
           class_getName([p1 class]), class_getName([p2 class]), [p2 machPort], [p3 machPort],
           [p3 machPort] - [p2 machPort], [between fileDescriptor], [p4 machPort] - [p3 machPort]);
    printf("valid %d", [p1 isValid]);
    [p1 invalidate];
    NSMachPort *stateless = [NSMachPort alloc];
    [stateless setDelegate:info];
    printf(", after invalidate %d; alloc alone: valid %d, machPort %u, delegate nil %d\n", [p1 isValid],
           [stateless isValid], [stateless machPort], [stateless delegate] == nil);
    [p2 setDelegate:info];
    printf("delegate set %d, not retained %d\n", [p2 delegate] == info, (int)[p2 retainCount] == 1);

    NSPort *held = [[NSMachPort alloc] init];
    add(held);
    add(held);
    printf("addPort twice: retain count %u\n", (unsigned)[held retainCount]);
    remove_port(held);
    printf("removePort: %u", (unsigned)[held retainCount]);
    remove_port(held);
    printf(", again: %u\n", (unsigned)[held retainCount]);
    add(held);
    [held invalidate];
    remove_port(held);
    printf("added then invalidated keeps the retain: %u\n", (unsigned)[held retainCount]);

    printf("a port only scheduled, then removed with removePort:\n");
    Watched *only = [[Watched alloc] init];
    schedule(only);
    schedule(only);
    remove_port(only);
    printf("  retain count %u\n", (unsigned)[only retainCount]);
    printf("  freed while scheduled:\n");
    schedule(only);
    [only release];
    Watched *next = [[Watched alloc] init];
    add(next);
    printf("  a later port: added %u", (unsigned)[next retainCount]);
    remove_port(next);
    printf(", removed %u\n", (unsigned)[next retainCount]);
    [next release];

    /* Ports from numbers: one per number while it lives; copies are the port; archives need a
       coder that carries ports. */
    NSMachPort *n5 = (NSMachPort *)[NSMachPort portWithMachPort:5];
    NSMachPort *again = [[NSMachPort alloc] initWithMachPort:5 options:1];
    printf("port 5: %s %u, again the same %d (retain count %u)", class_getName([n5 class]), [n5 machPort],
           again == n5, (unsigned)[n5 retainCount]);
    printf(", copy the same %d, reserved %u\n", [n5 copy] == n5, (unsigned)[n5 reservedSpaceLength]);
    NSMachPort *taken = [[NSMachPort alloc] initWithMachPort:[p4 machPort] + 4];
    NSMachPort *fresh = (NSMachPort *)[NSMachPort port];
    printf("a new port passes over a number in use: %d\n", [fresh machPort] != [taken machPort]);
    [taken release];
    Watched *w = [[Watched alloc] initWithMachPort:77];
    [w release];
    NSMachPort *w2 = [[NSMachPort alloc] initWithMachPort:77];
    printf("after it is freed, number 77 makes a new %s\n", class_getName([w2 class]));
    @try {
        NSKeyedArchiver *a = [[[NSKeyedArchiver alloc] initForWritingWithMutableData:[NSMutableData data]] autorelease];
        [n5 encodeWithCoder:a];
    } @catch (NSException *x) {
        printf("keyed archive of a port: %s: %s\n", [[x name] UTF8String], [[x reason] UTF8String]);
    }
    [pool drain];
    return 0;
}
