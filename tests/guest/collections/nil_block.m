/* A nil block handed to enumerateObjectsUsingBlock: crashes the app, also for an empty array. */
#import <Foundation/Foundation.h>
#import <Foundation/NSCollections.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
    [[NSArray array] enumerateObjectsUsingBlock:nil];
    printf("after: must not happen\n");
    return 0;
}
