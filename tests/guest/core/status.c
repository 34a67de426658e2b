/* The entry point's result is the process's exit status. */
int main(void) { return 3; }
