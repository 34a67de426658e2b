/* Thumb code linked into an ARM-state program. */
__attribute__((target("thumb"))) int thumb_add(int a, int b) { return a + b; }
