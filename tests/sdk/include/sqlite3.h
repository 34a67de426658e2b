/* Guest SDK: the sqlite3 C interface. */
#ifndef _VH_SQLITE3_H
#define _VH_SQLITE3_H
#include <sys/cdefs.h>
/* Declares the C calls, result codes and callback shapes through which a program opens a database,
   runs SQL and plugs in its own functions, collations and virtual tables. A connection compiles
   SQL text into a statement; values are bound to it, sqlite3_step moves it to a row or to
   completion, the column calls read the current row, and reset or finalize ends the run. Custom
   SQL functions read sqlite3_value arguments and answer through a sqlite3_context. Connections and
   statements are opaque pointers, while the virtual table structs near the end have visible
   layouts because module code fills them in. */
__BEGIN_DECLS

typedef struct sqlite3 sqlite3;
/* Incomplete type: callers can hold a pointer but cannot size, copy or build one. A statement
   belongs to the connection that compiled it and has to be finalized before that connection can
   close. */
typedef struct sqlite3_stmt sqlite3_stmt;
typedef long long sqlite3_int64;
typedef long long sqlite_int64;
/* Receives the buffer pointer once the library has finished with a bound or returned value.
   SQLITE_STATIC and SQLITE_TRANSIENT below are special values of this type, not real functions. */
typedef void (*sqlite3_destructor_type)(void *);
/* Arguments are the user pointer, the column count, then parallel arrays of value texts and column
   names. A SQL NULL arrives as a null value pointer. A non-zero return stops sqlite3_exec, which
   then reports SQLITE_ABORT. */
typedef int (*sqlite3_callback)(void *, int, char **, char **);

#define SQLITE_OK 0
#define SQLITE_ERROR 1
#define SQLITE_INTERNAL 2
#define SQLITE_PERM 3
#define SQLITE_ABORT 4
#define SQLITE_BUSY 5
#define SQLITE_LOCKED 6
#define SQLITE_NOMEM 7
#define SQLITE_READONLY 8
#define SQLITE_INTERRUPT 9
#define SQLITE_IOERR 10
#define SQLITE_CORRUPT 11
#define SQLITE_NOTFOUND 12
#define SQLITE_FULL 13
#define SQLITE_CANTOPEN 14
#define SQLITE_PROTOCOL 15
#define SQLITE_EMPTY 16
#define SQLITE_SCHEMA 17
#define SQLITE_TOOBIG 18
#define SQLITE_CONSTRAINT 19
#define SQLITE_MISMATCH 20
#define SQLITE_MISUSE 21
#define SQLITE_NOLFS 22
#define SQLITE_AUTH 23
#define SQLITE_FORMAT 24
#define SQLITE_RANGE 25
#define SQLITE_NOTADB 26
/* A successful sqlite3_step returns one of these two rather than SQLITE_OK, so testing it against
   zero mistakes success for failure. Loops continue on 100 and take 101 as the normal end. */
#define SQLITE_ROW 100
#define SQLITE_DONE 101

/* Bits for sqlite3_open_v2. The access mode is READONLY, READWRITE, or READWRITE with CREATE (0x2
   | 0x4 = 0x6), the last being the behaviour of plain sqlite3_open. */
#define SQLITE_OPEN_READONLY 0x00000001
#define SQLITE_OPEN_READWRITE 0x00000002
#define SQLITE_OPEN_CREATE 0x00000004
#define SQLITE_OPEN_URI 0x00000040
#define SQLITE_OPEN_MEMORY 0x00000080
/* NOMUTEX drops the per-connection lock, so two threads must not use the connection at the same
   time; FULLMUTEX serializes their calls instead. */
#define SQLITE_OPEN_NOMUTEX 0x00008000
#define SQLITE_OPEN_FULLMUTEX 0x00010000

#define SQLITE_INTEGER 1
#define SQLITE_FLOAT 2
#define SQLITE_TEXT 3
#define SQLITE_BLOB 4
#define SQLITE_NULL 5

/* Promises that the buffer stays valid and unchanged while the library uses it, so the pointer is
   kept without a copy. */
#define SQLITE_STATIC ((sqlite3_destructor_type)0)
/* An all-ones pointer that is recognised, not called. The library copies the data before the bind
   or result call returns, which stack and reused buffers need. */
#define SQLITE_TRANSIENT ((sqlite3_destructor_type)-1)

const char *sqlite3_libversion(void);
/* A failed open usually still stores a handle, so that sqlite3_errmsg can explain the failure, and
   that handle needs sqlite3_close too. It is null when the handle itself could not be allocated. */
int sqlite3_open(const char *filename, sqlite3 **ppDb);
int sqlite3_open_v2(const char *filename, sqlite3 **ppDb, int flags, const char *zVfs);
/* Returns SQLITE_BUSY and leaves the connection open while it still has unfinalized statements. A
   null handle is accepted and does nothing. */
int sqlite3_close(sqlite3 *);
/* Runs semicolon-separated statements in order, passing result rows to the callback if one is
   given. Error text stored through errmsg is library memory and goes back through sqlite3_free. */
int sqlite3_exec(sqlite3 *, const char *sql, int (*callback)(void *, int, char **, char **), void *,
                 char **errmsg);
void sqlite3_free(void *);
/* The text belongs to the connection and a later call on it may overwrite it, so copy it before
   doing more work. */
const char *sqlite3_errmsg(sqlite3 *);
int sqlite3_errcode(sqlite3 *);
int sqlite3_changes(sqlite3 *);
sqlite3_int64 sqlite3_last_insert_rowid(sqlite3 *);
int sqlite3_prepare(sqlite3 *db, const char *zSql, int nByte, sqlite3_stmt **ppStmt, const char **pzTail);
/* Compiles the first statement of zSql and points pzTail just past it, so a script is run by
   looping on the tail. A negative nByte reads up to the terminator. Blank or comment-only text
   gives SQLITE_OK with a null statement. Unlike sqlite3_prepare, this form keeps the SQL, which
   lets sqlite3_step recompile after a schema change and return the specific error code itself. */
int sqlite3_prepare_v2(sqlite3 *db, const char *zSql, int nByte, sqlite3_stmt **ppStmt, const char **pzTail);
int sqlite3_step(sqlite3_stmt *);
/* Makes the statement runnable again but keeps its bound values; sqlite3_clear_bindings turns
   those to NULL. The result repeats the error of the last step, so a non-zero value does not mean
   the reset failed. */
int sqlite3_reset(sqlite3_stmt *);
int sqlite3_finalize(sqlite3_stmt *);
int sqlite3_clear_bindings(sqlite3_stmt *);
/* Parameter indexes start at 1, while column indexes start at 0. A statement that has been stepped
   must be reset before it is bound again. */
int sqlite3_bind_int(sqlite3_stmt *, int, int);
int sqlite3_bind_int64(sqlite3_stmt *, int, sqlite3_int64);
int sqlite3_bind_double(sqlite3_stmt *, int, double);
int sqlite3_bind_null(sqlite3_stmt *, int);
/* The length is in bytes, not characters, and a negative one means up to the terminator. The last
   argument settles ownership: SQLITE_STATIC, SQLITE_TRANSIENT or a cleanup function. */
int sqlite3_bind_text(sqlite3_stmt *, int, const char *, int, void (*)(void *));
int sqlite3_bind_blob(sqlite3_stmt *, int, const void *, int, void (*)(void *));
int sqlite3_bind_parameter_count(sqlite3_stmt *);
/* The name includes its prefix character, as in ":id". Zero means no such parameter, which is
   unambiguous because real indexes start at 1. */
int sqlite3_bind_parameter_index(sqlite3_stmt *, const char *zName);
int sqlite3_column_count(sqlite3_stmt *);
int sqlite3_data_count(sqlite3_stmt *);
/* Ask for the type before reading the value: once an accessor has converted the column, the answer
   is no longer defined. */
int sqlite3_column_type(sqlite3_stmt *, int iCol);
int sqlite3_column_int(sqlite3_stmt *, int iCol);
sqlite3_int64 sqlite3_column_int64(sqlite3_stmt *, int iCol);
double sqlite3_column_double(sqlite3_stmt *, int iCol);
/* Call this after sqlite3_column_text or sqlite3_column_blob, since their conversion can change
   the length. For text the count leaves out the terminator. */
int sqlite3_column_bytes(sqlite3_stmt *, int iCol);
/* The statement owns the result, which lasts until a type conversion of that column or the next
   step, reset or finalize. SQL NULL gives a null pointer. */
const unsigned char *sqlite3_column_text(sqlite3_stmt *, int iCol);
const void *sqlite3_column_blob(sqlite3_stmt *, int iCol);
const char *sqlite3_column_name(sqlite3_stmt *, int N);

typedef unsigned long long sqlite3_uint64;
typedef unsigned long long sqlite_uint64;
typedef struct sqlite3_value sqlite3_value;
typedef struct sqlite3_context sqlite3_context;
typedef struct sqlite3_blob sqlite3_blob;
typedef struct sqlite3_backup sqlite3_backup;
typedef struct sqlite3_mutex sqlite3_mutex;
typedef struct sqlite3_vfs sqlite3_vfs;

#define SQLITE_VERSION "3.7.7"
/* Packs the version as major * 1000000 + minor * 1000 + release: 3.7.7 gives 3000000 + 7000 + 7,
   so versions compare as plain integers. */
#define SQLITE_VERSION_NUMBER 3007007
extern const char sqlite3_version[];
extern char *sqlite3_temp_directory;

/* Extended codes keep the primary code in the low byte: 10 | 256 = 266, and 266 & 0xff gives
   SQLITE_IOERR back. */
#define SQLITE_IOERR_READ (SQLITE_IOERR | (1 << 8))
#define SQLITE_CONSTRAINT_BASE SQLITE_CONSTRAINT
#define SQLITE_OPEN_PRIVATECACHE 0x00040000
#define SQLITE_OPEN_SHAREDCACHE 0x00020000
#define SQLITE_UTF8 1
#define SQLITE_UTF16LE 2
#define SQLITE_UTF16BE 3
#define SQLITE_UTF16 4
#define SQLITE_ANY 5
#define SQLITE_DENY 1
#define SQLITE_IGNORE 2
#define SQLITE_INSERT 18
#define SQLITE_SELECT 21
#define SQLITE_READ 20
#define SQLITE_UPDATE 23
#define SQLITE_DELETE 9
#define SQLITE_CREATE_TABLE 2
#define SQLITE_LIMIT_LENGTH 0
#define SQLITE_LIMIT_SQL_LENGTH 1
#define SQLITE_LIMIT_COLUMN 2
#define SQLITE_LIMIT_VARIABLE_NUMBER 9
#define SQLITE_LIMIT_TRIGGER_DEPTH 10
#define SQLITE_MUTEX_FAST 0
#define SQLITE_MUTEX_RECURSIVE 1
#define SQLITE_MUTEX_STATIC_MASTER 2
#define SQLITE_MUTEX_STATIC_MEM 3
#define SQLITE_CONFIG_SINGLETHREAD 1
#define SQLITE_CONFIG_MULTITHREAD 2
#define SQLITE_CONFIG_SERIALIZED 3
#define SQLITE_CONFIG_MEMSTATUS 9
#define SQLITE_CONFIG_LOG 16
#define SQLITE_DBCONFIG_LOOKASIDE 1001
#define SQLITE_DBCONFIG_ENABLE_FKEY 1002
#define SQLITE_DBCONFIG_ENABLE_TRIGGER 1003
#define SQLITE_STATUS_MEMORY_USED 0
#define SQLITE_STATUS_MALLOC_COUNT 9
#define SQLITE_DBSTATUS_LOOKASIDE_USED 0
#define SQLITE_DBSTATUS_CACHE_USED 1
#define SQLITE_STMTSTATUS_FULLSCAN_STEP 1
#define SQLITE_STMTSTATUS_SORT 2
#define SQLITE_STMTSTATUS_AUTOINDEX 3
#define SQLITE_FCNTL_LOCKSTATE 1
#define SQLITE_FCNTL_CHUNK_SIZE 6
#define SQLITE_CHECKPOINT_PASSIVE 0
#define SQLITE_CHECKPOINT_FULL 1
#define SQLITE_CHECKPOINT_RESTART 2

const char *sqlite3_sourceid(void);
int sqlite3_libversion_number(void);
int sqlite3_threadsafe(void);
int sqlite3_initialize(void);
int sqlite3_shutdown(void);
/* Global settings have to be made before sqlite3_initialize or after sqlite3_shutdown; in between,
   the call is refused with SQLITE_MISUSE. */
int sqlite3_config(int, ...);
int sqlite3_db_config(sqlite3 *, int op, ...);
int sqlite3_open16(const void *filename, sqlite3 **ppDb);
int sqlite3_prepare16(sqlite3 *, const void *, int, sqlite3_stmt **, const void **);
int sqlite3_prepare16_v2(sqlite3 *, const void *, int, sqlite3_stmt **, const void **);
const void *sqlite3_errmsg16(sqlite3 *);
int sqlite3_extended_errcode(sqlite3 *);
int sqlite3_extended_result_codes(sqlite3 *, int onoff);
int sqlite3_total_changes(sqlite3 *);
int sqlite3_get_autocommit(sqlite3 *);
void sqlite3_interrupt(sqlite3 *);
int sqlite3_complete(const char *sql);
int sqlite3_complete16(const void *sql);
int sqlite3_busy_handler(sqlite3 *, int (*)(void *, int), void *);
int sqlite3_busy_timeout(sqlite3 *, int ms);
/* Yields one flat array whose first row holds the column names. Two rows of three columns make (2
   + 1) * 3 = 9 entries, and data cell (r, c) is at (r + 1) * 3 + c. Release it with
   sqlite3_free_table, not sqlite3_free. */
int sqlite3_get_table(sqlite3 *, const char *, char ***, int *, int *, char **);
void sqlite3_free_table(char **result);
char *sqlite3_mprintf(const char *, ...);
char *sqlite3_vmprintf(const char *, __builtin_va_list);
/* Takes the size before the buffer, the reverse of C snprintf, and returns the buffer instead of a
   length. */
char *sqlite3_snprintf(int, char *, const char *, ...);
char *sqlite3_vsnprintf(int, char *, const char *, __builtin_va_list);
void sqlite3_log(int iErrCode, const char *zFormat, ...);
void *sqlite3_malloc(int);
void *sqlite3_realloc(void *, int);
sqlite3_int64 sqlite3_memory_used(void);
sqlite3_int64 sqlite3_memory_highwater(int resetFlag);
int sqlite3_release_memory(int);
sqlite3_int64 sqlite3_soft_heap_limit64(sqlite3_int64 N);
void sqlite3_soft_heap_limit(int N);
void sqlite3_randomness(int N, void *P);
int sqlite3_set_authorizer(sqlite3 *, int (*)(void *, int, const char *, const char *, const char *, const char *),
                           void *);
void *sqlite3_trace(sqlite3 *, void (*)(void *, const char *), void *);
void *sqlite3_profile(sqlite3 *, void (*)(void *, const char *, sqlite3_uint64), void *);
void sqlite3_progress_handler(sqlite3 *, int, int (*)(void *), void *);
int sqlite3_bind_text16(sqlite3_stmt *, int, const void *, int, void (*)(void *));
int sqlite3_bind_value(sqlite3_stmt *, int, const sqlite3_value *);
int sqlite3_bind_zeroblob(sqlite3_stmt *, int, int n);
const char *sqlite3_bind_parameter_name(sqlite3_stmt *, int);
int sqlite3_transfer_bindings(sqlite3_stmt *, sqlite3_stmt *);
const void *sqlite3_column_name16(sqlite3_stmt *, int N);
const char *sqlite3_column_database_name(sqlite3_stmt *, int);
const void *sqlite3_column_database_name16(sqlite3_stmt *, int);
const char *sqlite3_column_table_name(sqlite3_stmt *, int);
const void *sqlite3_column_table_name16(sqlite3_stmt *, int);
const char *sqlite3_column_origin_name(sqlite3_stmt *, int);
const void *sqlite3_column_origin_name16(sqlite3_stmt *, int);
const char *sqlite3_column_decltype(sqlite3_stmt *, int);
const void *sqlite3_column_decltype16(sqlite3_stmt *, int);
int sqlite3_column_bytes16(sqlite3_stmt *, int iCol);
const void *sqlite3_column_text16(sqlite3_stmt *, int iCol);
sqlite3_value *sqlite3_column_value(sqlite3_stmt *, int iCol);
/* A scalar function supplies the first callback and leaves the other two null; an aggregate does
   the opposite, with a step and a final callback. An argument count of -1 accepts a varying
   number. */
int sqlite3_create_function(sqlite3 *, const char *, int, int, void *, void (*)(sqlite3_context *, int, sqlite3_value **),
                            void (*)(sqlite3_context *, int, sqlite3_value **), void (*)(sqlite3_context *));
int sqlite3_create_function16(sqlite3 *, const void *, int, int, void *,
                              void (*)(sqlite3_context *, int, sqlite3_value **),
                              void (*)(sqlite3_context *, int, sqlite3_value **), void (*)(sqlite3_context *));
int sqlite3_create_function_v2(sqlite3 *, const char *, int, int, void *,
                               void (*)(sqlite3_context *, int, sqlite3_value **),
                               void (*)(sqlite3_context *, int, sqlite3_value **), void (*)(sqlite3_context *),
                               void (*)(void *));
int sqlite3_aggregate_count(sqlite3_context *);
int sqlite3_expired(sqlite3_stmt *);
int sqlite3_global_recover(void);
void sqlite3_thread_cleanup(void);
const void *sqlite3_value_blob(sqlite3_value *);
int sqlite3_value_bytes(sqlite3_value *);
int sqlite3_value_bytes16(sqlite3_value *);
double sqlite3_value_double(sqlite3_value *);
int sqlite3_value_int(sqlite3_value *);
sqlite3_int64 sqlite3_value_int64(sqlite3_value *);
const unsigned char *sqlite3_value_text(sqlite3_value *);
const void *sqlite3_value_text16(sqlite3_value *);
const void *sqlite3_value_text16le(sqlite3_value *);
const void *sqlite3_value_text16be(sqlite3_value *);
int sqlite3_value_type(sqlite3_value *);
int sqlite3_value_numeric_type(sqlite3_value *);
/* The first call in an aggregate run allocates nBytes of zeroed memory and later calls return the
   same block, so zero has to be a valid starting state. The library frees it after the final
   callback. */
void *sqlite3_aggregate_context(sqlite3_context *, int nBytes);
void *sqlite3_user_data(sqlite3_context *);
sqlite3 *sqlite3_context_db_handle(sqlite3_context *);
void *sqlite3_get_auxdata(sqlite3_context *, int N);
void sqlite3_set_auxdata(sqlite3_context *, int N, void *, void (*)(void *));
void sqlite3_result_blob(sqlite3_context *, const void *, int, void (*)(void *));
void sqlite3_result_double(sqlite3_context *, double);
void sqlite3_result_error(sqlite3_context *, const char *, int);
void sqlite3_result_error16(sqlite3_context *, const void *, int);
void sqlite3_result_error_toobig(sqlite3_context *);
void sqlite3_result_error_nomem(sqlite3_context *);
void sqlite3_result_error_code(sqlite3_context *, int);
void sqlite3_result_int(sqlite3_context *, int);
void sqlite3_result_int64(sqlite3_context *, sqlite3_int64);
void sqlite3_result_null(sqlite3_context *);
void sqlite3_result_text(sqlite3_context *, const char *, int, void (*)(void *));
void sqlite3_result_text16(sqlite3_context *, const void *, int, void (*)(void *));
void sqlite3_result_text16le(sqlite3_context *, const void *, int, void (*)(void *));
void sqlite3_result_text16be(sqlite3_context *, const void *, int, void (*)(void *));
void sqlite3_result_value(sqlite3_context *, sqlite3_value *);
void sqlite3_result_zeroblob(sqlite3_context *, int n);
/* The comparison callback gets byte lengths because the strings need not be terminated. It returns
   negative, zero or positive and must order consistently, or indexes built with it become
   unreliable. */
int sqlite3_create_collation(sqlite3 *, const char *, int, void *, int (*)(void *, int, const void *, int, const void *));
int sqlite3_create_collation_v2(sqlite3 *, const char *, int, void *,
                                int (*)(void *, int, const void *, int, const void *), void (*)(void *));
int sqlite3_create_collation16(sqlite3 *, const void *, int, void *,
                               int (*)(void *, int, const void *, int, const void *));
int sqlite3_collation_needed(sqlite3 *, void *, void (*)(void *, sqlite3 *, int, const char *));
int sqlite3_collation_needed16(sqlite3 *, void *, void (*)(void *, sqlite3 *, int, const void *));
int sqlite3_sleep(int);
sqlite3 *sqlite3_db_handle(sqlite3_stmt *);
const char *sqlite3_sql(sqlite3_stmt *);
int sqlite3_stmt_readonly(sqlite3_stmt *);
int sqlite3_stmt_status(sqlite3_stmt *, int op, int resetFlg);
/* A null statement starts the walk at the connection's first one; a null result ends it. */
sqlite3_stmt *sqlite3_next_stmt(sqlite3 *, sqlite3_stmt *);
/* A non-zero return from the callback turns the commit into a rollback. The function returns the
   user pointer of the hook it replaced. */
void *sqlite3_commit_hook(sqlite3 *, int (*)(void *), void *);
void *sqlite3_rollback_hook(sqlite3 *, void (*)(void *), void *);
void *sqlite3_update_hook(sqlite3 *, void (*)(void *, int, const char *, const char *, sqlite3_int64), void *);
int sqlite3_enable_shared_cache(int);
int sqlite3_table_column_metadata(sqlite3 *, const char *, const char *, const char *, char const **, char const **,
                                  int *, int *, int *);
int sqlite3_load_extension(sqlite3 *, const char *, const char *, char **);
int sqlite3_enable_load_extension(sqlite3 *, int onoff);
int sqlite3_auto_extension(void (*)(void));
void sqlite3_reset_auto_extension(void);
sqlite3_vfs *sqlite3_vfs_find(const char *);
int sqlite3_vfs_register(sqlite3_vfs *, int makeDflt);
int sqlite3_vfs_unregister(sqlite3_vfs *);
sqlite3_mutex *sqlite3_mutex_alloc(int);
void sqlite3_mutex_free(sqlite3_mutex *);
void sqlite3_mutex_enter(sqlite3_mutex *);
int sqlite3_mutex_try(sqlite3_mutex *);
void sqlite3_mutex_leave(sqlite3_mutex *);
int sqlite3_mutex_held(sqlite3_mutex *);
int sqlite3_mutex_notheld(sqlite3_mutex *);
sqlite3_mutex *sqlite3_db_mutex(sqlite3 *);
int sqlite3_file_control(sqlite3 *, const char *, int, void *);
int sqlite3_test_control(int op, ...);
int sqlite3_status(int op, int *pCurrent, int *pHighwater, int resetFlag);
int sqlite3_db_status(sqlite3 *, int op, int *pCur, int *pHiwtr, int resetFlg);
int sqlite3_limit(sqlite3 *, int id, int newVal);
int sqlite3_blob_open(sqlite3 *, const char *, const char *, const char *, sqlite3_int64, int, sqlite3_blob **);
int sqlite3_blob_reopen(sqlite3_blob *, sqlite3_int64);
int sqlite3_blob_close(sqlite3_blob *);
int sqlite3_blob_bytes(sqlite3_blob *);
int sqlite3_blob_read(sqlite3_blob *, void *Z, int N, int iOffset);
/* Writes inside the existing blob and cannot lengthen it, so iOffset + n has to fit within
   sqlite3_blob_bytes. Reserve the space first, for example with a zeroblob. */
int sqlite3_blob_write(sqlite3_blob *, const void *z, int n, int iOffset);
/* The destination connection and database name come first, then the source. A null result leaves
   the error on the destination; otherwise step until SQLITE_DONE and call sqlite3_backup_finish
   even after a failure. */
sqlite3_backup *sqlite3_backup_init(sqlite3 *, const char *, sqlite3 *, const char *);
int sqlite3_backup_step(sqlite3_backup *p, int nPage);
int sqlite3_backup_finish(sqlite3_backup *p);
int sqlite3_backup_remaining(sqlite3_backup *p);
int sqlite3_backup_pagecount(sqlite3_backup *p);
int sqlite3_unlock_notify(sqlite3 *, void (*)(void **, int), void *);
int sqlite3_strnicmp(const char *, const char *, int);
void *sqlite3_wal_hook(sqlite3 *, int (*)(void *, sqlite3 *, const char *, int), void *);
int sqlite3_wal_autocheckpoint(sqlite3 *, int N);
int sqlite3_wal_checkpoint(sqlite3 *, const char *zDb);
int sqlite3_wal_checkpoint_v2(sqlite3 *, const char *, int, int *, int *);
int sqlite3_compileoption_used(const char *zOptName);
const char *sqlite3_compileoption_get(int N);
int sqlite3_overload_function(sqlite3 *, const char *zFuncName, int nArg);
const char *sqlite3_uri_parameter(const char *zFilename, const char *zParam);
int sqlite3_os_init(void);
int sqlite3_os_end(void);

/* Virtual tables. */
typedef struct sqlite3_vtab sqlite3_vtab;
typedef struct sqlite3_index_info sqlite3_index_info;
typedef struct sqlite3_vtab_cursor sqlite3_vtab_cursor;
typedef struct sqlite3_module sqlite3_module;
/* Callback table for one virtual table implementation. The library keeps the pointer given at
   registration, so the struct must outlive its use. */
struct sqlite3_module {
  int iVersion;
  /* Runs for CREATE VIRTUAL TABLE, while xConnect attaches to a table that already exists. Their
     counterparts are xDestroy, which also removes backing storage, and xDisconnect, which just
     drops the connection. */
  int (*xCreate)(sqlite3 *, void *pAux, int argc, const char *const *argv, sqlite3_vtab **ppVTab, char **);
  int (*xConnect)(sqlite3 *, void *pAux, int argc, const char *const *argv, sqlite3_vtab **ppVTab, char **);
  int (*xBestIndex)(sqlite3_vtab *pVTab, sqlite3_index_info *);
  int (*xDisconnect)(sqlite3_vtab *pVTab);
  int (*xDestroy)(sqlite3_vtab *pVTab);
  int (*xOpen)(sqlite3_vtab *pVTab, sqlite3_vtab_cursor **ppCursor);
  int (*xClose)(sqlite3_vtab_cursor *);
  /* Starts a scan using the idxNum and idxStr chosen by xBestIndex and the argv values it asked
     for. It leaves the cursor on the first match, or at the end so that xEof returns non-zero. */
  int (*xFilter)(sqlite3_vtab_cursor *, int idxNum, const char *idxStr, int argc, sqlite3_value **argv);
  int (*xNext)(sqlite3_vtab_cursor *);
  int (*xEof)(sqlite3_vtab_cursor *);
  int (*xColumn)(sqlite3_vtab_cursor *, sqlite3_context *, int);
  int (*xRowid)(sqlite3_vtab_cursor *, sqlite3_int64 *pRowid);
  /* The argument count and first value select the operation: a count of 1 deletes, a NULL first
     value inserts, and otherwise the row it names is updated. */
  int (*xUpdate)(sqlite3_vtab *, int, sqlite3_value **, sqlite3_int64 *);
  int (*xBegin)(sqlite3_vtab *pVTab);
  int (*xSync)(sqlite3_vtab *pVTab);
  int (*xCommit)(sqlite3_vtab *pVTab);
  int (*xRollback)(sqlite3_vtab *pVTab);
  int (*xFindFunction)(sqlite3_vtab *pVtab, int nArg, const char *zName,
                       void (**pxFunc)(sqlite3_context *, int, sqlite3_value **), void **ppArg);
  int (*xRename)(sqlite3_vtab *pVtab, const char *zNew);
  /* This and the two members after it are consulted when iVersion is 2 or more, so a version 1
     module can leave them out. */
  int (*xSavepoint)(sqlite3_vtab *pVTab, int);
  int (*xRelease)(sqlite3_vtab *pVTab, int);
  int (*xRollbackTo)(sqlite3_vtab *pVTab, int);
};
/* Carries the planning exchange for xBestIndex: the constraint and ordering arrays are input,
   while the usage array and the fields after it are the module's answer. */
struct sqlite3_index_info {
  int nConstraint;
  struct sqlite3_index_constraint {
    int iColumn;
    unsigned char op;
    /* Zero means the right-hand value is not available in this plan, so the entry must be skipped. */
    unsigned char usable;
    int iTermOffset;
  } *aConstraint;
  int nOrderBy;
  struct sqlite3_index_orderby {
    int iColumn;
    unsigned char desc;
  } *aOrderBy;
  struct sqlite3_index_constraint_usage {
    /* One-based position in the argv of xFilter: 1 delivers the value as argv[0], and 0 means it
       is not passed. */
    int argvIndex;
    unsigned char omit;
  } *aConstraintUsage;
  int idxNum;
  char *idxStr;
  /* Non-zero hands idxStr to the library, which releases it with sqlite3_free, so the string must
     come from the sqlite3 allocator. */
  int needToFreeIdxStr;
  int orderByConsumed;
  double estimatedCost;
};
#define SQLITE_INDEX_CONSTRAINT_EQ 2
#define SQLITE_INDEX_CONSTRAINT_GT 4
#define SQLITE_INDEX_CONSTRAINT_LE 8
#define SQLITE_INDEX_CONSTRAINT_LT 16
#define SQLITE_INDEX_CONSTRAINT_GE 32
#define SQLITE_VTAB_CONSTRAINT_SUPPORT 1
/* Common header that modules place first in a larger struct of their own, so the same pointer
   serves both views. The library fills in these fields, except that a module may set zErrMsg to
   text from sqlite3_mprintf. */
struct sqlite3_vtab {
  const sqlite3_module *pModule;
  int nRef;
  char *zErrMsg;
};
struct sqlite3_vtab_cursor {
  sqlite3_vtab *pVtab;
};
int sqlite3_create_module(sqlite3 *db, const char *zName, const sqlite3_module *p, void *pClientData);
int sqlite3_create_module_v2(sqlite3 *db, const char *zName, const sqlite3_module *p, void *pClientData,
                             void (*xDestroy)(void *));
/* Called from xCreate or xConnect with a CREATE TABLE text that tells the library the column names
   and types. */
int sqlite3_declare_vtab(sqlite3 *, const char *zSQL);
int sqlite3_vtab_config(sqlite3 *, int op, ...);
int sqlite3_vtab_on_conflict(sqlite3 *);

__END_DECLS
#endif
