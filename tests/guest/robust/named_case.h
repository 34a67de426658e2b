/* A robust program's table of cases and the run of the one run_cases.py named. */
#include "case_name.h"

/* One case of a program: its name and what it runs. */
struct robust_case {
    const char *name;
    void (*run)(void);
};

/* Runs the case named in Documents/case: 0 when the name is missing or names no case. */
static int run_named_case(const struct robust_case *cases, size_t count) {
    char name[64] = {0};
    if (!read_case_name(name, sizeof name)) return 0;
    for (size_t i = 0; i < count; i++)
        if (strcmp(cases[i].name, name) == 0) {
            cases[i].run();
            return 1;
        }
    return 0;
}
