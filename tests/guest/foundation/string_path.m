/* NSString path methods and percent escapes from the app's side. One line per case. */
#import <Foundation/Foundation.h>
#include <stdio.h>

static const char *text(NSString *s) { return s ? [s UTF8String] : "(nil)"; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    printf("append component: %s %s; trailing slashes go: %s %s %s\n", text([@"/a/" stringByAppendingPathComponent:@"/b"]),
           text([@"a" stringByAppendingPathComponent:nil]), text([@"usr" stringByAppendingPathComponent:@"bin/"]),
           text([@"/" stringByAppendingPathComponent:@"tmp//"]), text([@"usr" stringByAppendingPathComponent:@"/"]));
    printf("append extension: %s %s\n", text([@"dir/" stringByAppendingPathExtension:@"txt"]),
           text([@"f" stringByAppendingPathExtension:nil]));
    printf("last component: [%s] [%s] [%s]\n", text([@"/a/b/" lastPathComponent]), text([@"///" lastPathComponent]),
           text([@"" lastPathComponent]));
    printf("extension: [%s] [%s]\n", text([@"/x/archive.tar.gz" pathExtension]), text([@".profile" pathExtension]));
    printf("delete extension: [%s] [%s]\n", text([@"/a/b.txt/" stringByDeletingPathExtension]),
           text([@"/" stringByDeletingPathExtension]));
    printf("delete last: [%s] [%s] [%s]\n", text([@"/a/b/" stringByDeletingLastPathComponent]),
           text([@"a//b" stringByDeletingLastPathComponent]), text([@"/" stringByDeletingLastPathComponent]));
    NSString *paths[] = {@"/a//b/", @"a/b", @"/", @"//", @""};
    for (unsigned i = 0; i < 5; i++) {
        NSArray *parts = [paths[i] pathComponents];
        printf("components of [%s]: %u:", text(paths[i]), (unsigned)[parts count]);
        for (NSUInteger k = 0; k < [parts count]; k++) printf(" [%s]", text([parts objectAtIndex:k]));
        printf("\n");
    }
    printf("standardized: [%s] [%s] [%s] [%s]\n", text([@"/a/./b/../c//" stringByStandardizingPath]),
           text([@"/.." stringByStandardizingPath]), text([@"a/../b" stringByStandardizingPath]),
           text([@"~/x" stringByStandardizingPath]));
    printf("absolute: %d %d %d\n", [@"~/Documents" isAbsolutePath], [@"/x" isAbsolutePath], [@"" isAbsolutePath]);
    printf("fileSystemRepresentation: %s\n", [@"/x/\u00E9" fileSystemRepresentation]);
    printf("adding escapes: %s %s\n", text([@"a b%\u00E9" stringByAddingPercentEscapesUsingEncoding:4]),
           text([@"~#/?" stringByAddingPercentEscapesUsingEncoding:4]));
    NSString *escaped[] = {@"a%20b", @"%41%42", @"100%", @"%zz", @"%+5", @"%C3"};
    for (unsigned i = 0; i < 6; i++)
        printf("replacing escapes of %s: %s\n", text(escaped[i]),
               text([escaped[i] stringByReplacingPercentEscapesUsingEncoding:4]));

    [pool drain];
    return 0;
}
