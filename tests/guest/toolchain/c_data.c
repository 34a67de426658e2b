/* Linker check program, second object: data and an ARM-state function called from Thumb code. */
int counter = 10;

__attribute__((target("arm"))) int bump(int by) {
    counter += by;
    return counter;
}

/* A weakly imported function, referenced from data. */
extern int usleep(unsigned) __attribute__((weak_import));
int (*weak_sleep)(unsigned) = usleep;
