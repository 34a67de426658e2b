/* File handles on descriptors and paths: the descriptors they report, what opening may not do,
   truncation and 64-bit seeks. The first handle from a path is made before anything else raises
   the handle counter. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>

static NSString *docs(NSString *name) {
    return [[NSHomeDirectory() stringByAppendingPathComponent:@"Documents"] stringByAppendingPathComponent:name];
}

static const char *contents(NSString *path) {
    static char text[32];
    NSData *d = [NSData dataWithContentsOfFile:path];
    if (!d) return "(no file)";
    size_t n = [d length] < sizeof text - 1 ? [d length] : sizeof text - 1;
    memcpy(text, [d bytes], n);
    text[n] = 0;
    return text;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSFileManager *fm = [NSFileManager defaultManager];
    NSString *file = docs(@"handle.txt");
    [[NSData dataWithBytes:"abcdefgh" length:8] writeToFile:file atomically:NO];

    NSFileHandle *h = [NSFileHandle fileHandleForUpdatingAtPath:file];
    printf("first handle from a path: descriptor %d\n", [h fileDescriptor]);
    printf("alloc and init: descriptor %d\n", [[[[NSFileHandle alloc] init] autorelease] fileDescriptor]);
    NSFileHandle *d0 = [[[NSFileHandle alloc] initWithFileDescriptor:0] autorelease];
    NSFileHandle *d2 = [[[NSFileHandle alloc] initWithFileDescriptor:2 closeOnDealloc:YES] autorelease];
    printf("initWithFileDescriptor: 0 and 2: descriptors %d %d, reads %u bytes\n", [d0 fileDescriptor],
           [d2 fileDescriptor], (unsigned)[[d0 readDataToEndOfFile] length]);
    [d2 writeData:[NSData dataWithBytes:"to descriptor 2\n" length:16]];
    printf("next handle from a path: descriptor %d\n", [[NSFileHandle fileHandleForReadingAtPath:file] fileDescriptor]);

    NSString *missing = docs(@"missing.txt");
    printf("missing file: reading %s, writing %s, updating %s, still no file %d\n",
           [NSFileHandle fileHandleForReadingAtPath:missing] ? "handle" : "nil",
           [NSFileHandle fileHandleForWritingAtPath:missing] ? "handle" : "nil",
           [NSFileHandle fileHandleForUpdatingAtPath:missing] ? "handle" : "nil", ![fm fileExistsAtPath:missing]);
    NSString *outside = @"/var/mobile/Library/elsewhere.txt";
    printf("outside the app's folders: %s; through ..: %s\n",
           [NSFileHandle fileHandleForReadingAtPath:outside] ? "handle" : "nil",
           [NSFileHandle fileHandleForReadingAtPath:[NSHomeDirectory() stringByAppendingPathComponent:@"../../x"]]
               ? "handle"
               : "nil");
    NSString *exe = [[NSBundle mainBundle] executablePath];
    NSFileHandle *bundle_read = [NSFileHandle fileHandleForReadingAtPath:exe];
    printf("bundle file: reading %s (first bytes %u), writing %s\n", bundle_read ? "handle" : "nil",
           (unsigned)[[bundle_read readDataOfLength:4] length],
           [NSFileHandle fileHandleForWritingAtPath:exe] ? "handle" : "nil");

    NSFileHandle *w = [NSFileHandle fileHandleForWritingAtPath:file];
    printf("opening for writing keeps the file: \"%s\"\n", contents(file));
    [w writeData:[NSData dataWithBytes:"AB" length:2]];
    printf("writing at the start overwrites: \"%s\"\n", contents(file));

    [h seekToFileOffset:5];
    [h truncateFileAtOffset:0];
    printf("updating handle truncated to 0: \"%s\", offset %llu\n", contents(file), [h offsetInFile]);
    [h writeData:[NSData dataWithBytes:"xyz123" length:6]];
    [h truncateFileAtOffset:3];
    printf("then 6 bytes written and truncated to 3: \"%s\", offset %llu\n", contents(file), [h offsetInFile]);
    NSFileHandle *r = [NSFileHandle fileHandleForReadingAtPath:file];
    [r seekToFileOffset:2];
    [r truncateFileAtOffset:0];
    printf("reading-only handle truncated to 0: \"%s\", offset %llu\n", contents(file), [r offsetInFile]);
    NSFileHandle *bare = [[[NSFileHandle alloc] init] autorelease];
    [bare truncateFileAtOffset:0];
    printf("a handle without a file: truncate leaves descriptor %d\n", [bare fileDescriptor]);
    [h closeFile];
    [h truncateFileAtOffset:0];
    printf("a closed handle: truncate changes nothing: \"%s\"\n", contents(file));

    NSString *big = docs(@"big.bin");
    [[NSMutableData dataWithLength:70000] writeToFile:big atomically:NO];
    NSFileHandle *b = [NSFileHandle fileHandleForReadingAtPath:big];
    unsigned long long end = [b seekToEndOfFile];
    printf("seekToEndOfFile of 70000 bytes: low word %u, high word %u\n", (unsigned)end, (unsigned)(end >> 32));
    [b seekToFileOffset:0x100000010ull];
    printf("seek past 4 GiB: offset %llu, reads %u bytes\n", [b offsetInFile], (unsigned)[[b readDataOfLength:8] length]);
    [b seekToFileOffset:69990];
    printf("seek to 69990: reads %u bytes\n", (unsigned)[[b readDataToEndOfFile] length]);
    NSString *sparse = docs(@"sparse.bin");
    [[NSData data] writeToFile:sparse atomically:NO];
    NSFileHandle *u = [NSFileHandle fileHandleForUpdatingAtPath:sparse];
    [u truncateFileAtOffset:0x100000005ull];
    end = [u seekToEndOfFile];
    printf("truncated to 4 GiB + 5: offset %llu, end low word %u, high word %u\n", [u offsetInFile], (unsigned)end,
           (unsigned)(end >> 32));
    [u truncateFileAtOffset:0];
    [pool drain];
    return 0;
}
