/* Files and folders beyond opening and listing, one line per case: names (realpath, dirname),
   positioned and scattered reads, pipes, modes and owners, special files, lengths and times,
   descriptors of folders, directory positions and scandir, fts, ftw and nftw walks, flock,
   extended attributes, limits, memory advice and the terminals an app does not have. The
   program makes its own sandbox files. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fts.h>
#include <ftw.h>
#include <libgen.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

/* Works through the file calls group by group and prints each outcome as text. main first builds
   Documents/dir and Documents/b, which names and folders open again. metadata creates the file m,
   and locks_and_attributes and limits_and_memory go on using it, so the groups cannot be freely
   reordered. The working directory is shared as well: names moves it to HOME, and folders moves it
   on from there. */
#define HOME "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18"
#define DOC HOME "/Documents/"
#define BUNDLE HOME "/PosixFiles.app/"

/* Empties an existing file first, so a second call with the same path replaces the old text. The
   terminating null is not written. */
static void put_file(const char *path, const char *text) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC);
  write(fd, text, strlen(text));
  close(fd);
}

/* 0, or the errno of a failed call. */
static int err(int result) { return result == 0 ? 0 : errno; }

static void names(void) {
  char buf[1024];
  chdir(HOME);
  char *r = realpath("Documents/dir/../b", buf);
  /* Skipping strlen(HOME) characters works only while the resolved path still begins with HOME as
     spelled here; another prefix would shift the printed text. */
  printf("realpath a/../b: %s\n", r ? r + strlen(HOME) : "NULL");
  errno = 0;
  /* Seven dot-dots are more than HOME's four components, so the path climbs past the root's first
     level whatever the sandbox depth. */
  r = realpath("../../../../../../../etc/passwd", buf);
  printf("realpath climbing out: %s errno %d\n", r ? r : "NULL", errno);
  r = realpath("Documents/missing", buf);
  printf("realpath missing: %s errno %d\n", r ? r : "NULL", errno);
  symlink(DOC "b", DOC "lnk");
  /* With a null buffer realpath allocates the result, so it has to be freed here; free also
     accepts the NULL of a failure. */
  char *fresh = realpath(DOC "lnk", NULL);
  printf("realpath link, fresh buffer: %s\n", fresh ? fresh + strlen(HOME) : "NULL");
  free(fresh);
  r = realpath("Documents/./dir/", buf);
  printf("realpath with . and a trailing slash: %s\n", r ? r + strlen(HOME) : "NULL");

  /* Each pair holds an input and the parent expected for it. The cases cover a name with no slash,
     trailing and doubled slashes, the root and the empty string. */
  static const char *dirs[][2] = {{"/usr/lib", "/usr"}, {"usr", "."},   {"/", "/"},   {"a/b/", "a"},
                                  {"", "."},            {"//a", "/"},   {"a//b", "a"}, {"/a", "/"}};
  for (unsigned i = 0; i < sizeof dirs / sizeof dirs[0]; i++) {
    char in[64];
    /* dirname may modify its argument, and the table holds string literals, so it is given a
       writable copy. */
    strcpy(in, dirs[i][0]);
    const char *d = dirname(in);
    printf("dirname \"%s\": %s %s\n", dirs[i][0], d, strcmp(d, dirs[i][1]) == 0 ? "ok" : "WRONG");
  }
}

/* arg points at the caller's p[1], so that array and the descriptor must stay valid until the
   join. The 20 ms delay gives the main thread time to block in read first. */
static void *late_writer(void *arg) {
  usleep(20000);
  write(*(int *)arg, "late", 4);
  return NULL;
}

static void reads(void) {
  char buf[16] = {0};
  put_file(DOC "digits", "0123456789");
  int fd = open(DOC "digits", O_RDWR);
  /* Offset 2 is a marker: pread and pwrite carry their own offsets, so both lines below should
     still report 2. */
  lseek(fd, 2, SEEK_SET);
  /* Bytes 5 to 7 are "567"; the zeroed rest of buf ends the string, as pread adds no null. */
  ssize_t n = pread(fd, buf, 3, 5);
  printf("pread 3 at 5: %ld \"%s\", offset after %lld\n", (long)n, buf, (long long)lseek(fd, 0, SEEK_CUR));
  /* Overwrites the last two of ten bytes, so the file becomes "01234567XY" and keeps its length. */
  n = pwrite(fd, "XY", 2, 8);
  memset(buf, 0, sizeof buf);
  pread(fd, buf, 10, 0);
  printf("pwrite 2 at 8: %ld \"%s\", offset after %lld\n", (long)n, buf, (long long)lseek(fd, 0, SEEK_CUR));
  errno = 0;
  printf("pread at -1: %ld errno %d\n", (long)pread(fd, buf, 1, -1), errno);
  char a[4] = {0}, b[5] = {0};
  /* Each length is one less than its array, which leaves a zero byte to end the string. The first
     7 bytes split into "012" and "3456". */
  struct iovec iov[2] = {{a, 3}, {b, 4}};
  lseek(fd, 0, SEEK_SET);
  n = readv(fd, iov, 2);
  printf("readv 3+4: %ld \"%s\" \"%s\"\n", (long)n, a, b);
  close(fd);

  int p[2];
  printf("pipe: %d, ends %s\n", pipe(p), p[0] >= 3 && p[1] > p[0] ? "new" : "WRONG");
  memset(buf, 0, sizeof buf);
  write(p[1], "hi", 2);
  n = read(p[0], buf, sizeof buf);
  printf("pipe read: %ld \"%s\"\n", (long)n, buf);
  /* Without this flag the read of the empty pipe would block, as no other thread is there to write
     yet. */
  fcntl(p[0], F_SETFL, O_NONBLOCK);
  errno = 0;
  printf("empty non-blocking pipe read: %ld errno %d\n", (long)read(p[0], buf, 1), errno);
  /* Blocking mode has to be back before the late_writer case, which needs read to wait. */
  fcntl(p[0], F_SETFL, 0);
  errno = 0;
  printf("pread on a pipe: %ld errno %d\n", (long)pread(p[0], buf, 1, 0), errno);
  pthread_t t;
  pthread_create(&t, NULL, late_writer, &p[1]);
  memset(buf, 0, sizeof buf);
  n = read(p[0], buf, sizeof buf);
  /* The join must come before p[1] is closed, because the thread writes through that descriptor. */
  pthread_join(t, NULL);
  printf("read waits for a writer thread: %ld \"%s\"\n", (long)n, buf);
  close(p[1]);
  /* The only writing end is closed and the pipe is drained, so read returns 0 for end of file and
     does not wait. */
  printf("read after the writer closed: %ld\n", (long)read(p[0], buf, 1));
  int q[2];
  pipe(q);
  close(q[0]);
  errno = 0;
  printf("write with the reader gone: %ld errno %d\n", (long)write(q[1], "x", 1), errno);
  close(q[1]);
  close(p[0]);

  int s[2];
  printf("socketpair: %d\n", socketpair(AF_UNIX, SOCK_STREAM, 0, s));
  memset(buf, 0, sizeof buf);
  write(s[0], "ping", 4);
  n = read(s[1], buf, sizeof buf);
  printf("socketpair read: %ld \"%s\"\n", (long)n, buf);
  errno = 0;
  printf("socketpair of another domain: %d errno %d\n", socketpair(2, SOCK_STREAM, 0, q), errno);
  close(s[0]);
  close(s[1]);

  fd = open(DOC "digits", O_RDONLY);
  FILE *f = fdopen(fd, "r");
  memset(buf, 0, sizeof buf);
  fgets(buf, sizeof buf, f);
  /* The close is tried while the stream is still open. It prints 1 only if it fails with EBADF,
     meaning that fd is no longer usable by itself after fdopen. */
  printf("fdopen reads: \"%s\", descriptor taken over: %d\n", buf, close(fd) == -1 && errno == EBADF);
  fclose(f);
}

static void metadata(void) {
  put_file(DOC "m", "12345");
  printf("chmod own file: %d, app file: %d, missing: %d\n", err(chmod(DOC "m", 0600)),
         err(chmod(BUNDLE "Info.plist", 0600)), err(chmod(DOC "nothing", 0600)));
  /* The link in Documents leads to an app file, so lchmod on it shows whether the link itself is
     changed or its target is reached. */
  symlink(BUNDLE "Info.plist", DOC "link");
  printf("lchmod own file: %d, link: %d, app file: %d, missing: %d\n", err(lchmod(DOC "m", 0600)),
         err(lchmod(DOC "link", 0600)), err(lchmod(BUNDLE "Info.plist", 0600)), err(lchmod(DOC "nothing", 0600)));
  unlink(DOC "link");
  /* An id of -1 means "leave as it is", so the third call asks for no change of owner or group. */
  printf("chown to the mobile user: %d, to root: %d, keeping both: %d\n", err(chown(DOC "m", 501, 501)),
         err(chown(DOC "m", 0, 0)), err(chown(DOC "m", (uid_t)-1, (gid_t)-1)));
  printf("chflags owner flag: %d, super-user flag: %d\n", err(chflags(DOC "m", UF_NODUMP)),
         err(chflags(DOC "m", SF_IMMUTABLE)));
  printf("mknod: %d, mkfifo: %d, mkfifo on a file: %d, mkfifo in the app: %d\n", err(mknod(DOC "node", S_IFCHR, 0)),
         err(mkfifo(DOC "fifo", 0644)), err(mkfifo(DOC "m", 0644)), err(mkfifo(BUNDLE "fifo", 0644)));
  struct stat st;
  int r = truncate(DOC "m", 3);
  stat(DOC "m", &st);
  printf("truncate to 3: %d size %lld\n", r, (long long)st.st_size);
  printf("truncate -1: %d, missing: %d, app file: %d, folder: %d\n", err(truncate(DOC "m", -1)),
         err(truncate(DOC "nothing", 1)), err(truncate(BUNDLE "Info.plist", 1)), err(truncate(DOC "dir", 1)));
  /* The first field is the access time and the second the modification time, in seconds; only the
     second is checked. */
  struct utimbuf ut = {0, 1000000};
  r = utime(DOC "m", &ut);
  stat(DOC "m", &st);
  printf("utime: %d mtime %ld\n", r, (long)st.st_mtime);
  int fd = open(DOC "m", O_RDONLY);
  /* tv[1] is the modification time. st_mtime holds whole seconds, so the extra half second does
     not show and 2000000 is expected. */
  struct timeval tv[2] = {{0, 0}, {2000000, 500000}};
  r = futimes(fd, tv);
  fstat(fd, &st);
  printf("futimes: %d mtime %ld\n", r, (long)st.st_mtime);
  fchmod(fd, 0600);
  printf("fchmod: %d, fchown to root: %d, bad descriptor: %d\n", err(fchmod(fd, 0600)), err(fchown(fd, 0, 0)),
         err(fchmod(99, 0600)));
  close(fd);
  fd = open(BUNDLE "Info.plist", O_RDONLY);
  printf("futimes on an app file: %d\n", err(futimes(fd, tv)));
  close(fd);
  printf("umask: %o then %o\n", (unsigned)umask(077), (unsigned)umask(022));
}

/* A non-zero result keeps the entry, so "." and ".." are dropped along with any other name that
   starts with a dot. */
static int skip_dots(struct dirent *e) { return e->d_name[0] != '.'; }
/* scandir's sort looks only at the sign, so negating alphasort reverses the order. */
static int by_name_desc(const void *a, const void *b) { return -alphasort(a, b); }

/* One descriptor of dir serves openat and fchdir and is then handed to fdopendir. From there on it
   belongs to the stream, and closedir closes it. */
static void folders(void) {
  char buf[256] = {0};
  int dfd = open(DOC "dir", O_RDONLY);
  int fd = openat(dfd, "b", O_RDONLY);
  /* Reading one byte less than the buffer holds keeps the last zero in place as the string's end. */
  read(fd, buf, sizeof buf - 1);
  printf("openat in a folder: \"%s\"\n", buf);
  close(fd);
  fd = openat(dfd, "new", O_WRONLY | O_CREAT);
  close(fd);
  /* The full path proves that the file landed in dir and not in the working directory; access
     gives 0 if it is there. */
  printf("openat creating: %d\n", access(DOC "dir/new", F_OK));
  /* Removed so that the scandir calls below find only a, b and C besides the dot entries. */
  unlink(DOC "dir/new");
  int file = open(DOC "b", O_RDONLY);
  /* The comma expression makes the call for its effect and passes errno on in place of its result. */
  printf("openat on a file's descriptor: %d errno %d, bad descriptor: errno %d\n", openat(file, "x", O_RDONLY), errno,
         (openat(77, "x", O_RDONLY), errno));
  /* A bare "b" now means Documents/b, which is what AT_FDCWD should resolve it to, although dir
     holds a "b" too. */
  chdir(DOC);
  fd = openat(AT_FDCWD, "b", O_RDONLY);
  printf("openat AT_FDCWD: %s\n", fd >= 0 ? "opened" : "failed");
  close(fd);
  printf("fchdir: %d", fchdir(dfd));
  getcwd(buf, sizeof buf);
  printf(" cwd %s; on a file: errno %d\n", buf + strlen(HOME), (fchdir(file), errno));
  close(file);

  DIR *d = fdopendir(dfd);
  printf("fdopendir: %s, dirfd is the descriptor: %d\n", d ? "stream" : "NULL", dirfd(d) == dfd);
  /* Two entries are read and dropped, so the name and position printed next belong to the third in
     directory order. */
  readdir(d);
  readdir(d);
  struct dirent *e = readdir(d);
  long at = telldir(d);
  printf("third entry %s, telldir %ld", e->d_name, at);
  /* The 1 is not a value obtained from telldir. If positions count entries, it leads to the second
     one. */
  seekdir(d, 1);
  printf(", after seekdir 1: %s\n", readdir(d)->d_name);
  closedir(d);
  /* closedir has already closed dfd, so closing it again must fail with EBADF. */
  printf("descriptor closed with its stream: %d\n", close(dfd) == -1 && errno == EBADF);
  d = opendir(DOC "dir");
  int own = dirfd(d);
  struct stat st;
  printf("dirfd of opendir: %s\n", own >= 3 && fstat(own, &st) == 0 && S_ISDIR(st.st_mode) ? "a folder" : "WRONG");
  closedir(d);

  struct dirent **list;
  /* In the C locale capitals sort before small letters, so the three names come out as C, a, b. */
  int n = scandir(DOC "dir", &list, skip_dots, alphasort);
  printf("scandir sorted, dots skipped: %d", n);
  for (int i = 0; i < n; i++) {
    printf(" %s", list[i]->d_name);
    /* scandir allocates each entry separately as well as the array, so the entries are freed first
       and the list after the loop. */
    free(list[i]);
  }
  free(list);
  /* With no filter "." and ".." are kept too, which makes 5 entries instead of 3. */
  n = scandir(DOC "dir", &list, NULL, by_name_desc);
  printf("; descending, all: %d", n);
  for (int i = 0; i < n; i++) {
    printf(" %s", list[i]->d_name);
    free(list[i]);
  }
  free(list);
  printf("; missing: %d errno %d\n", scandir(DOC "nothing", &list, NULL, NULL), errno);
}

/* fts passes pointers to entry pointers, hence the double step to reach each name. */
static int by_name(const FTSENT **a, const FTSENT **b) { return strcmp((*a)->fts_name, (*b)->fts_name); }

/* Prints every visit as path/info/level. A folder that is entered is met twice, before and after
   its contents, and the info number tells the two visits apart. */
static void walk_fts(const char *label, int options, int skip_a) {
  char *roots[] = {DOC "tree", NULL};
  FTS *fts = fts_open(roots, options, by_name);
  printf("%s:", label);
  FTSENT *e;
  while ((e = fts_read(fts)) != NULL) {
    printf(" %s/%d/%d", e->fts_path + strlen(DOC), e->fts_info, e->fts_level);
    /* Tested only on FTS_D, the visit before the contents, because skipping must be requested
       before the walk goes down into the folder. */
    if (skip_a && e->fts_info == FTS_D && strcmp(e->fts_name, "a") == 0) fts_set(fts, e, FTS_SKIP);
  }
  /* fts_read returns NULL both at the end and on an error; errno 0 marks a normal end. */
  printf(" end errno %d\n", errno);
  fts_close(fts);
}

/* Indexed by the flag that ftw passes. The counts are not reset between walks, so they are printed
   right after the first one. */
static int ftw_count[8];
static int count_ftw(const char *path, const struct stat *sb, int flag) {
  (void)path;
  (void)sb;
  ftw_count[flag]++;
  return 0;
}
static int show_nftw(const char *path, const struct stat *sb, int flag, struct FTW *w) {
  (void)sb;
  /* w->base is where the last name starts within path. Level 0 is the starting folder itself,
     which gets a fixed label. */
  printf(" %s/%d/%s/%d", path + strlen(DOC), flag, w->level ? path + w->base : "(root)", w->level);
  return 0;
}
static int stop_at_b(const char *path, const struct stat *sb, int flag) {
  (void)sb;
  (void)flag;
  /* A non-zero result stops the walk and becomes ftw's own return value, so 7 is printed once
     tree/b is reached. */
  return strstr(path, "tree/b") ? 7 : 0;
}

static void walks(void) {
  mkdir(DOC "tree", 0755);
  mkdir(DOC "tree/a", 0755);
  put_file(DOC "tree/c", "c");
  put_file(DOC "tree/b", "bb");
  put_file(DOC "tree/a/x", "x");
  /* The link l leads to its sibling a. A physical walk reports it as a link, while a logical one
     follows it and so meets x a second time below l. */
  symlink(DOC "tree/a", DOC "tree/l");
  walk_fts("fts physical", FTS_PHYSICAL | FTS_NOCHDIR, 0);
  walk_fts("fts logical", FTS_LOGICAL | FTS_NOCHDIR, 0);
  walk_fts("fts skipping a", FTS_PHYSICAL | FTS_NOCHDIR, 1);

  char *roots[] = {DOC "tree", NULL};
  FTS *fts = fts_open(roots, FTS_PHYSICAL, NULL);
  /* Before the first fts_read this returns the list of roots; after the root has been read it
     returns the root's entries, chained through fts_link. */
  FTSENT *first = fts_children(fts, 0);
  /* A root's fts_name is the path as it was given to fts_open, so the folder prefix has to be
     skipped here. */
  printf("fts_children before a read: %s", first ? first->fts_name + strlen(DOC) : "NULL");
  FTSENT *root = fts_read(fts);
  printf(", then the root's:");
  for (FTSENT *c = fts_children(fts, 0); c; c = c->fts_link) printf(" %s", c->fts_name);
  FTSENT *a = fts_read(fts);
  printf("; statp of %s: %s, accpath %s\n", a->fts_name, S_ISDIR(a->fts_statp->st_mode) ? "folder" : "WRONG",
         strcmp(a->fts_accpath, a->fts_path) == 0 ? "= path" : "WRONG");
  (void)root;
  fts_close(fts);
  char *empty[] = {"", NULL};
  errno = 0;
  printf("fts_open of an empty path: %s errno %d, bad option: errno %d\n", fts_open(empty, 0, NULL) ? "FTS" : "NULL",
         errno, (fts_open(roots, 0x1000, NULL), errno));

  /* The 4 limits how many descriptors ftw may hold open; it is not a limit on depth. */
  int r = ftw(DOC "tree", count_ftw, 4);
  printf("ftw: %d, files %d folders %d\n", r, ftw_count[FTW_F], ftw_count[FTW_D]);
  printf("ftw stopped by the callback: %d\n", ftw(DOC "tree", stop_at_b, 4));
  printf("nftw depth-first, physical:");
  /* FTW_DEPTH reports a folder after its contents, so the root comes last, and FTW_PHYS keeps the
     walk from following l. */
  r = nftw(DOC "tree", show_nftw, 4, FTW_DEPTH | FTW_PHYS);
  printf(" -> %d\n", r);
  printf("ftw with no descriptors: %d errno %d\n", ftw(DOC "tree", count_ftw, 0), errno);
}

static void locks_and_attributes(void) {
  put_file(DOC "lock", "l");
  /* flock ties a lock to the open file and not to the process, so two separate opens in one
     program can conflict with each other. */
  int a = open(DOC "lock", O_RDWR), b = open(DOC "lock", O_RDWR);
  printf("flock exclusive: %d, second descriptor non-blocking: %d", err(flock(a, LOCK_EX)),
         err(flock(b, LOCK_EX | LOCK_NB)));
  flock(a, LOCK_UN);
  /* The operation 3 is LOCK_SH and LOCK_EX combined, two requests that exclude each other. */
  printf(", after unlock: %d, shared twice: %d %d, bad operation: %d\n", err(flock(b, LOCK_EX | LOCK_NB)),
         (flock(b, LOCK_UN), err(flock(a, LOCK_SH))), err(flock(b, LOCK_SH | LOCK_NB)), err(flock(a, 3)));
  close(a);
  close(b);

  const char *path = DOC "m";
  setxattr(path, "user.one", "1", 1, 0, 0);
  setxattr(path, "user.two", "22", 2, 0, 0);
  char names[64];
  /* A null buffer of size 0 asks only for the space needed. Two names of 8 characters, each with
     its null, take 9 + 9 = 18 bytes. */
  ssize_t need = listxattr(path, NULL, 0, 0);
  ssize_t got = listxattr(path, names, sizeof names, 0);
  /* The names lie back to back, each ended by a null, so the second starts one past the end of the
     first. */
  printf("listxattr: needs %ld, gives %ld: %s %s\n", (long)need, (long)got, names, names + strlen(names) + 1);
  errno = 0;
  printf("listxattr short buffer: %ld errno %d\n", (long)listxattr(path, names, 3, 0), errno);
  int fd = open(path, O_RDONLY);
  char v[8] = {0};
  printf("fgetxattr: %ld \"%s\"", (long)fgetxattr(fd, "user.two", v, sizeof v, 0, 0), v);
  printf(", fsetxattr create on existing: errno %d", (fsetxattr(fd, "user.one", "x", 1, 0, XATTR_CREATE), errno));
  printf(", replace missing: errno %d\n", (fsetxattr(fd, "user.new", "x", 1, 0, XATTR_REPLACE), errno));
  printf("removexattr: %d, again: %d, then getxattr: errno %d, flistxattr: %ld\n", err(removexattr(path, "user.one", 0)),
         err(removexattr(path, "user.one", 0)), (getxattr(path, "user.one", v, 8, 0, 0), errno),
         (long)flistxattr(fd, NULL, 0, 0));
  close(fd);
  printf("listxattr of a missing file: %ld errno %d\n", (long)listxattr(DOC "nothing", NULL, 0, 0), errno);
}

static void limits_and_memory(void) {
  /* pathconf returns -1 for "no limit" as well as for an error, and only an errno cleared
     beforehand tells them apart. */
  errno = 0;
  printf("pathconf name max %ld, fpathconf path max %ld, pipe buf %ld, unknown %ld errno %d\n",
         pathconf(DOC, _PC_NAME_MAX), fpathconf(1, _PC_PATH_MAX), pathconf(DOC, _PC_PIPE_BUF), pathconf(DOC, 999),
         errno);
  printf("pathconf of a missing path: %ld errno %d\n", pathconf(DOC "nothing", _PC_NAME_MAX), errno);
  struct statfs fs;
  int fd = open(DOC "m", O_RDONLY);
  printf("fstatfs: %d bsize %u type %s; bad descriptor errno %d\n", fstatfs(fd, &fs), fs.f_bsize, fs.f_fstypename,
         (fstatfs(99, &fs), errno));
  close(fd);
  struct statfs all[3];
  /* The size is in bytes: sizeof all has room for three records, while 10 bytes cannot hold even
     one. A null buffer asks for the count alone. */
  printf("getfsstat count %d, into three %d, into none %d\n", getfsstat(NULL, 0, MNT_NOWAIT),
         getfsstat(all, sizeof all, MNT_NOWAIT), getfsstat(all, 10, MNT_NOWAIT));
  char *page = valloc(100);
  /* The mask keeps the low 12 bits, which are all 0 on a 4096-byte boundary. */
  printf("valloc page aligned: %d\n", ((unsigned long)page & 4095) == 0);
  char vec[3] = {9, 9, 9};
  /* 4097 bytes reach one byte into a second page, so two entries of vec should be filled; the 9 in
     the third shows that nothing was written beyond them. */
  printf("mincore 2 pages: %d %d %d %d\n", mincore(page, 4097, vec), vec[0], vec[1], vec[2]);
  printf("madvise: %d, bad advice: %d, mlock %d munlock %d minherit %d\n", madvise(page, 4096, MADV_WILLNEED),
         err(madvise(page, 4096, 99)), mlock(page, 100), munlock(page, 100), minherit(page, 4096, VM_INHERIT_SHARE));
  /* MS_ASYNC and MS_SYNC exclude each other, and page + 1 is not page aligned, so both of these
     calls should be refused. */
  printf("msync: %d, async with sync: %d, off a page: %d\n", msync(page, 4096, MS_SYNC),
         err(msync(page, 4096, MS_ASYNC | MS_SYNC)), err(msync(page + 1, 10, MS_SYNC)));
  free(page);
  put_file(DOC "mapped", "abcdef");
  fd = open(DOC "mapped", O_RDWR);
  char *map = mmap(NULL, 6, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  map[0] = 'Z';
  /* Done while the mapping still exists, so the pread through the descriptor shows the effect of
     msync and not of munmap. */
  msync(map, 6, MS_SYNC);
  char back[8] = {0};
  pread(fd, back, 6, 0);
  printf("msync writes a shared mapping back: %s\n", back);
  munmap(map, 6);
  close(fd);
  sync();
}

static void terminals(void) {
  char buf[32];
  errno = 0;
  /* ttyname_r returns its error number directly, unlike ttyname, which returns NULL and sets
     errno. */
  printf("ttyname(1): %s errno %d, ttyname(99): errno %d, ttyname_r(1): %d\n", ttyname(1) ? "name" : "NULL", errno,
         (ttyname(99), errno), ttyname_r(1, buf, sizeof buf));
  /* With NULL the name comes from storage owned by the library; with buf it is copied into the
     caller's array. */
  printf("ctermid: %s %s\n", ctermid(NULL), ctermid(buf));
  printf("posix_openpt: %d errno %d, grantpt(1): errno %d, unlockpt(99): errno %d, ptsname(1): %s errno %d\n",
         posix_openpt(O_RDWR), errno, (grantpt(1), errno), (unlockpt(99), errno), ptsname(1) ? "name" : "NULL",
         errno);
  printf("devname: %s\n", devname(0, S_IFCHR));
}

int main(void) {
  mkdir(DOC "dir", 0755);
  put_file(DOC "dir/b", "in dir");
  put_file(DOC "dir/a", "a");
  mkdir(DOC "dir/C", 0755);
  put_file(DOC "b", "bee");
  names();
  reads();
  metadata();
  folders();
  walks();
  locks_and_attributes();
  limits_and_memory();
  terminals();
  return 0;
}
