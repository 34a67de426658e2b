/* Directory streams, paths, metadata and process identity from guest code, one line per case.
   The program makes its own sandbox folders. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <mach-o/dyld.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

/* These are string literals, so DOC "dir/b" joins into one path at compile time. DOC and BUNDLE
   end in a slash and take a bare name after them; HOME has none, which is why the other two add
   it. */
#define HOME "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18"
#define DOC HOME "/Documents/"
#define BUNDLE HOME "/PosixPaths.app/"

/* Leaves the file holding exactly the characters of text: O_TRUNC drops what an earlier run wrote,
   and strlen leaves out the terminator, so "bb" makes a file of 2 bytes. */
static void put_file(const char *path, const char *text) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC);
  write(fd, text, strlen(text));
  close(fd);
}

/* Prints names in the order readdir returns them, without sorting, each with its numeric d_type (4
   folder, 8 file, 10 link). If opendir fails, the line ends with errno instead. */
static void list(const char *label, const char *path) {
  DIR *d = opendir(path);
  printf("%s:", label);
  if (!d) {
    printf(" NULL errno %d\n", errno);
    return;
  }
  struct dirent *e;
  while ((e = readdir(d)) != NULL) printf(" %s/%d", e->d_name, e->d_type);
  printf("\n");
  closedir(d);
}

/* Turns the 0 or -1 convention into 0 or the errno value, so a case prints one number. A call that
   returns a count on success has to be mapped to 0 or -1 before it comes here. */
static int fails(int result) { return result == 0 ? 0 : errno; }

int main(void) {
  mkdir(DOC "dir", 0755);
  /* The creation order b, a, C differs from byte order (C, a, b) and from order without case (a,
     b, C), so the listings below show which one the stream follows. */
  put_file(DOC "dir/b", "bb");
  put_file(DOC "dir/a", "a");
  mkdir(DOC "dir/C", 0755);

  /* directory streams */
  DIR *d = opendir(DOC "dir");
  struct dirent *e = readdir(d);
  printf("first: %s ino %llu seekoff %llu type %d reclen %d namlen %d\n", e->d_name, e->d_ino, e->d_seekoff, e->d_type,
         e->d_reclen, e->d_namlen);
  e = readdir(d);
  printf("second: %s ino %llu seekoff %llu type %d\n", e->d_name, e->d_ino, e->d_seekoff, e->d_type);
  closedir(d);
  list("order", DOC "dir");
  /* A relative target is resolved from the folder that holds the link, so dir/link leads to dir/a.
     Later stat, symlink and readlink cases reuse this link. */
  printf("symlink into dir: %d\n", symlink("a", DOC "dir/link"));
  list("with link", DOC "dir");
  list("/var", "/var");
  list("a file", DOC "dir/a");
  list("missing", DOC "nothing");
  list("bad pointer", (const char *)8);

  d = opendir(DOC "dir");
  int count = 0;
  while (readdir(d)) count++;
  /* readdir returns NULL both at the end and on an error, and only errno separates them. The
     marker 42 shows whether reaching the end leaves errno alone. */
  errno = 42;
  e = readdir(d);
  printf("end: %s errno %d after %d entries\n", e ? "entry" : "NULL", errno, count);
  /* Added while the stream is open: the count after rewinddir shows whether the folder is read
     again, giving one entry more, or the old entries are replayed. */
  put_file(DOC "dir/late", "x");
  rewinddir(d);
  count = 0;
  while (readdir(d)) count++;
  /* result starts out non-NULL, so a NULL printed at the end must have been stored by readdir_r. */
  struct dirent entry, *result = &entry;
  int rr = readdir_r(d, &entry, &result);
  printf("rewind: %d entries (snapshot), readdir_r at end %d result %s\n", count, rr, result ? "entry" : "NULL");
  closedir(d);
  errno = 0;
  e = readdir(d);
  int ebad = errno;
  errno = 0;
  int cl = closedir(d);
  int ecl = errno;
  errno = 0;
  int rr2 = readdir_r(d, &entry, &result);
  printf("closed: readdir %s/%d closedir %d/%d readdir_r %d errno %d\n", e ? "entry" : "NULL", ebad, cl, ecl, rr2,
         errno);

  /* stat */
  struct stat st;
  /* Filling with 0xff makes a field that stat leaves unwritten stand out, where a zero could pass
     for a real value. */
  memset(&st, 0xff, sizeof st);
  int s1 = stat("/var/mobile", &st);
  printf("stat /var/mobile: %d mode 0%o nlink %d uid %u size-of-struct %d\n", s1, st.st_mode, st.st_nlink, st.st_uid,
         (int)sizeof st);
  stat(DOC "dir/b", &st);
  printf("stat file: mode 0%o size %lld blocks %lld blksize %d ino %llu dev %d\n", st.st_mode, st.st_size,
         st.st_blocks, (int)st.st_blksize, st.st_ino, st.st_dev);
  /* stat follows the link to dir/a, which holds one byte. lstat describes the link itself, whose
     size is the length of its target "a", also 1. */
  stat(DOC "dir/link", &st);
  printf("stat through link: size %lld; lstat too %d size %lld\n", st.st_size, lstat(DOC "dir/link", &st),
         st.st_size);
  errno = 0;
  printf("stat missing: %d errno %d; bad pointer %d\n", stat(DOC "zzz", &st), errno, fails(stat((char *)4, &st)));

  /* access, mkdir, rmdir */
  printf("access: bundle W_OK %d, bundle R_OK %d, / W_OK %d, missing %d\n", fails(access(BUNDLE "Info.plist", W_OK)),
         fails(access(BUNDLE "Info.plist", R_OK)), fails(access("/", W_OK)), fails(access(DOC "zzz", F_OK)));
  printf("mkdir: existing %d, missing parent %d, bundle %d\n", fails(mkdir(DOC "dir", 0755)),
         fails(mkdir(DOC "no/such", 0755)), fails(mkdir(BUNDLE "x", 0755)));
  mkdir(DOC "empty", 0755);
  printf("rmdir: not empty %d, a file %d, empty %d then stat %d, missing %d\n", fails(rmdir(DOC "dir")),
         fails(rmdir(DOC "dir/a")), fails(rmdir(DOC "empty")), fails(stat(DOC "empty", &st)),
         fails(rmdir(DOC "empty")));

  /* chdir and getcwd */
  char cwd[256];
  printf("getcwd at start: %s\n", getcwd(cwd, sizeof cwd));
  errno = 0;
  /* The shortest path, "/", needs two bytes with its terminator. Size 1 can therefore never
     succeed, and size 2 is enough only when the current folder is the root. */
  char *g1 = getcwd(cwd, 1);
  printf("getcwd size 1: %s errno %d; size 2: %s\n", g1 ? "buffer" : "NULL", errno, getcwd(cwd, 2) ? cwd : "NULL");
  /* getwd takes no size, so the buffer has to hold the longest possible path, 1024 bytes on this
     platform. */
  char wd[1024];
  printf("getwd: %s, same buffer %d\n", getwd(wd), getwd(wd) == wd);
  printf("chdir to a file: %d\n", fails(chdir(DOC "dir/a")));
  /* Each relative step starts where the last one ended, finishing in Documents/dir. The relative
     names "b" and "../dir/a" below depend on that. */
  chdir(HOME);
  chdir("Documents");
  chdir("./dir/../dir");
  /* With a NULL buffer getcwd allocates the string, and the caller must free it. */
  char *fresh = getcwd(NULL, 0);
  printf("chdir relative: cwd %s, getcwd(NULL, 0) length %d, relative stat %d\n", getcwd(cwd, sizeof cwd),
         (int)strlen(fresh), fails(stat("b", &st)));
  free(fresh);
  int rel = open("../dir/a", O_RDONLY);
  printf("relative open: %s\n", rel >= 3 ? "ok" : "failed");
  close(rel);
  chdir("/");

  /* links */
  char link_buf[16];
  /* readlink adds no terminator, so the '#' filling shows where it stopped. For the target "a" it
     returns 1, and the byte after is still '#'. */
  memset(link_buf, '#', sizeof link_buf);
  printf("symlink onto a link: %d\n", fails(symlink("b", DOC "dir/link")));
  int rl = (int)readlink(DOC "dir/link", link_buf, sizeof link_buf);
  printf("readlink: %d '%.2s' byte after %c\n", rl, link_buf, link_buf[1]);
  symlink("a-long-destination", DOC "long");
  /* The target has 18 characters but only 6 may be written: the result is 6, the text "a-long",
     and index 6 keeps its '#'. */
  rl = (int)readlink(DOC "long", link_buf, 6);
  printf("readlink cut: %d '%.6s' then '%c'\n", rl, link_buf, link_buf[6]);
  /* readlink returns a length on success, so it is reduced to 0 or -1 before fails() sees it. */
  printf("readlink: file %d, missing %d, folder %d\n", fails(readlink(DOC "dir/a", link_buf, 4) < 0 ? -1 : 0),
         fails(readlink(DOC "none", link_buf, 4) < 0 ? -1 : 0), fails(readlink("/var", link_buf, 4) < 0 ? -1 : 0));
  printf("symlink: tab in the name %d, into the bundle %d, over a file %d\n", fails(symlink("a", DOC "t\tab")),
         fails(symlink("a", BUNDLE "l")), fails(symlink("x", DOC "dir/a")));
  /* The path is spelled inside the home but resolves outside it, which shows whether access is
     decided on the spelling or on the resolved target. */
  symlink("/etc", DOC "escape");
  printf("link out of the home: open %d stat %d\n", fails(open(DOC "escape/passwd", O_RDONLY) < 0 ? -1 : 0),
         fails(stat(DOC "escape/passwd", &st)));

  /* extended attributes */
  char value[8];
  errno = 0;
  printf("getxattr never set: %d errno %d\n", (int)getxattr(DOC "dir/a", "k", value, 8, 0, 0), errno);
  printf("setxattr: missing file %d, file %d\n", fails(setxattr(DOC "zzz", "k", "v", 1, 0, 0)),
         setxattr(DOC "dir/a", "k", "value", 5, 0, 0));
  errno = 0;
  /* A NULL buffer of size 0 only asks for the length, 5 for "value". Four bytes are too few, and
     that errno is saved before the next call can change it. The value has no terminator, hence
     %.5s. */
  int gx_null = (int)getxattr(DOC "dir/a", "k", NULL, 0, 0, 0);
  int gx_small = (int)getxattr(DOC "dir/a", "k", value, 4, 0, 0);
  int e_small = errno;
  int gx = (int)getxattr(DOC "dir/a", "k", value, 8, 0, 0);
  printf("getxattr: NULL buffer %d, 4 bytes %d/%d, 8 bytes %d '%.5s', missing file %d\n", gx_null, gx_small, e_small, gx,
         value, (int)getxattr(DOC "zzz", "k", NULL, 0, 0, 0));

  /* utimes */
  time_t before = time(NULL);
  /* The first element is the access time and the second the modification time, so atime becomes 0
     and mtime 1000000000. */
  struct timeval tv[2] = {{0, 0}, {1000000000, 0}};
  int ut = utimes(DOC "dir/a", tv);
  stat(DOC "dir/a", &st);
  printf("utimes: %d mtime %ld atime %ld ctime %ld\n", ut, (long)st.st_mtime, (long)st.st_atime, (long)st.st_ctime);
  utimes(DOC "dir/a", NULL);
  stat(DOC "dir/a", &st);
  printf("utimes NULL: now %d, all four equal %d; bundle %d, missing %d\n", st.st_mtime >= before,
         st.st_mtime == st.st_atime && st.st_ctime == st.st_birthtimespec.tv_sec,
         fails(utimes(BUNDLE "Info.plist", NULL)), fails(utimes(DOC "zzz", NULL)));

  /* basename, executable path, system */
  char *b1 = basename(DOC "dir/");
  printf("basename: '%s'", b1);
  printf(" '%s'", basename("/"));
  printf(" '%s'", basename(""));
  printf(" '%s'", basename(NULL));
  printf(" same buffer %d\n", basename("x") == b1);
  /* size goes in as the room available and comes back as the room needed. Zero makes the first
     call fail and fill it in, and the second call passes that value on. */
  uint32_t size = 0;
  int ep = _NSGetExecutablePath(NULL, &size);
  char exe[256];
  int ep2 = _NSGetExecutablePath(exe, &size);
  printf("executable path: size 0 gives %d needed %u, then %d %s\n", ep, size, ep2, exe);
  errno = 0;
  /* system(NULL) runs nothing; it asks whether a shell is available, and nonzero means yes. */
  printf("system: NULL %d, command %d errno %d\n", system(NULL), system("ls"), errno);

  /* statfs and statvfs */
  struct statfs sf;
  int sfr = statfs(DOC, &sf);
  printf("statfs: %d bsize %u blocks %llu type %s on %s from %s flags 0x%x; / %d\n", sfr, sf.f_bsize, sf.f_blocks,
         sf.f_fstypename, sf.f_mntonname, sf.f_mntfromname, sf.f_flags, fails(statfs("/", &sf)));
  struct statvfs sv;
  int svr = statvfs("/", &sv);
  printf("statvfs: / %d bsize %lu files %u namemax %lu; missing %d\n", svr, sv.f_bsize, sv.f_files, sv.f_namemax,
         fails(statvfs(DOC "zzz", &sv)));

  /* identity */
  printf("ids: pid %d ppid %d uid %u euid %u gid %u egid %u page %d\n", getpid(), getppid(), getuid(), geteuid(),
         getgid(), getegid(), getpagesize());
  return 0;
}
