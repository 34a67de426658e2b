/* The rest of the sqlite3 interface from guest code: the app's functions, collations, hooks and
 * handlers, the printf family, the allocator, blobs, backups, UTF-16 forms, metadata and the
 * library-wide calls. One line per case. */
#include <sqlite3.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Drives the SQLite C interface group by group and prints result codes, texts and callback counts
   for comparison. Most groups open an in-memory database, run SQL through run or scalar and close
   it again, while hooks and wal share a database file under the home directory. Callbacks report
   through static counters, the events text and seen_db, which the groups set, read and reset
   around their calls. The order in main matters: hooks creates the table and journal mode that wal
   relies on, and library shuts SQLite down, which needs earlier connections closed. */
static sqlite3 *open_memory(void) {
    sqlite3 *db = 0;
    sqlite3_open(":memory:", &db);
    return db;
}

/* A failing statement prints a line and the program goes on, so an unexpected error shows up as
   extra output. The message comes from SQLite's allocator and goes back through sqlite3_free. */
static void run(sqlite3 *db, const char *sql) {
    char *err = 0;
    if (sqlite3_exec(db, sql, 0, 0, &err) != SQLITE_OK) {
        printf("exec failed: %s: %s\n", sql, err ? err : "?");
        sqlite3_free(err);
    }
}

/* The first column of the first row as text, or "(none)"; four results may be held at once. */
static const char *scalar(sqlite3 *db, const char *sql) {
    static char outs[4][256];
    static int next;
    char *out = outs[next++ % 4];
    sqlite3_stmt *s = 0;
    /* This stays as the result when the statement ends without a row, as a successful CREATE or an
       empty SELECT does. */
    strcpy(out, "(none)");
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, 0);
    if (rc != SQLITE_OK) {
        snprintf(out, 256, "error %d: %s", rc, sqlite3_errmsg(db));
        return out;
    }
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const unsigned char *t = sqlite3_column_text(s, 0);
        /* The column text belongs to the statement and dies with sqlite3_finalize, so it is copied
           first. An SQL NULL arrives as a null pointer and prints as NULL, like the text 'NULL'
           would. */
        snprintf(out, 256, "%s", t ? (const char *)t : "NULL");
    } else if (rc != SQLITE_DONE) {
        snprintf(out, 256, "error %d: %s", rc, sqlite3_errmsg(db));
    }
    sqlite3_finalize(s);
    return out;
}

static void versions(void) {
    printf("libversion %s number %d version[] %s\n", sqlite3_libversion(), sqlite3_libversion_number(),
           sqlite3_version);
    printf("sourceid %s\n", sqlite3_sourceid());
    printf("threadsafe %d\n", sqlite3_threadsafe());
}

/* Gives the va_list form of the formatter a variadic caller. The result is allocated by SQLite and
   the caller frees it with sqlite3_free. */
static char *vm(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char *r = sqlite3_vmprintf(fmt, ap);
    va_end(ap);
    return r;
}

static void printf_family(void) {
    /* The texts are allocated while this table is initialised, and the loop below frees them one
       by one. The %z entry nests two calls: %z frees its argument after copying it, so the inner
       string needs no release of its own. %q doubles single quotes, giving 'it''s', while %Q also
       adds the outer quotes and turns a null pointer into a bare NULL. */
    struct { const char *label; char *text; } cases[] = {
        {"%q", sqlite3_mprintf("'%q'", "it's")},
        {"%Q", sqlite3_mprintf("%Q", "it's")},
        {"%Q NULL", sqlite3_mprintf("%Q", (char *)0)},
        {"%q NULL", sqlite3_mprintf("%q", (char *)0)},
        {"%w", sqlite3_mprintf("\"%w\"", "a\"b")},
        {"%s NULL", sqlite3_mprintf("[%s]", (char *)0)},
        {"%z", sqlite3_mprintf("<%z>", sqlite3_mprintf("inner %d", 7))},
        {"%.3q", sqlite3_mprintf("%.3q", "a'bcdef")},
        {"numbers", sqlite3_mprintf("%d %lld %.2f %x %5s|%-4d|", 42, -9000000000LL, 3.14159, 255, "ab", 7)},
        {"vmprintf", vm("%s-%d-%Q", "x", 3, "y")},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        printf("mprintf %s: %s\n", cases[i].label, cases[i].text);
        sqlite3_free(cases[i].text);
    }
    char buf[8];
    memset(buf, 'X', sizeof buf);
    /* The size comes first, unlike in C's snprintf, and the return value is the buffer. Size 5
       includes the terminator, so abcd and a NUL fill bytes 0 to 4, and byte 5 must still hold X. */
    char *r = sqlite3_snprintf(5, buf, "%s", "abcdefgh");
    printf("snprintf 5: \"%s\" returns buffer %d, byte after NUL untouched %d\n", buf, r == buf, buf[5] == 'X');
    memset(buf, 'X', sizeof buf);
    /* With size 0 not even a terminator is written, so the first X survives. */
    sqlite3_snprintf(0, buf, "%s", "abc");
    printf("snprintf 0 leaves the buffer %d\n", buf[0] == 'X');
}

static void allocator(void) {
    /* Later checks look at the growth over this value, so memory that the library already holds
       does not disturb them. */
    sqlite3_int64 before = sqlite3_memory_used();
    char *p = sqlite3_malloc(100);
    printf("malloc 100 %d, used grows by at least 100 %d\n", p != 0, sqlite3_memory_used() - before >= 100);
    strcpy(p, "kept");
    p = sqlite3_realloc(p, 5000);
    printf("realloc keeps the bytes \"%s\"\n", p);
    printf("highwater at least used %d\n", sqlite3_memory_highwater(0) >= sqlite3_memory_used());
    sqlite3_free(p);
    printf("free gives it back %d\n", sqlite3_memory_used() - before < 100);
    /* The first two calls return a null pointer. A realloc to size 0 frees the eight-byte block
       and returns null as well, so nothing is left to release. */
    printf("malloc 0 %p, malloc -1 %p, realloc to 0 %p\n", sqlite3_malloc(0), sqlite3_malloc(-1),
           sqlite3_realloc(sqlite3_malloc(8), 0));
    /* The call returns the previous limit. The negative argument on the next line reads the limit
       without changing it, and the 0 after that removes it, so the following groups run unlimited. */
    sqlite3_int64 old = sqlite3_soft_heap_limit64(1 << 20);
    printf("soft heap limit was %lld, now %lld\n", old, sqlite3_soft_heap_limit64(-1));
    sqlite3_soft_heap_limit64(0);
    int cur = -1, high = -1;
    printf("status memory used %d, current positive %d, high at least current %d\n",
           sqlite3_status(SQLITE_STATUS_MEMORY_USED, &cur, &high, 0), cur > 0, high >= cur);
    unsigned char r[64] = {0};
    sqlite3_randomness(sizeof r, r);
    int nonzero = 0;
    for (unsigned i = 0; i < sizeof r; i++) nonzero += r[i] != 0;
    /* Random bytes are zero about once in 256, so nearly all 64 should be non-zero. The threshold
       of 32 leaves wide room for chance, while an untouched buffer gives 0. */
    printf("randomness fills %d\n", nonzero > 32);
}

static void text_helpers(void) {
    /* sqlite3_complete looks at tokens and does not parse. A semicolon inside a string does not
       end a statement, and a trigger is complete after END and a semicolon, not after the
       semicolon of its inner SELECT. */
    struct { const char *sql; int complete; } c[] = {
        {"SELECT 1;", 1},
        {"SELECT 1", 0},
        {"SELECT 'a;b'", 0},
        {"CREATE TRIGGER t AFTER INSERT ON x BEGIN SELECT 1; END;", 1},
        {"CREATE TRIGGER t AFTER INSERT ON x BEGIN SELECT 1;", 0},
        {"-- only a comment\n", 0},
    };
    for (unsigned i = 0; i < sizeof c / sizeof c[0]; i++)
        printf("complete %d (documented %d)\n", sqlite3_complete(c[i].sql), c[i].complete);
    const unsigned short wide[] = {'S', 'E', 'L', 'E', 'C', 'T', ' ', '1', ';', 0};
    printf("complete16 %d\n", sqlite3_complete16(wide));
    /* The strings match in their first two letters when case is ignored. A limit of 3 reaches c
       against D, which gives a negative result. */
    printf("strnicmp abc/ABD 2: %d, 3: negative %d, ABC/abc 10: %d\n", sqlite3_strnicmp("abc", "ABD", 2),
           sqlite3_strnicmp("abc", "ABD", 3) < 0, sqlite3_strnicmp("ABC", "abc", 10));
}

/* ---- the app's functions */

static int destroyed;
/* The registered pointer is really a number that is added to the total, so the sum tells which
   registrations were destroyed: 5 and 100 come from functions, 1000 from collations. */
static void destroy_app(void *p) { destroyed += (int)(long)p; }

/* The divisor comes from the user data given at registration, so half(9) with a scale of 2 gives
   4.5. NULL is answered with NULL before the division, because sqlite3_value_double would read it
   as 0. */
static void half(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    (void)argc;
    int scale = *(int *)sqlite3_user_data(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / scale);
}

/* Registered with an argument count of -1, so SQL may pass any number of values. The text lists
   the storage class and content of the arguments, separated by commas. */
static void describe(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    char out[200] = "";
    for (int i = 0; i < argc; i++) {
        char part[64];
        sqlite3_value *v = argv[i];
        switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER: snprintf(part, sizeof part, "int %lld", sqlite3_value_int64(v)); break;
            case SQLITE_FLOAT: snprintf(part, sizeof part, "float %g", sqlite3_value_double(v)); break;
            case SQLITE_TEXT: snprintf(part, sizeof part, "text %s/%d", sqlite3_value_text(v), sqlite3_value_bytes(v)); break;
            case SQLITE_BLOB: snprintf(part, sizeof part, "blob %d", sqlite3_value_bytes(v)); break;
            default: snprintf(part, sizeof part, "null"); break;
        }
        strcat(out, i ? ", " : "");
        strcat(out, part);
    }
    /* out lives on the stack, so the result is a heap copy. Passing free as the destructor hands
       that copy to SQLite, which releases it when done. */
    char *copy = strdup(out);
    sqlite3_result_text(ctx, copy, -1, free);
}

/* Running state of one aggregate group, held in memory that SQLite allocates and frees. */
struct sum { long long total; int count; };

static void sum_step(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    (void)argc;
    /* The first call for a group returns zeroed memory and later calls return the same block, so
       the fields need no setup. */
    struct sum *s = sqlite3_aggregate_context(ctx, sizeof *s);
    s->total += sqlite3_value_int64(argv[0]);
    s->count++;
}

static void sum_final(sqlite3_context *ctx) {
    /* A size of 0 asks for the existing block without creating one. NULL therefore means that
       sum_step did not run for this group, which is how a sum over no rows becomes "empty". */
    struct sum *s = sqlite3_aggregate_context(ctx, 0);
    if (!s) {
        sqlite3_result_text(ctx, "empty", -1, SQLITE_STATIC);
        return;
    }
    char buf[64];
    snprintf(buf, sizeof buf, "%lld/%d", s->total, s->count);
    /* SQLITE_TRANSIENT makes SQLite copy buf before this function returns. The literal above can
       be SQLITE_STATIC because it outlives the call. For the rows 1, 2 and 39 the text is 42/3. */
    sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
}

static void failing(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    (void)argc;
    (void)argv;
    /* The message fails the calling statement, and scalar then returns it behind the error code.
       The length -1 means that the text runs to its NUL. */
    sqlite3_result_error(ctx, "app function refused", -1);
}

static int aux_freed;
static void aux_free(void *p) {
    aux_freed++;
    free(p);
}
static int aux_made;
/* Keeps a value derived from the first argument as auxiliary data, which SQLite can carry from row
   to row while that argument is constant. With 4 the stored value is 40, so the rows 1, 2 and 39
   give 41, 42 and 79. SQLite owns the block and releases it through aux_free. */
static void cached(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    (void)argc;
    int *k = sqlite3_get_auxdata(ctx, 0);
    if (!k) {
        k = malloc(sizeof *k);
        *k = sqlite3_value_int(argv[0]) * 10;
        aux_made++;
        sqlite3_set_auxdata(ctx, 0, k, aux_free);
    }
    sqlite3_result_int(ctx, *k + sqlite3_value_int(argv[1]));
}

/* The connection that which_db and needed expect to be handed. A group must set it before SQL can
   reach those callbacks. */
static sqlite3 *seen_db;
static void which_db(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    (void)argc;
    (void)argv;
    sqlite3_result_int(ctx, sqlite3_context_db_handle(ctx) == seen_db);
}

/* Passes the value through with its storage class, so typeof still sees a real for 1.5, and the
   blob x'41' reads as the text A. */
static void echo_value(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    (void)argc;
    sqlite3_result_value(ctx, argv[0]);
}

static void functions(void) {
    sqlite3 *db = open_memory();
    seen_db = db;
    static int two = 2;
    printf("create_function half %d\n", sqlite3_create_function(db, "half", 1, SQLITE_UTF8, &two, half, 0, 0));
    printf("half(9) %s, half(NULL) %s\n", scalar(db, "SELECT half(9)"), scalar(db, "SELECT half(NULL)"));
    sqlite3_create_function(db, "describe", -1, SQLITE_UTF8, 0, describe, 0, 0);
    printf("describe %s\n", scalar(db, "SELECT describe(1, 2.5, 'abc', x'0102', NULL)"));
    /* The user data is the number 5, which is never dereferenced: neither sum_step nor sum_final
       asks for it, and destroy_app adds it to the total. */
    sqlite3_create_function_v2(db, "mysum", 1, SQLITE_UTF8, (void *)5, 0, sum_step, sum_final, destroy_app);
    run(db, "CREATE TABLE n(v); INSERT INTO n VALUES(1); INSERT INTO n VALUES(2); INSERT INTO n VALUES(39);");
    printf("mysum %s, over no rows %s\n", scalar(db, "SELECT mysum(v) FROM n"),
           scalar(db, "SELECT mysum(v) FROM n WHERE v > 100"));
    sqlite3_create_function(db, "failing", 0, SQLITE_UTF8, 0, failing, 0, 0);
    printf("failing %s\n", scalar(db, "SELECT failing()"));
    sqlite3_create_function(db, "cached", 2, SQLITE_UTF8, 0, cached, 0, 0);
    printf("cached over three rows %s, made %d\n", scalar(db, "SELECT group_concat(cached(4, v)) FROM n"), aux_made);
    printf("aux data freed by the statement's end %d\n", aux_freed);
    sqlite3_create_function(db, "which_db", 0, SQLITE_UTF8, 0, which_db, 0, 0);
    printf("context db handle is the connection %s\n", scalar(db, "SELECT which_db()"));
    sqlite3_create_function(db, "echo", 1, SQLITE_ANY, 0, echo_value, 0, 0);
    printf("result_value %s, typeof %s\n", scalar(db, "SELECT echo(x'41')"), scalar(db, "SELECT typeof(echo(1.5))"));
    /* The UTF-16 name has no length argument, so the final zero unit ends it. */
    const unsigned short name16[] = {'h', 'a', 'l', 'f', '1', '6', 0};
    printf("create_function16 %d, call %s\n",
           sqlite3_create_function16(db, name16, 1, SQLITE_UTF16, &two, half, 0, 0), scalar(db, "SELECT half16(5)"));
    /* Null callbacks remove the function with this name, argument count and encoding, so the next
       call to half fails. half16 is a registration of its own. */
    printf("delete half %d, call %s\n", sqlite3_create_function(db, "half", 1, SQLITE_UTF8, 0, 0, 0, 0),
           scalar(db, "SELECT half(9)"));
    printf("wrong argument count %s\n", scalar(db, "SELECT mysum(1, 2)"));
    printf("destroy before close %d\n", destroyed);
    /* Registering the same name and argument count again replaces the first mysum, and its
       destructor runs at once: destroyed goes from 0 to 5. The replacement carries 100, which is
       added when the connection closes, making 105. */
    sqlite3_create_function_v2(db, "mysum", 1, SQLITE_UTF8, (void *)100, 0, sum_step, sum_final, destroy_app);
    printf("destroy on replacement %d\n", destroyed);
    sqlite3_close(db);
    printf("destroy at close %d\n", destroyed);
}

/* ---- collations */

static int compares;
/* Compares the shared length bytewise, puts the shorter string first on a tie and then flips the
   sign, so b, c, a sort as c, b, a. The lengths are needed because the strings a collation
   receives need not end in NUL. */
static int reverse(void *arg, int n1, const void *a, int n2, const void *b) {
    (void)arg;
    compares++;
    int n = n1 < n2 ? n1 : n2;
    int c = memcmp(a, b, n);
    if (!c) c = n1 - n2;
    return -c;
}

static int needed_calls;
/* SQLite calls this when a statement names an unknown collation. Registering reverse under the
   requested name lets the same statement compile after all. */
static void needed(void *arg, sqlite3 *db, int rep, const char *name) {
    needed_calls++;
    printf("collation needed \"%s\" rep %d, arg %s, db matches %d\n", name, rep, (char *)arg, db == seen_db);
    sqlite3_create_collation(db, name, SQLITE_UTF8, 0, reverse);
}

static void collations(void) {
    sqlite3 *db = open_memory();
    seen_db = db;
    run(db, "CREATE TABLE w(x); INSERT INTO w VALUES('b'); INSERT INTO w VALUES('c'); INSERT INTO w VALUES('a');");
    printf("create_collation %d\n", sqlite3_create_collation(db, "rev", SQLITE_UTF8, 0, reverse));
    printf("ORDER BY COLLATE rev %s, compared %d\n",
           scalar(db, "SELECT group_concat(x) FROM (SELECT x FROM w ORDER BY x COLLATE rev)"), compares > 0);
    printf("unknown collation %s\n", scalar(db, "SELECT x FROM w ORDER BY x COLLATE nosuch"));
    sqlite3_collation_needed(db, "ctx", needed);
    printf("after collation_needed %s, calls %d\n",
           scalar(db, "SELECT group_concat(x) FROM (SELECT x FROM w ORDER BY x COLLATE later)"), needed_calls);
    sqlite3_create_collation_v2(db, "gone", SQLITE_UTF8, (void *)1000, reverse, destroy_app);
    /* destroyed still holds the total from the function tests, so the close is measured as a
       difference, which should be 1000. */
    int before = destroyed;
    sqlite3_close(db);
    printf("collation destroy at close %d\n", destroyed - before);
}

/* ---- hooks and handlers */

static char events[512];
/* The formats in use take the string and ignore the number, which C permits for surplus printf
   arguments. */
static void note(const char *fmt, const char *a, long long n) {
    char buf[128];
    snprintf(buf, sizeof buf, fmt, a, n);
    strcat(events, buf);
}

static void on_update(void *arg, int op, const char *dbname, const char *table, sqlite3_int64 rowid) {
    (void)arg;
    char buf[64];
    snprintf(buf, sizeof buf, "%s %s.%s %lld; ", op == SQLITE_INSERT ? "insert" : op == SQLITE_DELETE ? "delete" : "update",
             dbname, table, rowid);
    strcat(events, buf);
}
static int commit_answer;
/* A non-zero answer turns the commit into a rollback. The answer lives in commit_answer, so one
   registered hook can first allow and then refuse. */
static int on_commit(void *arg) {
    note("commit %s; ", (const char *)arg, 0);
    return commit_answer;
}
static void on_rollback(void *arg) { note("rollback %s; ", (const char *)arg, 0); }
/* For a read, a is the table and b the column. SQLITE_IGNORE makes secret.hidden read as NULL,
   while SQLITE_DENY stops a statement that reads another column of that table from compiling.
   Other actions pass. */
static int on_authorize(void *arg, int action, const char *a, const char *b, const char *c, const char *d) {
    (void)arg;
    (void)c;
    (void)d;
    if (action == SQLITE_READ && a && strcmp(a, "secret") == 0) return b && strcmp(b, "hidden") == 0 ? SQLITE_IGNORE : SQLITE_DENY;
    return SQLITE_OK;
}
static void on_trace(void *arg, const char *sql) {
    (void)arg;
    note("trace [%s]; ", sql, 0);
}
static int profiled;
static void on_profile(void *arg, const char *sql, sqlite3_uint64 ns) {
    (void)arg;
    (void)ns;
    /* Matching on the statement text keeps other statements out of the count. */
    if (strstr(sql, "profiled")) profiled++;
}
static int progress_calls;
/* A non-zero return interrupts the running statement, so the third call ends it. */
static int on_progress(void *arg) {
    (void)arg;
    return ++progress_calls >= 3;
}
static int busy_counts[8], busy_calls;
/* count is the number of earlier calls for the same lock. The answers for 0 and 1 ask SQLite to
   retry and the answer for 2 gives up, so one blocked statement makes three calls and then fails
   as busy. The array keeps the first eight counts, while busy_calls goes on counting. */
static int on_busy(void *arg, int count) {
    (void)arg;
    if (busy_calls < 8) busy_counts[busy_calls] = count;
    busy_calls++;
    return count < 2;
}

static void hooks(const char *home) {
    sqlite3 *db = open_memory();
    run(db, "CREATE TABLE h(x INTEGER PRIMARY KEY, y)");
    sqlite3_update_hook(db, on_update, 0);
    /* SQLite documents that the truncate optimisation, used for a DELETE without WHERE, skips the
       update hook, so the log need not hold a delete event after the insert and the update. */
    run(db, "INSERT INTO h VALUES(5, 'a'); UPDATE h SET y = 'b' WHERE x = 5; DELETE FROM h;");
    printf("update hook: %s\n", events);
    events[0] = 0;
    /* Setting a hook returns the argument of the previous one, here the null pointer from the
       first registration. The new argument 7 goes with a null callback, so nothing reads it. */
    printf("update hook replaced, previous arg %p\n", sqlite3_update_hook(db, 0, (void *)7));
    printf("commit hook previous arg %p\n", sqlite3_commit_hook(db, on_commit, "c1"));
    sqlite3_rollback_hook(db, on_rollback, "r1");
    run(db, "BEGIN; INSERT INTO h VALUES(1, 1); COMMIT;");
    /* Set after the first transaction has committed, so row 1 stays. The next COMMIT is refused
       and rolled back, which also runs on_rollback and returns the connection to autocommit. */
    commit_answer = 1;
    char *err = 0;
    int rc = sqlite3_exec(db, "BEGIN; INSERT INTO h VALUES(2, 2); COMMIT;", 0, 0, &err);
    printf("commit hook refusing: exec %d \"%s\", autocommit %d\n", rc, err ? err : "", sqlite3_get_autocommit(db));
    sqlite3_free(err);
    printf("hooks: %s\n", events);
    printf("rows kept %s\n", scalar(db, "SELECT count(*) FROM h"));
    /* The hook has to go before the CREATE TABLE below, because commit_answer is still 1 and would
       roll that statement back. */
    printf("commit hook replaced, previous arg %s\n", (char *)sqlite3_commit_hook(db, 0, 0));
    sqlite3_rollback_hook(db, 0, 0);
    events[0] = 0;

    run(db, "CREATE TABLE secret(hidden, shown); INSERT INTO secret VALUES('h', 's');");
    printf("set_authorizer %d\n", sqlite3_set_authorizer(db, on_authorize, 0));
    printf("read of an ignored column %s\n", scalar(db, "SELECT hidden FROM secret"));
    printf("read of a denied column %s\n", scalar(db, "SELECT shown FROM secret"));
    sqlite3_set_authorizer(db, 0, 0);
    printf("authorizer removed %s\n", scalar(db, "SELECT shown FROM secret"));

    sqlite3_trace(db, on_trace, 0);
    run(db, "SELECT 1");
    printf("%s\n", events);
    sqlite3_trace(db, 0, 0);
    sqlite3_profile(db, on_profile, 0);
    run(db, "SELECT 'profiled'");
    sqlite3_profile(db, 0, 0);
    printf("profile called %d\n", profiled);

    /* The handler is due after about each virtual machine instruction, and the recursive query is
       long enough to reach the third call, which interrupts it. */
    sqlite3_progress_handler(db, 1, on_progress, 0);
    rc = sqlite3_exec(db, "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c LIMIT 100000) SELECT count(*) FROM c",
                      0, 0, 0);
    printf("progress handler interrupting: %d, errcode %d, calls %d\n", rc, sqlite3_errcode(db), progress_calls);
    sqlite3_progress_handler(db, 0, 0, 0);
    sqlite3_close(db);

    char path[512];
    snprintf(path, sizeof path, "%s/Documents/busy.db", home);
    sqlite3 *a = 0, *b = 0;
    /* Locks stand between connections, so two of them on one file are needed to make the second
       wait. */
    sqlite3_open(path, &a);
    sqlite3_open(path, &b);
    /* The file may remain from an earlier run, hence IF NOT EXISTS. */
    run(a, "CREATE TABLE IF NOT EXISTS t(x)");
    /* Holds the file lock until the COMMIT below, so the insert through b meets a busy database
       and calls on_busy. */
    run(a, "BEGIN EXCLUSIVE");
    sqlite3_busy_handler(b, on_busy, 0);
    rc = sqlite3_exec(b, "INSERT INTO t VALUES(1)", 0, 0, 0);
    printf("busy: %d, handler counts %d,%d,%d calls %d\n", rc, busy_counts[0], busy_counts[1], busy_counts[2],
           busy_calls);
    run(a, "COMMIT");
    printf("after the lock goes %d\n", sqlite3_exec(b, "INSERT INTO t VALUES(1)", 0, 0, 0));
    printf("busy_timeout %d\n", sqlite3_busy_timeout(b, 10));
    sqlite3_close(b);

    /* WAL mode is stored in the database file, so the connection that wal opens later finds it
       switched on. */
    printf("journal mode %s\n", scalar(a, "PRAGMA journal_mode=WAL"));
    sqlite3_close(a);
}

static int wal_pages;
/* Runs after a commit in WAL mode and gets the number of pages now in the log. wal_pages keeps it
   for comparison with the checkpoint's frame count. An error code returned here would come back
   from the statement that committed. */
static int on_wal(void *arg, sqlite3 *db, const char *name, int pages) {
    (void)arg;
    (void)db;
    printf("wal hook \"%s\" pages positive %d\n", name, pages > 0);
    wal_pages = pages;
    return SQLITE_OK;
}

/* Needs the file, table t and the WAL mode that hooks leaves behind, so it must run after hooks. */
static void wal(const char *home) {
    char path[512];
    snprintf(path, sizeof path, "%s/Documents/busy.db", home);
    sqlite3 *db = 0;
    sqlite3_open(path, &db);
    sqlite3_wal_hook(db, on_wal, 0);
    run(db, "INSERT INTO t VALUES(2)");
    /* SQLite reports -1 when there is no log to count, so starting at -2 tells a value that was
       not written from that answer. */
    int log = -2, done = -2;
    printf("wal_checkpoint_v2 %d, log frames %d checkpointed equal %d\n",
           sqlite3_wal_checkpoint_v2(db, 0, SQLITE_CHECKPOINT_FULL, &log, &done), log == wal_pages, done == log);
    /* The automatic checkpoint uses the same slot as sqlite3_wal_hook, so setting it replaces
       on_wal. */
    printf("wal_checkpoint %d, autocheckpoint %d\n", sqlite3_wal_checkpoint(db, "main"), sqlite3_wal_autocheckpoint(db, 100));
    sqlite3_close(db);
}

/* ---- tables, metadata and statements */

static void tables(void) {
    sqlite3 *db = open_memory();
    run(db, "CREATE TABLE m(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL COLLATE NOCASE, v REAL);"
            "INSERT INTO m(name, v) VALUES('a', 1.5); INSERT INTO m(name, v) VALUES('b', NULL);");
    char **result = 0, *err = 0;
    int rows = -1, cols = -1;
    int rc = sqlite3_get_table(db, "SELECT name, v FROM m ORDER BY id", &result, &rows, &cols, &err);
    printf("get_table %d rows %d cols %d:", rc, rows, cols);
    /* The array begins with the column names, so two rows of two columns make (2 + 1) * 2 = 6
       entries. SQL NULL is a null pointer. The whole result is released with sqlite3_free_table,
       not sqlite3_free. */
    for (int i = 0; i < (rows + 1) * cols; i++) printf(" %s", result[i] ? result[i] : "NULL");
    printf("\n");
    sqlite3_free_table(result);
    /* On an error the result pointer is set to null, and the message is a separate allocation that
       the caller frees. */
    rc = sqlite3_get_table(db, "SELECT nope FROM m", &result, &rows, &cols, &err);
    printf("get_table error %d \"%s\" result %p\n", rc, err, (void *)result);
    sqlite3_free(err);

    sqlite3_stmt *s = 0;
    /* The alias checks that the origin is still reported as name, and 1 + 1 has no source column,
       so its four descriptions are null and print as NULL. */
    sqlite3_prepare_v2(db, "SELECT id, name AS label, v, 1 + 1 FROM m", -1, &s, 0);
    for (int i = 0; i < 4; i++) {
        const char *decl = sqlite3_column_decltype(s, i), *table = sqlite3_column_table_name(s, i),
                   *origin = sqlite3_column_origin_name(s, i), *dbn = sqlite3_column_database_name(s, i);
        printf("column %d %s: decltype %s table %s origin %s database %s\n", i, sqlite3_column_name(s, i),
               decl ? decl : "NULL", table ? table : "NULL", origin ? origin : "NULL", dbn ? dbn : "NULL");
    }
    printf("db_handle %d, sql \"%s\", readonly %d\n", sqlite3_db_handle(s) == db, sqlite3_sql(s), sqlite3_stmt_readonly(s));
    sqlite3_stmt *w = 0;
    sqlite3_prepare_v2(db, "INSERT INTO m(name) VALUES(:who)", -1, &w, 0);
    printf("insert readonly %d, parameter name %s\n", sqlite3_stmt_readonly(w), sqlite3_bind_parameter_name(w, 1));
    int n = 0;
    /* A null statement starts the walk and the previous statement continues it. s and w are both
       open here, so two are found. */
    for (sqlite3_stmt *p = sqlite3_next_stmt(db, 0); p; p = sqlite3_next_stmt(db, p)) n++;
    printf("next_stmt finds %d, first is the newest %d\n", n, sqlite3_next_stmt(db, 0) == w);
    sqlite3_finalize(w);
    sqlite3_finalize(s);

    const char *type = 0, *coll = 0;
    int notnull = -1, pk = -1, autoinc = -1;
    /* A null database name searches the attached databases. The returned strings belong to SQLite
       and are not freed. */
    rc = sqlite3_table_column_metadata(db, 0, "m", "name", &type, &coll, &notnull, &pk, &autoinc);
    printf("metadata name %d: %s %s notnull %d pk %d autoinc %d\n", rc, type, coll, notnull, pk, autoinc);
    rc = sqlite3_table_column_metadata(db, "main", "m", "id", &type, &coll, &notnull, &pk, &autoinc);
    printf("metadata id %d: %s %s notnull %d pk %d autoinc %d\n", rc, type, coll, notnull, pk, autoinc);
    rc = sqlite3_table_column_metadata(db, 0, "m", "missing", &type, &coll, &notnull, &pk, &autoinc);
    printf("metadata missing column %d \"%s\"\n", rc, sqlite3_errmsg(db));

    /* sqlite3_changes covers the latest statement, the UPDATE of three rows. The total since
       opening adds up the inserts too: 2 + 1 + 3 = 6. */
    run(db, "INSERT INTO m(name) VALUES('c'); UPDATE m SET v = 2;");
    printf("changes %d, total_changes %d\n", sqlite3_changes(db), sqlite3_total_changes(db));
    run(db, "BEGIN");
    printf("autocommit in a transaction %d\n", sqlite3_get_autocommit(db));
    run(db, "ROLLBACK");
    /* Setting a limit returns the old value, and a negative value reads it unchanged. With the
       limit at 2, the statement with three variables below must fail to compile. */
    int old = sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 2);
    printf("limit set: previous positive %d, now %d\n", old > 0, sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1));
    printf("limit past the phone's ids %d\n", sqlite3_limit(db, 11, -1));
    rc = sqlite3_prepare_v2(db, "SELECT ?, ?, ?", -1, &s, 0);
    printf("three variables over the limit %d \"%s\"\n", rc, sqlite3_errmsg(db));
    int fk = -1;
    printf("db_config foreign keys %d -> %d\n", sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, 1, &fk), fk);
    printf("db_config unknown op %d\n", sqlite3_db_config(db, 1005, 1, &fk));
    int cur = -1, high = -1;
    printf("db_status cache used %d, current non-negative %d\n",
           sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_USED, &cur, &high, 0), cur >= 0);
    int lock = -1;
    printf("file_control lockstate %d, state %d\n", sqlite3_file_control(db, 0, SQLITE_FCNTL_LOCKSTATE, &lock), lock);
    printf("file_control host pointer %d\n", sqlite3_file_control(db, 0, 7, &lock));
    char *lerr = 0;
    printf("load_extension %d \"%s\", enable 1: %d, enable 0: %d\n", sqlite3_load_extension(db, "x.dylib", 0, &lerr),
           lerr, sqlite3_enable_load_extension(db, 1), sqlite3_enable_load_extension(db, 0));
    sqlite3_free(lerr);
    /* The comma operator makes the failing prepare finish before its extended error code is read. */
    printf("extended code of a missing table %d\n", (sqlite3_prepare_v2(db, "SELECT * FROM nope", -1, &s, 0),
                                                     sqlite3_extended_errcode(db)));
    sqlite3_close(db);
}

/* ---- UTF-16 forms */

static void wide(void) {
    sqlite3 *db = 0;
    const unsigned short name[] = {':', 'm', 'e', 'm', 'o', 'r', 'y', ':', 0};
    printf("open16 %d, encoding %s\n", sqlite3_open16(name, &db), scalar(db, "PRAGMA encoding"));
    run(db, "CREATE TABLE u(t TEXT)");
    /* Two statements in one string: prepare compiles the first and leaves tail just behind its
       semicolon. That statement is 24 units long, so tail should be at unit 24. */
    const unsigned short sql[] = {'I', 'N', 'S', 'E', 'R', 'T', ' ', 'I', 'N', 'T', 'O', ' ', 'u', ' ', 'V', 'A', 'L',
                                  'U', 'E', 'S', '(', '?', ')', ';', ' ', 'S', 'E', 'L', 'E', 'C', 'T', ' ', '1', 0};
    sqlite3_stmt *s = 0;
    const void *tail = 0;
    int rc = sqlite3_prepare16_v2(db, sql, -1, &s, &tail);
    printf("prepare16_v2 %d, tail at unit %d\n", rc, (int)((const unsigned short *)tail - sql));
    /* These units take one, two and three bytes in UTF-8, so the text is six bytes there as well
       as in UTF-16, with a length of three characters. */
    const unsigned short value[] = {0x48, 0xE9, 0x4E2D, 0};
    sqlite3_bind_text16(s, 1, value, -1, SQLITE_STATIC);
    sqlite3_step(s);
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "SELECT t, length(t) FROM u", -1, &s, 0);
    sqlite3_step(s);
    const unsigned short *back = sqlite3_column_text16(s, 0);
    printf("column_text16 %04x %04x %04x %04x, bytes16 %d, bytes %d, length %d\n", back[0], back[1], back[2], back[3],
           sqlite3_column_bytes16(s, 0), sqlite3_column_bytes(s, 0), sqlite3_column_int(s, 1));
    /* An expression without an alias is named after its source text here, length(t), which has the
       nine characters printed below. */
    const unsigned short *cname = sqlite3_column_name16(s, 1);
    printf("column_name16 %c%c%c%c%c%c%c%c%c\n", cname[0], cname[1], cname[2], cname[3], cname[4], cname[5], cname[6],
           cname[7], cname[8]);
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "SELECT nope", -1, &s, 0);
    const unsigned short *e = sqlite3_errmsg16(db);
    char narrow[64];
    int i = 0;
    /* The cast keeps the low byte of a unit, which is enough for an ASCII message. The bound of 63
       leaves room for the final NUL. */
    for (; e[i] && i < 63; i++) narrow[i] = (char)e[i];
    narrow[i] = 0;
    printf("errmsg16 \"%s\"\n", narrow);
    sqlite3_close(db);
}

/* ---- blobs and backups */

static void blobs(void) {
    sqlite3 *db = open_memory();
    /* Blob handles cannot change the size of a value, so zeroblob(10) reserves the bytes that are
       written later. */
    run(db, "CREATE TABLE b(id INTEGER PRIMARY KEY, data BLOB); INSERT INTO b VALUES(1, zeroblob(10));"
            "INSERT INTO b VALUES(2, x'414243');");
    sqlite3_blob *blob = 0;
    int rc = sqlite3_blob_open(db, "main", "b", "data", 1, 1, &blob);
    printf("blob_open %d, bytes %d\n", rc, sqlite3_blob_bytes(blob));
    /* Five bytes at offset 3 fill bytes 3 to 7. The read below therefore shows zeros before them
       and again at byte 8. */
    printf("blob_write %d\n", sqlite3_blob_write(blob, "hello", 5, 3));
    char buf[16] = {0};
    rc = sqlite3_blob_read(blob, buf, 10, 0);
    printf("blob_read %d: %d %d %d %.5s %d\n", rc, buf[0], buf[1], buf[2], buf + 3, buf[8]);
    /* Offset 8 plus 4 and offset 9 plus 3 both pass the ten bytes of the blob. Such a request
       fails as a whole and moves no bytes. */
    printf("read past the end %d, negative offset %d, write past the end %d\n", sqlite3_blob_read(blob, buf, 4, 8),
           sqlite3_blob_read(blob, buf, 1, -1), sqlite3_blob_write(blob, "xyz", 3, 9));
    /* Moves the open handle to row 2 of the same table and column, whose blob is three bytes long. */
    rc = sqlite3_blob_reopen(blob, 2);
    memset(buf, 0, sizeof buf);
    sqlite3_blob_read(blob, buf, 3, 0);
    printf("blob_reopen %d: bytes %d \"%s\"\n", rc, sqlite3_blob_bytes(blob), buf);
    /* A failed reopen leaves the handle aborted, but it still has to be closed. */
    printf("blob_reopen missing row %d\n", sqlite3_blob_reopen(blob, 99));
    printf("blob_close %d\n", sqlite3_blob_close(blob));
    /* A non-null start value makes it visible that the failing open writes null to the handle. */
    blob = (sqlite3_blob *)1;
    rc = sqlite3_blob_open(db, "main", "b", "nope", 1, 0, &blob);
    printf("blob_open missing column %d, handle %p, \"%s\"\n", rc, (void *)blob, sqlite3_errmsg(db));
    printf("written bytes visible %s\n", scalar(db, "SELECT hex(data) FROM b WHERE id = 1"));

    sqlite3 *copy = open_memory();
    /* The destination comes first and the source second. The backup object must be finished before
       either connection closes. */
    sqlite3_backup *bk = sqlite3_backup_init(copy, "main", db, "main");
    printf("backup_init %d\n", bk != 0);
    /* Copies one page, and the later step with -1 copies whatever is left. The remaining and total
       page counts are refreshed by a step, so they are read after it. */
    rc = sqlite3_backup_step(bk, 1);
    printf("backup_step 1 page %d, remaining+done = pagecount %d\n", rc,
           sqlite3_backup_remaining(bk) <= sqlite3_backup_pagecount(bk));
    rc = sqlite3_backup_step(bk, -1);
    printf("backup_step all %d, remaining %d, pagecount positive %d\n", rc, sqlite3_backup_remaining(bk),
           sqlite3_backup_pagecount(bk) > 0);
    printf("backup_finish %d\n", sqlite3_backup_finish(bk));
    printf("copied %s\n", scalar(copy, "SELECT group_concat(hex(data)) FROM b"));
    /* Source and destination must be different connections. The refusal is a null object, with the
       error left on the destination. */
    printf("backup onto itself %d \"%s\"\n", sqlite3_backup_init(db, "main", db, "main") != 0, sqlite3_errmsg(db));
    sqlite3_close(copy);
    sqlite3_close(db);
}

/* ---- mutexes and library-wide calls */

static int logged;
static void on_log(void *arg, int code, const char *msg) {
    printf("log %s code %d \"%s\"\n", (char *)arg, code, msg);
    logged++;
}

static int auto_ran;
/* SQLite runs this for a newly opened connection. half gets auto_ran as its divisor, and after the
   first open that is 1, so half(9) gives 9.0 and not 4.5. */
static int auto_entry(sqlite3 *db, char **err, const void *api) {
    (void)err;
    (void)api;
    auto_ran++;
    sqlite3_create_function(db, "half", 1, SQLITE_UTF8, &auto_ran, half, 0, 0);
    return SQLITE_OK;
}

static void library(void) {
    sqlite3_mutex *m = sqlite3_mutex_alloc(SQLITE_MUTEX_RECURSIVE);
    sqlite3_mutex_enter(m);
    sqlite3_mutex_enter(m);
    /* The successful try counts as a third entry by this thread, so three leaves are needed before
       the mutex is free. */
    printf("recursive mutex held %d, try %d\n", sqlite3_mutex_held(m), sqlite3_mutex_try(m));
    sqlite3_mutex_leave(m);
    sqlite3_mutex_leave(m);
    sqlite3_mutex_leave(m);
    printf("left: notheld %d\n", sqlite3_mutex_notheld(m));
    sqlite3_mutex_free(m);
    /* Static mutexes are shared by type, so two requests return the same pointer, and they are not
       freed. */
    printf("static mutex is one %d, unknown type %p\n",
           sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_MEM) == sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_MEM),
           (void *)sqlite3_mutex_alloc(99));
    sqlite3 *db = open_memory();
    sqlite3_mutex *dm = sqlite3_db_mutex(db);
    printf("db_mutex stable %d\n", dm != 0 && dm == sqlite3_db_mutex(db));
    sqlite3_close(db);

    /* The library is already initialised by the earlier groups, so this setting is refused until
       sqlite3_shutdown has run. */
    printf("config after start %d\n", sqlite3_config(SQLITE_CONFIG_SERIALIZED));
    printf("shutdown %d, then config log %d, memstatus %d, unknown %d\n", sqlite3_shutdown(),
           sqlite3_config(SQLITE_CONFIG_LOG, on_log, "L"), sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0),
           sqlite3_config(999));
    printf("initialize %d\n", sqlite3_initialize());
    sqlite3_log(5, "locked %s %d", "here", 3);
    printf("logged %d\n", logged);

    sqlite3_auto_extension((void (*)(void))auto_entry);
    db = open_memory();
    printf("auto extension ran %d, registered half(9) %s\n", auto_ran, scalar(db, "SELECT half(9)"));
    sqlite3_close(db);
    /* Clears the registration, so the next open leaves auto_ran as it was. Without this, later
       connections would run auto_entry too. */
    sqlite3_reset_auto_extension();
    db = open_memory();
    printf("after reset ran %d\n", auto_ran);
    sqlite3_close(db);

    sqlite3_vfs *v = sqlite3_vfs_find(0);
    /* Offset 16 is zName where pointers are four bytes wide: three ints and the pNext pointer come
       before it. */
    printf("default vfs %s, by name %d, unknown %p\n", v ? *(const char **)((char *)v + 16) : "NULL",
           sqlite3_vfs_find("unix") == v, (void *)sqlite3_vfs_find("nosuch"));
    printf("sleep %d\n", sqlite3_sleep(1));
    printf("enable_shared_cache %d\n", sqlite3_enable_shared_cache(0));
    printf("release_memory non-negative %d\n", sqlite3_release_memory(1000) >= 0);
    printf("temp_directory %p\n", (void *)sqlite3_temp_directory);
}

/* A virtual table of the app's own: series(N) holds the numbers 1..N; an equality on the number
 * reaches the filter as its argument. */
typedef struct { sqlite3_vtab base; int limit; } series_table;
/* base comes first so that SQLite's cursor pointer can be cast back to this type. The rows run
   from at to last inclusive, and at > last means the end. */
typedef struct { sqlite3_vtab_cursor base; int at, last; } series_cursor;
static int series_filters, series_destroyed;

/* Serves as both create and connect. The first three arguments are the module, database and table
   names, so the count is argv[3] and fewer than four arguments mean it is missing. The error text
   must come from sqlite3_mprintf because SQLite frees it. */
static int series_create(sqlite3 *db, void *aux, int argc, const char *const *argv, sqlite3_vtab **out,
                         char **err) {
    if (argc < 4 || atoi(argv[3]) <= 0) {
        *err = sqlite3_mprintf("series needs a count (%s)", (const char *)aux);
        return SQLITE_ERROR;
    }
    /* The order of these columns fixes the numbers used elsewhere: 0 is value and 1 is square. */
    int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(value INTEGER, square INTEGER)");
    if (rc != SQLITE_OK) return rc;
    series_table *t = sqlite3_malloc(sizeof *t);
    memset(t, 0, sizeof *t);
    t->limit = atoi(argv[3]);
    *out = &t->base;
    return SQLITE_OK;
}
/* Fills both the disconnect and destroy slots, since a table has nothing stored beyond this block. */
static int series_disconnect(sqlite3_vtab *v) {
    sqlite3_free(v);
    return SQLITE_OK;
}
/* Offers two plans: a full scan at cost 100, or a lookup at cost 1 when a usable equality on value
   exists. argvIndex 1 delivers the compared value as argv[0] of series_filter, idxNum 1 tells it
   so, and omit lets SQLite skip its own check of the equality. */
static int series_best_index(sqlite3_vtab *v, sqlite3_index_info *info) {
    (void)v;
    info->idxNum = 0;
    info->estimatedCost = 100;
    for (int i = 0; i < info->nConstraint; i++)
        if (info->aConstraint[i].iColumn == 0 && info->aConstraint[i].op == SQLITE_INDEX_CONSTRAINT_EQ &&
            info->aConstraint[i].usable) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1;
        }
    return SQLITE_OK;
}
static int series_open(sqlite3_vtab *v, sqlite3_vtab_cursor **out) {
    (void)v;
    series_cursor *c = sqlite3_malloc(sizeof *c);
    memset(c, 0, sizeof *c);
    *out = &c->base;
    return SQLITE_OK;
}
static int series_close(sqlite3_vtab_cursor *c) {
    sqlite3_free(c);
    return SQLITE_OK;
}
/* Starts or restarts a scan, so an inner loop of a join may call it many times on one cursor.
   Without a lookup the range is 1 to the limit. */
static int series_filter(sqlite3_vtab_cursor *cur, int idx, const char *idx_str, int argc, sqlite3_value **argv) {
    (void)idx_str;
    series_cursor *c = (series_cursor *)cur;
    int limit = ((series_table *)cur->pVtab)->limit;
    series_filters++;
    c->at = 1;
    c->last = limit;
    if (idx == 1 && argc == 1) {
        int want = sqlite3_value_int(argv[0]);
        c->at = want;
        /* A value outside the range gives an empty scan. With a limit of 5, asking for 9 sets at
           to 9 and last to 8, so series_eof is true at once, while asking for 3 gives the range 3
           to 3. */
        c->last = want >= 1 && want <= limit ? want : want - 1;
    }
    return SQLITE_OK;
}
static int series_next(sqlite3_vtab_cursor *cur) {
    ((series_cursor *)cur)->at++;
    return SQLITE_OK;
}
static int series_eof(sqlite3_vtab_cursor *cur) {
    series_cursor *c = (series_cursor *)cur;
    return c->at > c->last;
}
/* The square of 4 is refused on purpose, so the sum over square fails on its fourth row while the
   lookup of 2 still returns 4. SQLite takes the message from zErrMsg and frees it, hence
   sqlite3_mprintf. */
static int series_column(sqlite3_vtab_cursor *cur, sqlite3_context *ctx, int col) {
    int at = ((series_cursor *)cur)->at;
    if (at == 4 && col == 1) {
        sqlite3_vtab *v = cur->pVtab;
        v->zErrMsg = sqlite3_mprintf("square of %d refused", at);
        return SQLITE_ERROR;
    }
    sqlite3_result_int(ctx, col == 0 ? at : at * at);
    return SQLITE_OK;
}
/* The offset of 100 keeps row ids apart from values: value 3 has row id 103. */
static int series_rowid(sqlite3_vtab_cursor *cur, sqlite3_int64 *rowid) {
    *rowid = 100 + ((series_cursor *)cur)->at;
    return SQLITE_OK;
}
static void series_aux_gone(void *p) {
    (void)p;
    series_destroyed++;
}

static void virtual_tables(void) {
    /* The entries are positional and must follow the order of sqlite3_module. The later slots stay
       null, among them the update method, which makes the tables read-only. */
    static const sqlite3_module series = {
        1, series_create, series_create, series_best_index, series_disconnect, series_disconnect,
        series_open, series_close, series_filter, series_next, series_eof, series_column, series_rowid,
    };
    sqlite3 *db = open_memory();
    printf("create_module_v2 %d\n", sqlite3_create_module_v2(db, "series", &series, "aux", series_aux_gone));
    printf("create without a count: %s\n", scalar(db, "CREATE VIRTUAL TABLE bad USING series()"));
    run(db, "CREATE VIRTUAL TABLE s USING series(5)");
    printf("count %s sum %s\n", scalar(db, "SELECT count(*) FROM s"), scalar(db, "SELECT sum(value) FROM s"));
    /* The count and sum queries above ran the filter too, so the count starts again here. */
    series_filters = 0;
    printf("value=3 rowid %s, value=9 %s, filters %d\n", scalar(db, "SELECT rowid FROM s WHERE value=3"),
           scalar(db, "SELECT count(*) FROM s WHERE value=9"), series_filters);
    printf("square of 2: %s, join %s\n", scalar(db, "SELECT square FROM s WHERE value=2"),
           scalar(db, "SELECT count(*) FROM s a, s b WHERE a.value=b.value"));
    printf("column error: %s\n", scalar(db, "SELECT sum(square) FROM s"));
    printf("read-only insert: %s\n", scalar(db, "INSERT INTO s VALUES (1, 1)"));
    run(db, "DROP TABLE s");
    printf("after drop: %s\n", scalar(db, "SELECT count(*) FROM s"));
    /* Dropping the table leaves the module registered. Its auxiliary destructor runs when the
       connection closes, so this should print 0 and then 1. */
    printf("destroyed before close %d, ", series_destroyed);
    sqlite3_close(db);
    printf("after close %d\n", series_destroyed);
}

int main(void) {
    const char *home = getenv("HOME");
    versions();
    printf_family();
    allocator();
    text_helpers();
    functions();
    collations();
    hooks(home);
    wal(home);
    tables();
    wide();
    blobs();
    library();
    virtual_tables();
    return 0;
}
