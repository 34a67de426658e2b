/* A guest memory fault inside a row callback of sqlite3_exec: the crash report and status 101,
   without returning through the library. */
#include <sqlite3.h>
#include <stdio.h>

static int crash(void *arg, int argc, char **values, char **names) {
    (void)argc, (void)values, (void)names;
    *(volatile int *)arg = 1;
    return 0;
}

int main(void) {
    sqlite3 *db = 0;
    sqlite3_open(":memory:", &db);
    printf("before\n");
    fflush(stdout);
    sqlite3_exec(db, "SELECT 1", crash, 0, 0);
    printf("after\n");
    return 0;
}
