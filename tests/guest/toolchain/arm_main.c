/* Linker check program in ARM state: calls and tail calls into Thumb code. */
#include <stdio.h>

int thumb_add(int a, int b);   /* Thumb code in arm_thumb.c */

int call_thumb(int x) { return thumb_add(x, 1) + 1; }
int tail_thumb(int x) { return thumb_add(x, 2); }

int main(void) {
    printf("%d %d\n", call_thumb(1), tail_thumb(2));
    return 0;
}
