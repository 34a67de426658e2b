/* Tail calls that must switch instruction set, and so go through the linker's veneers: Thumb b.w
 * to the ARM stubs of imports and to ARM code, ARM b to Thumb code (veneers_arm.c). A row of
 * them, so that every slot of the veneer area, the last ones included, is reached. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int arm_twice(int x);             /* ARM code, veneers_arm.c */
int arm_then_inc(int x);          /* ARM code tail-calling thumb_inc */
int arm_then_neg(int x);          /* ARM code tail-calling thumb_neg */

int thumb_inc(int x) { return x + 1; }
int thumb_neg(int x) { return -x; }

/* Each ends in b.w to an import. */
size_t t_strlen(const char *s) { return strlen(s); }
int t_atoi(const char *s) { return atoi(s); }
char *t_strrchr(const char *s, int c) { return strrchr(s, c); }
int t_strcmp(const char *a, const char *b) { return strcmp(a, b); }
char *t_strchr(const char *s, int c) { return strchr(s, c); }
long t_strtol(const char *s, int base) { return strtol(s, NULL, base); }
int t_putchar(int c) { return putchar(c); }
int t_puts(const char *s) { return puts(s); }
/* Ends in b.w to ARM code of this image. */
int t_arm(int x) { return arm_twice(x); }

int main(int argc, char **argv) {
    const char *word = argc > 5 ? argv[1] : "veneer";
    printf("strlen %d\n", (int)t_strlen(word));
    printf("atoi %d\n", t_atoi("-42"));
    printf("strrchr %s\n", t_strrchr(word, 'e'));
    printf("strcmp %d\n", t_strcmp(word, word) == 0);
    printf("strchr %s\n", t_strchr(word, 'n'));
    printf("strtol %ld\n", t_strtol("ff", 16));
    t_putchar('!');
    t_putchar('\n');
    t_puts("puts");
    printf("arm_twice %d\n", t_arm(21));
    printf("arm_then_inc %d arm_then_neg %d\n", arm_then_inc(9), arm_then_neg(7));
    return 0;
}
