/* An archived object of no registered class ends the run. */
#import "archive.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    unarchive(ARCHIVE("<key>root</key>" U(1),
                      "<dict><key>$class</key>" U(2) "</dict>" CLASSES(NAME("Gizmo") NAME("Widget"))));
    printf("after\n");
    return 0;
}
