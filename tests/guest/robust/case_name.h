/* The case a robust program runs: run_cases.py writes its name into the sandbox file
 * Documents/case before each run. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The name without its line end; 0 when the file is missing or empty. */
static int read_case_name(char *name, size_t size) {
    char path[256];
    snprintf(path, sizeof path, "%s/Documents/case", getenv("HOME"));
    FILE *f = fopen(path, "r");
    if (!f) return 0;
    int ok = fgets(name, (int)size, f) != NULL;
    fclose(f);
    name[strcspn(name, "\n")] = 0;
    return ok;
}
