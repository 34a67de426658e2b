/* A key decoder sent to an archiver ends the run. */
#import "archive.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    NSKeyedArchiver *a = [[NSKeyedArchiver alloc] initForWritingWithMutableData:[NSMutableData data]];
    [a decodeCGRectForKey:@"frame"];
    printf("after\n");
    return 0;
}
