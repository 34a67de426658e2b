/* The timed loops of the sqlite3 and zlib figures, run as guest code; the bench driver runs the
 * same code natively against the host libraries (frameworks_work.h). */
#include <sqlite3.h>
#include <zlib.h>

#include "frameworks_work.h"

int main(void) { return 0; }
