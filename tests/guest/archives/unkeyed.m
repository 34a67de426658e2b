/* Unkeyed decoding on a keyed decoder ends the run. */
#import "archive.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    NSKeyedUnarchiver *u = [[NSKeyedUnarchiver alloc]
        initForReadingWithData:bytes_of(ARCHIVE("<key>root</key>" U(1), "<string>x</string>"))];
    [u decodeObject];
    printf("after\n");
    return 0;
}
