/* An environment array whose entry the app pointed at unmapped memory. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(int argc, char **argv, char **envp) {
    (void)argc;
    (void)argv;
    printf("before\n");
    fflush(stdout);
    envp[1] = (char *)0x10;
    [[NSProcessInfo processInfo] environment];
    printf("after\n");
    return 0;
}
