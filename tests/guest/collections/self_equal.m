/* Two dictionaries that contain each other under the same key: isEqual: stops on the host's nesting bound. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    NSMutableDictionary *a = [NSMutableDictionary dictionary];
    NSMutableDictionary *b = [NSMutableDictionary dictionary];
    [a setObject:b forKey:@"k"];
    [b setObject:a forKey:@"k"];
    printf("before\n");
    fflush(stdout);
    [a isEqual:b];
    printf("after: must not happen\n");
    return 0;
}
