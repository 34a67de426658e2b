/* The Objective-C guest headers compile together and link. */
#import <Block.h>
#import <CoreGraphics/CoreGraphics.h>
#import <Foundation/Foundation.h>
#import <UIKit/UIKit.h>
#import <dispatch/dispatch.h>
#import <objc/message.h>
#import <objc/runtime.h>

int headers_c(const char *path);

int main(int argc, char **argv) {
    static dispatch_once_t once;
    dispatch_once(&once, ^{ NSLog(@"once"); });
    void (^copy)(void) = Block_copy(^{ NSLog(@"%d", argc); });
    copy();
    Block_release(copy);
    CGRect r = CGRectMake(0, 0, 1, 2);
    NSLog(@"%@ %s", NSStringFromCGRect(r), class_getName(objc_getClass("NSObject")));
    dispatch_async(dispatch_get_main_queue(), ^{ NSLog(@"main queue"); });
    return headers_c(argv[0]) > 0;
}
