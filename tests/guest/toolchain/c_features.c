/* Linker check program: imports, function pointers, a switch table, floating point. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern int counter;          /* defined in c_data.c, reached through a non-lazy pointer */
int bump(int by);            /* defined in c_data.c (ARM state there) */

static int square(int x) { return x * x; }
int twice(int x) { return 2 * x; }

int (*ops[])(int) = {square, twice};
const char *names[] = {"square", "twice"};

/* Takes the address of a static and of a global Thumb function in code. */
int (*pick_op(int k))(int) { return k ? square : twice; }

int pick(int k) {
    switch (k) {
    case 0: return 5;
    case 1: return 7;
    case 2: return 11;
    case 3: return 13;
    case 4: return 17;
    case 5: return 19;
    default: return -1;
    }
}

double scale(double a, float b) { return a * 1.5 + b / 4.0f + counter; }

int say(int x) { return printf("%d\n", x); }   /* a tail call to an import */

int main(int argc, char **argv) {
    char *buf = malloc(32);
    strcpy(buf, argv[0] ? "ok" : "no");
    for (int i = 0; i < 2; i++)
        printf("%s(3) = %d\n", names[i], ops[i](3));
    printf("pick %d %d %d\n", pick(argc), pick(9), pick_op(argc)(5));
    printf("scale %.3f\n", scale(2.0, 3.0f));
    printf("bump %d %s\n", bump(4), buf);
    free(buf);
    return say(argc) > 0 ? 0 : 1;
}
