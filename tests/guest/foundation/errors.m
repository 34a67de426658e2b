/* NSError's state, its description and fallback text, and the errors the system makes. */
#import <Foundation/Foundation.h>
#include <stdio.h>

@interface MyError : NSError
@end
@implementation MyError
@end

static const char *text(id s) { return s ? [[s description] UTF8String] : "nil"; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSError *bare = [[[NSError alloc] init] autorelease];
    printf("alloc/init: domain %s code %d info %s: %s\n", text([bare domain]), (int)[bare code], text([bare userInfo]),
           [[bare localizedDescription] UTF8String]);
    NSError *neg = [NSError errorWithDomain:@"D" code:-1 userInfo:nil];
    printf("code -1: %s\n", [[neg localizedDescription] UTF8String]);
    NSError *cocoa = [NSError errorWithDomain:NSCocoaErrorDomain code:4 userInfo:[NSDictionary dictionary]];
    printf("empty userInfo: %s\n", [[cocoa description] UTF8String]);
    NSNumber *seven = [NSNumber numberWithInt:7];
    NSError *num = [NSError errorWithDomain:@"D" code:1
                                   userInfo:[NSDictionary dictionaryWithObject:seven forKey:@"NSLocalizedDescription"]];
    printf("number description returned as itself %d\n", [num localizedDescription] == (id)seven);
    NSError *sub = [MyError errorWithDomain:@"S" code:2 userInfo:nil];
    printf("subclass %s code %d domain %s\n", [NSStringFromClass([sub class]) UTF8String], (int)[sub code],
           text([sub domain]));

    NSError *made = nil;
    NSData *d = [NSData dataWithContentsOfFile:@"/no/such/file" options:0 error:&made];
    NSDictionary *info = [made userInfo];
    NSString *key = [[info allKeys] objectAtIndex:0];
    printf("system error: data %d, %s %d, entries %u, key is the constant %d, description stable %d\n", d != nil,
           text([made domain]), (int)[made code], (unsigned)[info count], key == NSLocalizedDescriptionKey,
           [made description] == [made localizedDescription]);
    NSArray *options = [NSArray arrayWithObjects:@"Retry", @"Cancel", nil];
    NSError *full = [NSError errorWithDomain:@"D" code:3 userInfo:[NSDictionary dictionaryWithObjectsAndKeys:
        @"Try again.", NSLocalizedRecoverySuggestionErrorKey, options, NSLocalizedRecoveryOptionsErrorKey,
        seven, NSRecoveryAttempterErrorKey, @"anchor", NSHelpAnchorErrorKey, nil]];
    printf("recovery: suggestion %s, options %u, attempter is the entry %d, help %s; without: %s %s %s %s\n",
           text([full localizedRecoverySuggestion]), (unsigned)[[full localizedRecoveryOptions] count],
           [full recoveryAttempter] == (id)seven, text([full helpAnchor]), text([neg localizedRecoverySuggestion]),
           text([neg localizedRecoveryOptions]), text([neg recoveryAttempter]), text([bare helpAnchor]));
    [pool drain];
    return 0;
}
