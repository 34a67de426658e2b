/* The work of the sqlite3 and zlib figures, compiled both for the guest (against the guest
 * headers) and for the host (against the libraries' own headers), so both sides run the same
 * code. */
#ifndef VH_FRAMEWORKS_WORK_H
#define VH_FRAMEWORKS_WORK_H

/* A name for row i, "row" and its decimal digits, without the C library's formatting. */
static void bench_row_name(char *out, unsigned i) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = (char)('0' + i % 10);
        i /= 10;
    } while (i);
    out[0] = 'r', out[1] = 'o', out[2] = 'w';
    for (int k = 0; k < n; k++) out[3 + k] = digits[n - 1 - k];
    out[3 + n] = 0;
}

/* Inserts `rows` rows in one transaction through one prepared statement and reads them back;
   the sum of the integers and the text lengths. */
unsigned bench_sqlite_insert_select(unsigned rows) {
    sqlite3 *db = 0;
    sqlite3_stmt *s = 0;
    char name[24];
    unsigned sum = 0;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(id INTEGER, name TEXT); BEGIN", 0, 0, 0);
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &s, 0);
    for (unsigned i = 0; i < rows; i++) {
        bench_row_name(name, i);
        sqlite3_bind_int(s, 1, (int)i);
        sqlite3_bind_text(s, 2, name, -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", 0, 0, 0);
    sqlite3_prepare_v2(db, "SELECT id, name FROM t", -1, &s, 0);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char *t = sqlite3_column_text(s, 1);
        unsigned len = 0;
        while (t[len]) len++;
        sum += (unsigned)sqlite3_column_int(s, 0) + len;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return sum;
}

/* Inflates one zlib stream into a buffer of `chunk` bytes, over and over; the bytes produced. */
unsigned bench_inflate_chunks(const unsigned char *in, unsigned in_len, unsigned char *out, unsigned chunk) {
    z_stream s;
    unsigned char *p = (unsigned char *)&s;
    for (unsigned k = 0; k < sizeof s; k++) p[k] = 0;
    inflateInit(&s);
    s.next_in = in;
    s.avail_in = in_len;
    int rc;
    do {
        s.next_out = out;
        s.avail_out = chunk;
        rc = inflate(&s, Z_NO_FLUSH);
    } while (rc == Z_OK);
    unsigned total = (unsigned)s.total_out;
    inflateEnd(&s);
    return rc == Z_STREAM_END ? total : 0;
}

/* The CRC-32 of the buffer, `reps` times over. */
unsigned bench_crc32(const unsigned char *buf, unsigned len, unsigned reps) {
    unsigned long crc = 0;
    for (unsigned i = 0; i < reps; i++) crc = crc32(crc, buf, len);
    return (unsigned)crc;
}

#endif
