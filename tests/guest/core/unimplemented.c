/* Calling an import that no host function answers stops with its name and the caller. */
#include "out.h"

typedef struct sqlite3 sqlite3;
int sqlite3_open(const char *, sqlite3 **);

int main(void) {
    sqlite3 *db = 0;
    out_text(1, "calling\n");
    return sqlite3_open("x.db", &db);
}
