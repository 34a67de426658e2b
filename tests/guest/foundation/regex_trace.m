/* A search the engine gives up (its step limit, its backtracking stack) ends as if no match
   followed: the matches found before stand, the call returns, and --trace names the failure. */
#import <Foundation/Foundation.h>
#import <Foundation/NSRegularExpression.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    char *bytes = malloc(8000001);
    memset(bytes, 'a', 8000001);
    bytes[0] = 'z';
    NSString *big = [[[NSString alloc] initWithBytes:bytes length:8000001 encoding:NSUTF8StringEncoding] autorelease];
    free(bytes);
    NSRegularExpression *stack = [NSRegularExpression regularExpressionWithPattern:@"^z|(.)*q" options:0 error:NULL];
    printf("^z|(.)*q over z and 8,000,000 a's: %u matches\n",
           (unsigned)[stack numberOfMatchesInString:big options:0 range:NSMakeRange(0, [big length])]);
    NSString *as = @"ab aaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    NSRegularExpression *time = [NSRegularExpression regularExpressionWithPattern:@"(a+)+b" options:0 error:NULL];
    printf("(a+)+b over ab and 28 a's: %u matches\n",
           (unsigned)[time numberOfMatchesInString:as options:0 range:NSMakeRange(0, [as length])]);
    [pool drain];
    return 0;
}
