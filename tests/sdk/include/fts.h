/* Guest SDK: file-tree walks (BSD fts), 32-bit layout with 64-bit inodes. */
#ifndef _VH_FTS_H
#define _VH_FTS_H
#include <sys/types.h>
#include <sys/stat.h>
/* Declares a directory walk as a stream. fts_open returns an FTS, repeated fts_read calls yield
   FTSENT records until null, and fts_close ends the walk and releases its records. Between reads,
   fts_set changes how an entry is handled next and fts_children lists a directory's contents. */
__BEGIN_DECLS
typedef struct {
    struct _ftsent *fts_cur;
    struct _ftsent *fts_child;
    struct _ftsent **fts_array;
    dev_t fts_dev;
    char *fts_path;
    int fts_rfd;
    int fts_pathlen;
    int fts_nitems;
    int (*fts_compar)(const void *, const void *);
    int fts_options;
} FTS;
typedef struct _ftsent {
    struct _ftsent *fts_cycle;
    struct _ftsent *fts_parent;
    struct _ftsent *fts_link;
    long fts_number;
    void *fts_pointer;
    char *fts_accpath;
    char *fts_path;
    int fts_errno;
    int fts_symfd;
    unsigned short fts_pathlen;
    unsigned short fts_namelen;
    ino_t fts_ino;
    dev_t fts_dev;
    nlink_t fts_nlink;
    short fts_level;
    unsigned short fts_info;
    unsigned short fts_flags;
    unsigned short fts_instr;
    struct stat *fts_statp;
    /* Trailing storage for the name: the library allocates records longer than sizeof(FTSENT), so
       copying one by value cuts the name off. */
    char fts_name[1];
} FTSENT;
#define FTS_COMFOLLOW 0x001
#define FTS_LOGICAL 0x002
#define FTS_NOCHDIR 0x004
#define FTS_NOSTAT 0x008
#define FTS_PHYSICAL 0x010
#define FTS_SEEDOT 0x020
#define FTS_XDEV 0x040
#define FTS_NAMEONLY 0x100
#define FTS_ROOTLEVEL 0
/* From here to FTS_SLNONE are fts_info results, not bits; compare with ==. FTS_D and FTS_AGAIN are
   both 1 but belong to different fields. */
#define FTS_D 1
#define FTS_DC 2
#define FTS_DEFAULT 3
#define FTS_DNR 4
#define FTS_DOT 5
#define FTS_DP 6
#define FTS_ERR 7
#define FTS_F 8
#define FTS_INIT 9
#define FTS_NS 10
#define FTS_NSOK 11
#define FTS_SL 12
#define FTS_SLNONE 13
#define FTS_AGAIN 1
#define FTS_FOLLOW 2
#define FTS_NOINSTR 3
#define FTS_SKIP 4
FTS *fts_open(char *const *, int, int (*)(const FTSENT **, const FTSENT **));
FTSENT *fts_read(FTS *);
FTSENT *fts_children(FTS *, int);
int fts_set(FTS *, FTSENT *, int);
int fts_close(FTS *);
__END_DECLS
#endif
