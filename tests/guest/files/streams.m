/* Streams over data, buffers and files; the standard file handles and handles on files of the
   sandbox and the bundle; NSPort's numbers. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>
#include "../foundation/cases.h"

static const char *err(NSError *e) {
    if (!e) return "no error";
    return [[NSString stringWithFormat:@"%@ %d \"%@\"", [e domain], (int)[e code], [e localizedDescription]] UTF8String];
}

static NSData *D(const char *s) { return [NSData dataWithBytes:s length:strlen(s)]; }

static const char *bytes_of(NSData *d) {
    static char text[64];
    size_t n = [d length] < sizeof text - 1 ? [d length] : sizeof text - 1;
    memcpy(text, [d bytes], n);
    text[n] = 0;
    return text;
}

/* Stands in for a URL: the file handles ask a URL only isFileURL and path. */
@interface FakeURL : NSObject {
@public
    BOOL file;
    NSString *path;
}
@end
@implementation FakeURL
- (BOOL)isFileURL { return file; }
- (NSString *)path { return path; }
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSString *docs = [NSHomeDirectory() stringByAppendingPathComponent:@"Documents"];
    NSString *bundle = [NSHomeDirectory() stringByAppendingPathComponent:@"Files_streams.app"];
    uint8_t buf[16];

    NSInputStream *in = [NSInputStream inputStreamWithData:[NSData data]];
    printf("empty data: status %u, read before open %d\n", (unsigned)[in streamStatus], (int)[in read:buf maxLength:4]);
    [in open];
    printf("empty data: open status %u\n", (unsigned)[in streamStatus]);
    int first = (int)[in read:buf maxLength:4];
    printf("empty data: first read %d status %u\n", first, (unsigned)[in streamStatus]);
    int second = (int)[in read:buf maxLength:4];
    printf("empty data: second read %d status %u, %s\n", second, (unsigned)[in streamStatus], err([in streamError]));

    /* The app may pass any maximum: only what is there is copied. */
    in = [[[NSInputStream alloc] initWithData:[NSData dataWithBytes:"xyz" length:3]] autorelease];
    [in open];
    memset(buf, 0, sizeof buf);
    int got = (int)[in read:buf maxLength:0xFFFFFFFFu];
    printf("data maxLength 2^32-1: read %d \"%s\" status %u\n", got, (char *)buf, (unsigned)[in streamStatus]);

    NSOutputStream *out = [NSOutputStream outputStreamToBuffer:buf capacity:4];
    printf("buffer: write before open %d\n", (int)[out write:(const uint8_t *)"abcdef" maxLength:6]);
    [out open];
    int w = (int)[out write:(const uint8_t *)"abcdef" maxLength:6];
    printf("buffer of 4: write 6 gives %d \"%.4s\" status %u\n", w, (char *)buf, (unsigned)[out streamStatus]);
    w = (int)[out write:(const uint8_t *)"g" maxLength:1];
    printf("buffer full: write gives %d, %s\n", w, err([out streamError]));

    in = [NSInputStream inputStreamWithData:[NSData dataWithBytes:"q" length:1]];
    [in open];
    w = (int)[(NSOutputStream *)in write:(const uint8_t *)"x" maxLength:1];
    printf("write to input stream: %d status %u, %s\n", w, (unsigned)[in streamStatus], err([in streamError]));

    out = [NSOutputStream outputStreamToFileAtPath:[bundle stringByAppendingPathComponent:@"out.txt"] append:NO];
    [out open];
    printf("output file in bundle: status %u, %s\n", (unsigned)[out streamStatus], err([out streamError]));

    NSString *file = [docs stringByAppendingPathComponent:@"stream.txt"];
    out = [[[NSOutputStream alloc] initToFileAtPath:file append:NO] autorelease];
    [out open];
    w = (int)[out write:(const uint8_t *)"hello" maxLength:5];
    [out close];
    printf("file output: wrote %d, closed status %u, write after close %d\n", w, (unsigned)[out streamStatus],
           (int)[out write:(const uint8_t *)"!" maxLength:1]);
    out = [NSOutputStream outputStreamToFileAtPath:file append:YES];
    [out open];
    [out write:(const uint8_t *)" you" maxLength:4];
    [out close];

    in = [NSInputStream inputStreamWithFileAtPath:file];
    [in open];
    memset(buf, 0, sizeof buf);
    got = (int)[in read:buf maxLength:0xFFFFFFFFu];
    printf("file input: read %d \"%s\" status %u\n", got, (char *)buf, (unsigned)[in streamStatus]);
    [in close];
    [in open];
    memset(buf, 0, sizeof buf);
    got = (int)[in read:buf maxLength:3];
    printf("reopened: status after read %u, read %d \"%s\"\n", (unsigned)[in streamStatus], got, (char *)buf);
    in = [NSInputStream inputStreamWithFileAtPath:[docs stringByAppendingPathComponent:@"missing"]];
    [in open];
    printf("missing input file: status %u, %s\n", (unsigned)[in streamStatus], err([in streamError]));

    NSFileHandle *std_in = [NSFileHandle fileHandleWithStandardInput];
    NSFileHandle *std_out = [NSFileHandle fileHandleWithStandardOutput];
    NSFileHandle *std_err = [NSFileHandle fileHandleWithStandardError];
    NSFileHandle *null_dev = [NSFileHandle fileHandleWithNullDevice];
    printf("standard handles: descriptors %d %d %d %d, offsets %llu %llu %llu %llu\n", [std_in fileDescriptor],
           [std_out fileDescriptor], [std_err fileDescriptor], [null_dev fileDescriptor], [std_in offsetInFile],
           [std_out offsetInFile], [std_err offsetInFile], [null_dev offsetInFile]);
    printf("standard input reads %u bytes\n", (unsigned)[[std_in readDataOfLength:10] length]);
    printf("printf before writeData\n");
    [std_out writeData:D("writeData to standard output\n")];
    printf("printf after writeData\n");
    [std_out closeFile];
    [std_out writeData:D("still written after closeFile\n")];
    [std_err writeData:D("writeData to standard error\n")];
    [null_dev writeData:D("dropped\n")];

    /* Four handles so far: the next one from a path is 100 + 5; a port then takes 6. */
    NSFileHandle *h = [NSFileHandle fileHandleForReadingAtPath:file];
    printf("handle on a file: descriptor %d\n", [h fileDescriptor]);
    NSMachPort *port = [[[NSMachPort alloc] init] autorelease];
    printf("port number %u\n", [port machPort]);
    NSFileHandle *h2 = [NSFileHandle fileHandleForUpdatingAtPath:file];
    printf("next handle: descriptor %d\n", [h2 fileDescriptor]);
    const char *five = bytes_of([h readDataOfLength:5]);
    printf("read 5 \"%s\", offset %llu\n", five, [h offsetInFile]);
    printf("read to end \"%s\"\n", bytes_of([h readDataToEndOfFile]));
    [h seekToFileOffset:6];
    const char *rest = bytes_of([h readDataOfLength:0xFFFFFFFFu]);
    printf("seek 6, read 2^32-1 \"%s\", end %llu\n", rest, [h seekToEndOfFile]);
    [h2 writeData:D("J")];
    [h2 synchronizeFile];
    [h seekToFileOffset:0];
    printf("after update \"%s\"\n", bytes_of([h availableData]));
    [h closeFile];
    [h closeFile];
    reason_of("read after close", ^{ [h readDataOfLength:1]; });
    reason_of("offset after close", ^{ [h offsetInFile]; });
    reason_of("write after close", ^{ [h writeData:[NSData dataWithBytes:"z" length:1]]; });

    printf("missing file: reading %s, writing %s\n",
           [NSFileHandle fileHandleForReadingAtPath:[docs stringByAppendingPathComponent:@"missing"]] ? "handle" : "nil",
           [NSFileHandle fileHandleForWritingAtPath:[docs stringByAppendingPathComponent:@"missing"]] ? "handle" : "nil");
    NSString *plist = [bundle stringByAppendingPathComponent:@"Info.plist"];
    printf("bundle file: reading %s, updating %s\n", [NSFileHandle fileHandleForReadingAtPath:plist] ? "handle" : "nil",
           [NSFileHandle fileHandleForUpdatingAtPath:plist] ? "handle" : "nil");
    NSFileHandle *bare = [[[NSFileHandle alloc] init] autorelease];
    [bare writeData:D("dropped too\n")];
    printf("plain alloc/init: descriptor %d, reads %u bytes\n", [bare fileDescriptor],
           (unsigned)[[bare readDataToEndOfFile] length]);

    FakeURL *url = [[[FakeURL alloc] init] autorelease];
    url->file = YES;
    url->path = file;
    NSError *e = nil;
    NSFileHandle *by_url = [NSFileHandle fileHandleForReadingFromURL:(NSURL *)url error:&e];
    printf("file URL: descriptor %d, \"%s\", %s\n", [by_url fileDescriptor], bytes_of([by_url readDataOfLength:5]), err(e));
    url->file = NO;
    printf("other URL: %s, %s\n", [NSFileHandle fileHandleForUpdatingURL:(NSURL *)url error:&e] ? "handle" : "nil",
           err(e));
    e = nil;
    url->file = YES;
    url->path = [bundle stringByAppendingPathComponent:@"Info.plist"];
    printf("bundle URL for writing: %s, %s; nil URL %s\n",
           [NSFileHandle fileHandleForWritingToURL:(NSURL *)url error:&e] ? "handle" : "nil", err(e),
           [NSFileHandle fileHandleForReadingFromURL:nil error:NULL] ? "handle" : "nil");
    [pool drain];
    return 0;
}
