/* An NSKeyedArchiver made with init only cannot encode. */
#import "archive.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    NSKeyedArchiver *a = [[NSKeyedArchiver alloc] init];
    [a encodeInt:1 forKey:@"k"];
    printf("after\n");
    return 0;
}
