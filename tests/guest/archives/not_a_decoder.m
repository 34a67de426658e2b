/* A key decoder sent to a coder that decodes nothing ends the run. */
#import "archive.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    NSCoder *c = [[NSCoder alloc] init];
    [c decodeCGRectForKey:@"frame"];
    printf("after\n");
    return 0;
}
