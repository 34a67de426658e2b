/* The sqlite3 interface from guest code: one line per case. */
#import <Foundation/Foundation.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char g_home[256];

static const char *in_home(const char *rest) {
    static char buf[4][512];
    static int next;
    char *b = buf[next++ % 4];
    snprintf(b, 512, "%s/%s", g_home, rest);
    return b;
}

static int file_exists(const char *path) {
    FILE *f = fopen(path, "r");
    if (f) fclose(f);
    return f != 0;
}

static sqlite3 *open_memory(void) {
    sqlite3 *db = 0;
    sqlite3_open(":memory:", &db);
    return db;
}

static void run(sqlite3 *db, const char *sql) {
    char *err = 0;
    if (sqlite3_exec(db, sql, 0, 0, &err) != SQLITE_OK) {
        printf("exec failed: %s: %s\n", sql, err ? err : "?");
        sqlite3_free(err);
    }
}

/* Runs first, while no statement handle has been released: the quarantine starts empty. */
static void handle_recycling(void) {
    sqlite3 *db = open_memory();
    sqlite3_stmt *first = 0, *s = 0;
    sqlite3_prepare_v2(db, "SELECT 1", -1, &first, 0);
    sqlite3_finalize(first);
    int seen_at = 0, stale = sqlite3_step(first);
    for (int i = 2; i <= 5000 && !seen_at; i++) {
        sqlite3_prepare_v2(db, "SELECT 1", -1, &s, 0);
        if (s == first) seen_at = i;
        sqlite3_finalize(s);
    }
    printf("stale statement handle steps: %d\n", stale);
    printf("first statement handle comes back at prepare %d\n", seen_at);
    sqlite3_close(db);
}

static void names(void) {
    sqlite3 *db = 0;
    printf("open :memory: %d\n", sqlite3_open(":memory:", &db));
    printf("close %d\n", sqlite3_close(db));
    printf("open empty name %d\n", sqlite3_open("", &db));
    run(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    printf("close %d\n", sqlite3_close(db));

    const char *path = in_home("Documents/names.db");
    printf("open in Documents %d\n", sqlite3_open(path, &db));
    run(db, "CREATE TABLE t(x)");
    sqlite3_close(db);
    printf("file in Documents exists %d\n", file_exists(path));

    db = (sqlite3 *)1;
    printf("open /tmp/outside.db %d, db %p\n", sqlite3_open("/tmp/outside.db", &db), (void *)db);
    db = (sqlite3 *)1;
    printf("open ../../x.db from / %d\n", sqlite3_open("../../x.db", &db));

    db = 0;
    int rc = sqlite3_open_v2(in_home("Documents/missing.db"), &db, SQLITE_OPEN_READONLY, 0);
    printf("refused open %d, handle written %d, errmsg \"%s\"\n", rc, db != 0, sqlite3_errmsg(db));
    printf("close refused %d, again %d\n", sqlite3_close(db), sqlite3_close(db));
}

static void statements(void) {
    sqlite3 *db = open_memory();
    run(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2);");
    sqlite3_stmt *s = 0;
    sqlite3_prepare_v2(db, "SELECT x FROM t ORDER BY x", -1, &s, 0);
    int r1 = sqlite3_step(s), r2 = sqlite3_step(s), r3 = sqlite3_step(s), r4 = sqlite3_step(s);
    printf("steps %d %d %d, after done %d\n", r1, r2, r3, r4);
    printf("reset %d, step %d, first row %d\n", sqlite3_reset(s), sqlite3_step(s), sqlite3_column_int(s, 0));
    sqlite3_finalize(s);

    sqlite3_stmt *a = 0, *b = 0, *e = (sqlite3_stmt *)1;
    sqlite3_prepare_v2(db, "SELECT 1", -1, &a, 0);
    sqlite3_finalize(a);
    int rc_empty = sqlite3_prepare_v2(db, "", -1, &e, 0);
    sqlite3_stmt *c = (sqlite3_stmt *)1;
    int rc_comment = sqlite3_prepare_v2(db, "-- nothing", -1, &c, 0);
    sqlite3_prepare_v2(db, "SELECT 2", -1, &b, 0);
    printf("prepare empty %d stmt %p, comment %d stmt %p, no handle consumed %d\n", rc_empty, (void *)e,
           rc_comment, (void *)c, (char *)b - (char *)a == 16);
    sqlite3_finalize(b);

    const char *two = "SELECT 1;SELECT 2;";
    const char *tail = 0;
    sqlite3_prepare_v2(db, two, -1, &s, &tail);
    printf("tail at zSql + %d\n", (int)(tail - two));
    sqlite3_finalize(s);
    const char *cut = "SELECT 3; trailing";
    sqlite3_prepare(db, cut, 6, &s, &tail);
    printf("prepare of 6 bytes %d, tail at zSql + %d\n", sqlite3_errcode(db), (int)(tail - cut));
    sqlite3_finalize(s);

    int rc = sqlite3_prepare_v2(db, "SELEC nonsense", -1, &s, &tail);
    printf("bad sql %d stmt %p errmsg \"%s\"\n", rc, (void *)s, sqlite3_errmsg(db));
    sqlite3_close(db);
}

static void columns(void) {
    sqlite3 *db = open_memory();
    sqlite3_stmt *s = 0;
    sqlite3_prepare_v2(db, "SELECT 'hello', '', NULL, x'', x'00ff41', 7 AS seven", -1, &s, 0);
    sqlite3_step(s);
    const char *t1 = (const char *)sqlite3_column_text(s, 0);
    const char *t2 = (const char *)sqlite3_column_text(s, 0);
    printf("two text copies differ %d, both \"%s\" \"%s\"\n", t1 != t2, t1, t2);
    const char *empty = (const char *)sqlite3_column_text(s, 1);
    printf("empty text block %d, NUL %d, bytes %d\n", empty != 0, empty && empty[0] == 0, sqlite3_column_bytes(s, 1));
    printf("NULL text %p, type %d\n", (void *)sqlite3_column_text(s, 2), sqlite3_column_type(s, 2));
    printf("zero-length blob %p\n", sqlite3_column_blob(s, 3));
    const unsigned char *blob = sqlite3_column_blob(s, 4);
    printf("blob %d bytes %02x %02x %02x\n", sqlite3_column_bytes(s, 4), blob[0], blob[1], blob[2]);
    printf("out of range text %p\n", (void *)sqlite3_column_text(s, 9));
    const char *n1 = sqlite3_column_name(s, 5), *n2 = sqlite3_column_name(s, 5);
    printf("names \"%s\" \"%s\" differ %d, count %d, data %d\n", n1, n2, n1 != n2, sqlite3_column_count(s),
           sqlite3_data_count(s));
    sqlite3_finalize(s);
    sqlite3_close(db);
}

static int g_destroyed;
static const void *g_destroyed_arg;
static void destroy(void *p) {
    g_destroyed++;
    g_destroyed_arg = p;
}

static void binds(void) {
    sqlite3 *db = open_memory();
    sqlite3_stmt *s = 0;
    sqlite3_prepare_v2(db, "SELECT ?1, typeof(?1), ?2, :name", -1, &s, 0);
    char text[] = "bound";
    int rc = sqlite3_bind_text(s, 1, text, -1, destroy);
    printf("bind_text %d, destructor calls %d, with the text %d\n", rc, g_destroyed, g_destroyed_arg == text);
    strcpy(text, "XXXXX");
    sqlite3_step(s);
    printf("library kept its own copy: \"%s\"\n", sqlite3_column_text(s, 0));
    sqlite3_reset(s);
    g_destroyed = 0;
    sqlite3_bind_text(s, 1, "static", -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 1, "transient", -1, SQLITE_TRANSIENT);
    rc = sqlite3_bind_text(s, 1, 0, 3, destroy);
    sqlite3_step(s);
    printf("static/transient/NULL destructor calls %d, NULL bind %d type %s\n", g_destroyed, rc,
           sqlite3_column_text(s, 1));
    sqlite3_reset(s);
    rc = sqlite3_bind_text(s, 9, "x", -1, destroy);
    printf("bind out of range %d, destructor calls %d\n", rc, g_destroyed);
    sqlite3_bind_text(s, 1, "abc", 0, SQLITE_STATIC);
    sqlite3_step(s);
    printf("zero-length text type %s\n", sqlite3_column_text(s, 1));
    sqlite3_reset(s);
    sqlite3_bind_blob(s, 1, "abc", -1, SQLITE_STATIC);
    sqlite3_step(s);
    printf("negative blob length type %s bytes %d\n", sqlite3_column_text(s, 1), sqlite3_column_bytes(s, 0));
    sqlite3_reset(s);
    printf("parameters %d, :name index %d, clear %d\n", sqlite3_bind_parameter_count(s),
           sqlite3_bind_parameter_index(s, ":name"), sqlite3_clear_bindings(s));
    sqlite3_finalize(s);
    sqlite3_close(db);
}

static int g_rows;
static int count_rows(void *arg, int argc, char **values, char **cols) {
    g_rows++;
    if (g_rows == 1)
        printf("callback arg %s, argc %d, %s=%s %s=%s\n", (char *)arg, argc, cols[0], values[0], cols[1],
               values[1] ? values[1] : "(null)");
    return 0;
}
static int stop_at_first(void *arg, int argc, char **values, char **cols) {
    (void)arg, (void)argc, (void)values, (void)cols;
    g_rows++;
    return 1;
}
static int throw_in_callback(void *arg, int argc, char **values, char **cols) {
    (void)arg, (void)argc, (void)values, (void)cols;
    @throw [NSException exceptionWithName:@"RowError" reason:@"from the row callback" userInfo:nil];
}

static void exec_cases(void) {
    sqlite3 *db = open_memory();
    run(db, "CREATE TABLE t(a, b); INSERT INTO t VALUES(1, 'one'); INSERT INTO t VALUES(2, NULL);");
    char *err = (char *)1;
    int rc = sqlite3_exec(db, "SELECT a, b FROM t ORDER BY a", count_rows, "ctx", &err);
    printf("exec %d rows %d errmsg %p\n", rc, g_rows, (void *)err);
    g_rows = 0;
    rc = sqlite3_exec(db, "SELECT a FROM t", stop_at_first, 0, &err);
    printf("callback returning 1: exec %d rows %d errmsg \"%s\"\n", rc, g_rows, err);
    sqlite3_free(err);
    rc = sqlite3_exec(db, "SELECT * FROM missing", 0, 0, &err);
    printf("exec error %d \"%s\"\n", rc, err);
    sqlite3_free(err);
    @try {
        sqlite3_exec(db, "SELECT a FROM t", throw_in_callback, 0, 0);
        printf("exec returned: must not happen\n");
    } @catch (NSException *e) {
        printf("caught %s around sqlite3_exec\n", [[e name] UTF8String]);
    }
    g_rows = 0;
    rc = sqlite3_exec(db, "SELECT a, b FROM t", count_rows, "again", 0);
    printf("connection still works: exec %d rows %d\n", rc, g_rows);
    sqlite3_close(db);
}

static void lifetimes(void) {
    sqlite3 *db = open_memory();
    sqlite3_stmt *s = 0;
    sqlite3_prepare_v2(db, "SELECT 5", -1, &s, 0);
    int c1 = sqlite3_close(db), c2 = sqlite3_close(db);
    printf("close with live statement %d, again %d\n", c1, c2);
    int st = sqlite3_step(s);
    printf("statement still steps %d value %d, finalize %d\n", st, sqlite3_column_int(s, 0), sqlite3_finalize(s));
    printf("finalize 0 %d, finalize again %d\n", sqlite3_finalize(0), sqlite3_finalize(s));

    sqlite3_stmt *unknown = (sqlite3_stmt *)0x5000;
    sqlite3 *nodb = (sqlite3 *)0x5000;
    printf("unknown: type %d errcode %d changes %d step %d text %p errmsg %p rowid %lld\n",
           sqlite3_column_type(unknown, 0), sqlite3_errcode(nodb), sqlite3_changes(nodb), sqlite3_step(unknown),
           (void *)sqlite3_column_text(unknown, 0), (void *)sqlite3_errmsg(nodb), sqlite3_last_insert_rowid(nodb));
    db = open_memory();
    printf("a connection as a statement: step %d\n", sqlite3_step((sqlite3_stmt *)db));
    char *err = (char *)1;
    printf("exec on unknown %d, errmsg untouched %d\n", sqlite3_exec(nodb, "SELECT 1", 0, 0, &err), err == (char *)1);
    sqlite3_close(db);

    const char *v1 = sqlite3_libversion(), *v2 = sqlite3_libversion();
    printf("libversion %s %s, addresses differ %d\n", v1, v2, v1 != v2);
}

static void round_trip(void) {
    sqlite3 *db = open_memory();
    run(db, "CREATE TABLE r(i INTEGER, big INTEGER, d REAL, t TEXT, b BLOB, n)");
    run(db, "BEGIN");
    sqlite3_stmt *ins = 0;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES(?, ?, ?, ?, ?, ?)", -1, &ins, 0);
    for (int k = 0; k < 1000; k++) {
        char text[64];
        unsigned char blob[8];
        snprintf(text, sizeof text, "Zeile %d \xc3\xa4\xe2\x82\xac", k);
        for (int j = 0; j < 8; j++) blob[j] = (unsigned char)(k * 7 + j);
        sqlite3_bind_int(ins, 1, k - 500);
        sqlite3_bind_int64(ins, 2, (long long)k * 4000000000LL - 7);
        sqlite3_bind_double(ins, 3, k / 8.0 - 3.25);
        sqlite3_bind_text(ins, 4, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(ins, 5, blob, 1 + k % 8, SQLITE_TRANSIENT);
        sqlite3_bind_null(ins, 6);
        if (sqlite3_step(ins) != SQLITE_DONE) printf("insert %d failed\n", k);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    run(db, "COMMIT");
    printf("last rowid %lld, changes %d\n", sqlite3_last_insert_rowid(db), sqlite3_changes(db));
    sqlite3_stmt *sel = 0;
    sqlite3_prepare_v2(db, "SELECT i, big, d, t, b, n FROM r ORDER BY rowid", -1, &sel, 0);
    int k = 0, bad = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
        char text[64];
        snprintf(text, sizeof text, "Zeile %d \xc3\xa4\xe2\x82\xac", k);
        const unsigned char *b = sqlite3_column_blob(sel, 4);
        int blob_ok = sqlite3_column_bytes(sel, 4) == 1 + k % 8;
        for (int j = 0; blob_ok && j < 1 + k % 8; j++) blob_ok = b[j] == (unsigned char)(k * 7 + j);
        if (sqlite3_column_int(sel, 0) != k - 500 || sqlite3_column_int64(sel, 1) != (long long)k * 4000000000LL - 7 ||
            sqlite3_column_double(sel, 2) != k / 8.0 - 3.25 ||
            strcmp((const char *)sqlite3_column_text(sel, 3), text) != 0 || !blob_ok ||
            sqlite3_column_type(sel, 5) != SQLITE_NULL)
            bad++;
        k++;
    }
    sqlite3_finalize(sel);
    printf("round trip: %d rows read, %d wrong\n", k, bad);
    sqlite3_close(db);
}

static void attach_cases(void) {
    sqlite3 *db = open_memory();
    char sql[700];
    const char *inside = in_home("Documents/attached.db");
    snprintf(sql, sizeof sql, "ATTACH '%s' AS a; CREATE TABLE a.t(x); INSERT INTO a.t VALUES(42);", inside);
    char *err = 0;
    int rc = sqlite3_exec(db, sql, 0, 0, &err);
    printf("attach guest Documents path %d, file exists %d\n", rc, file_exists(inside));
    sqlite3_free(err);
    /* the library names its files by the guest's paths, never the host's */
    sqlite3_stmt *list = 0;
    sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &list, 0);
    while (sqlite3_step(list) == SQLITE_ROW)
        printf("database %s: \"%s\"\n", sqlite3_column_text(list, 1), sqlite3_column_text(list, 2));
    sqlite3_finalize(list);
    const char *outside[] = {"/tmp/vh-sqlite-outside.db", "file:/tmp/vh-sqlite-outside.db?vfs=unix",
                             "relative/../../../../../../tmp/x.db"};
    for (int i = 0; i < 3; i++) {
        snprintf(sql, sizeof sql, "ATTACH '%s' AS o%d", outside[i], i);
        err = 0;
        rc = sqlite3_exec(db, sql, 0, 0, &err);
        printf("attach %s: %d \"%s\"\n", outside[i], rc, err ? err : "");
        sqlite3_free(err);
    }
    snprintf(sql, sizeof sql, "VACUUM INTO '%s'", in_home("Documents/copy.db"));
    rc = sqlite3_exec(db, sql, 0, 0, 0);
    printf("vacuum into Documents %d, file exists %d\n", rc, file_exists(in_home("Documents/copy.db")));
    run(db, "PRAGMA temp_store = FILE; CREATE TEMP TABLE tt(x); INSERT INTO tt VALUES(zeroblob(100000));");
    sqlite3_stmt *s = 0;
    sqlite3_prepare_v2(db, "SELECT length(x) FROM tt", -1, &s, 0);
    sqlite3_step(s);
    printf("temp table on file %d\n", sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
}

int main(void) {
    snprintf(g_home, sizeof g_home, "%s", getenv("HOME"));
    /* the work folder may hold the files of an earlier run */
    const char *made[] = {"Documents/names.db", "Documents/attached.db", "Documents/copy.db"};
    for (int i = 0; i < 3; i++) remove(in_home(made[i]));
    handle_recycling();
    names();
    statements();
    columns();
    binds();
    exec_cases();
    lifetimes();
    round_trip();
    attach_cases();
    return 0;
}
