/* A map table's value options are checked after its key options. */
#import "cases.h"

int main(void) {
    printf("before\n");
    fflush(stdout);
    [NSMapTable mapTableWithKeyOptions:0 valueOptions:0x300];
    printf("after\n");
    return 0;
}
