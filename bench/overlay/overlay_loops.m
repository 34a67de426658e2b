/* The overlay bench needs no guest code of its own: the program only gives it an Environment. */
int main(void) { return 0; }
