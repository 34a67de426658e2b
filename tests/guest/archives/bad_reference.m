/* A reference past the end of "$objects" ends the run. */
#import "archive.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    unarchive(ARCHIVE("<key>root</key>" U(9), "<string>x</string>"));
    printf("after\n");
    return 0;
}
