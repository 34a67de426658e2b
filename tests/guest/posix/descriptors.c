/* POSIX descriptors and files from guest code, one line per case. The program makes its own
   sandbox files. */
#include <aio.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

/* Runs one descriptor case after another from main and prints results with errno, so a run can be
   compared as plain text. The files written at the start are reopened by later blocks, and six.txt
   is changed by the mapping block before the aio block reads it. The buffer buf, the open
   descriptors and their offsets also carry over between steps, so moving a block can change the
   lines printed after it. */
#define HOME "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18"
#define DOC HOME "/Documents/"
#define TMP HOME "/tmp/"
#define BUNDLE HOME "/PosixDescriptors.app/"

/* The terminating null is not written, so "abcdef" makes a file of exactly 6 bytes, a size the
   mmap cases build on. */
static void put_file(const char *path, const char *text) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC);
  write(fd, text, strlen(text));
  close(fd);
}

/* Folds both outcomes into one number: the positive errno of a failed open, or the negated
   descriptor when the open works, so an unexpected success stands out as a negative value. */
static int open_errno(const char *path, int flags) {
  errno = 0;
  int fd = open(path, flags);
  return fd >= 0 ? -fd : errno;
}

int main(void) {
  put_file(DOC "a.txt", "hello world");
  put_file(DOC "six.txt", "abcdef");

  /* numbering and reuse */
  int a = open(DOC "a.txt", O_RDONLY), b = open(DOC "six.txt", O_RDONLY);
  /* Closing a while b stays open leaves a gap below b. POSIX hands out the lowest free number, so
     c should equal a instead of following b. */
  close(a);
  int c = open(DOC "a.txt", O_RDONLY);
  printf("numbering: %d %d then %d\n", a, b, c);
  close(b);
  close(c);

  /* descriptors 0-2 */
  char buf[64];
  /* 77 is a marker: it shows whether the read on descriptor 0 touched errno at all. */
  errno = 77;
  int r0 = (int)read(0, buf, 4);
  /* Each errno is copied at once, because the next call may overwrite it before the shared printf
     runs. */
  int e0 = errno;
  errno = 0;
  int r1 = (int)read(1, buf, 4);
  int e1 = errno;
  errno = 0;
  int w0 = (int)write(0, "x", 1);
  int ew0 = errno;
  errno = 0;
  int c1 = close(1);
  int ec1 = errno;
  printf("std: read0 %d errno %d, read1 %d/%d, write0 %d/%d, close1 %d/%d\n", r0, e0, r1, e1, w0, ew0, c1, ec1);
  /* A zero-length write asks whether descriptor 1 still accepts calls without putting bytes among
     the printed lines. */
  printf("write1 after close1: %d\n", (int)write(1, "", 0));

  /* the open errno table */
  printf("open: bundle O_WRONLY %d, bundle missing %d, sandbox folder O_WRONLY %d, O_EXCL %d, missing %d, "
         "bad pointer %d\n",
         open_errno(BUNDLE "Info.plist", O_WRONLY), open_errno(BUNDLE "none.txt", O_WRONLY | O_CREAT),
         open_errno(DOC, O_WRONLY), open_errno(DOC "a.txt", O_CREAT | O_EXCL | O_RDWR),
         open_errno(DOC "missing.txt", O_RDONLY), open_errno((const char *)16, O_RDONLY));
  /* The five dot-dots outnumber HOME's four components, so taken by its text the second path leads
     to the same file as the first. */
  printf("open: outside the home %d, dot-dot out of the sandbox %d\n", open_errno("/etc/passwd", O_RDONLY),
         open_errno(HOME "/../../../../../etc/passwd", O_RDONLY));

  /* a folder opened read-only */
  int d = open(DOC, O_RDONLY);
  struct stat st;
  /* Zeroed so that a failed fstat prints mode 0 and not leftover stack bytes. */
  memset(&st, 0, sizeof st);
  int fs = fstat(d, &st);
  errno = 55;
  int rd = (int)read(d, buf, 4);
  printf("folder: fd %s fstat %d mode 0%o read %d errno %d\n", d >= 3 ? "ok" : "bad", fs, st.st_mode, rd, errno);
  close(d);

  /* lseek */
  int f = open(DOC "a.txt", O_RDONLY);
  /* The declarators run left to right: s2 puts the offset at the end of the 11 bytes, and the read
     that follows shows whether the last seek moved it. */
  long long s1 = lseek(f, -5, 0), s2 = lseek(f, 0, 2), s3 = lseek(f, -1, 3);
  int n = (int)read(f, buf, sizeof buf);
  printf("lseek: %lld %lld %lld then read %d '%c'\n", s1, s2, s3, n, buf[0]);
  errno = 0;
  printf("lseek unknown fd: %lld errno %d\n", lseek(40, 0, 0), errno);
  /* a read into the executable's text fails as the kernel's copy would: nothing read, position kept */
  static const char text_bytes[] = "read-only bytes of the executable";
  /* Starting at 2 lets the final lseek tell a kept position (2) from one advanced by the 4
     requested bytes (6). */
  lseek(f, 2, 0);
  errno = 0;
  int rt = (int)read(f, (void *)text_bytes, 4);
  int et = errno;
  printf("read into the text: %d errno %d, position %lld, bytes '%.4s'\n", rt, et, lseek(f, 0, 1), text_bytes);
  close(f);

  /* fcntl and ioctl */
  int wo = open(DOC "a.txt", O_WRONLY);
  int avail = -1;
  errno = 0;
  int io = ioctl(wo, FIONREAD, &avail);
  printf("fcntl F_GETFL on O_WRONLY: %d; FIONREAD on a file %d errno %d\n", fcntl(wo, F_GETFL), io, errno);
  close(wo);
  int so = socket(AF_INET, SOCK_STREAM, 0);
  /* The 7 tells a FIONREAD that stores 0 from one that stores nothing. */
  avail = 7;
  int io2 = ioctl(so, FIONREAD, &avail);
  int nb = 1;
  ioctl(so, FIONBIO, &nb);
  printf("socket: FIONREAD %d value %d, F_GETFL after FIONBIO %d, read %d errno %d\n", io2, avail, fcntl(so, F_GETFL),
         (int)read(so, buf, 1), errno);
  close(so);

  /* writev */
  struct iovec many[1025];
  errno = 0;
  /* No element of many is filled in: this call should be refused for its count alone, and the
     later call with 0 records has none to look at. */
  int v1 = (int)writev(1, many, 1025);
  int ev1 = errno;
  int v0 = (int)writev(1, many, 0);
  /* Each length fits a signed 32-bit number, but 0x40000000 + 0x40000000 = 0x80000000 is one more
     than it can hold. */
  struct iovec huge[2] = {{(void *)0x1000, 0x40000000}, {(void *)0x1000, 0x40000000}};
  errno = 0;
  int vh = (int)writev(1, huge, 2);
  int evh = errno;
  int wf = open(DOC "v.txt", O_RDWR | O_CREAT | O_TRUNC);
  /* The empty middle record must not end the gathering: 2 + 0 + 3 gives 5 bytes, "abcde". */
  struct iovec parts[3] = {{"ab", 2}, {"", 0}, {"cde", 3}};
  int vw = (int)writev(wf, parts, 3);
  lseek(wf, 0, 0);
  n = (int)read(wf, buf, sizeof buf);
  buf[n] = 0;
  printf("writev: 1025 %d/%d, 0 records %d, above 2 GiB %d/%d, three records %d '%s'\n", v1, ev1, v0, vh, evh, vw,
         buf);

  /* ftruncate and fsync */
  errno = 0;
  /* Both the descriptor and the length are bad, so the errno shows which check comes first. */
  int t1 = ftruncate(99, -1);
  int et1 = errno;
  /* Grows the 5-byte file to 8. The offset is not moved by this, so the printed position should
     still be the 5 left by the read. */
  int t2 = ftruncate(wf, 8);
  fstat(wf, &st);
  printf("ftruncate: -1 %d/%d, grow %d size %lld position %lld, fsync %d\n", t1, et1, t2, st.st_size,
         lseek(wf, 0, 1), fsync(wf));
  close(wf);

  /* mkstemps */
  char templ[] = TMP "fooaXXXXXX.txt";
  /* The suffix length 4 covers ".txt", so the X run in front of it is replaced in place; templ
     therefore has to be a writable array. */
  int m = mkstemps(templ, 4);
  /* Past the folder come 4 letters and 6 replaced characters, which is why the suffix is looked
     for at name + 10. */
  const char *name = templ + strlen(TMP);
  printf("mkstemps: fd %s, name keeps 'fooa' %d and '.txt' %d, six X replaced %d, exists %d\n", m >= 3 ? "ok" : "bad",
         strncmp(name, "fooa", 4) == 0, strcmp(name + 10, ".txt") == 0, strncmp(name + 4, "XXXXXX", 6) != 0,
         stat(templ, &st) == 0);
  close(m);
  char five[] = TMP "fooXXXXX.txt";
  errno = 0;
  int m5 = mkstemps(five, 4);
  int e5 = errno;
  char in_bundle[] = BUNDLE "tXXXXXX";
  errno = 0;
  int mb = mkstemps(in_bundle, 0);
  printf("mkstemps: five X %d/%d, bundle %d/%d template %s\n", m5, e5, mb, errno,
         strcmp(in_bundle, BUNDLE "tXXXXXX") == 0 ? "unchanged" : "changed");

  /* mmap and munmap */
  int six = open(DOC "six.txt", O_RDWR);
  errno = 0;
  void *z = mmap(0, 0, PROT_READ, MAP_PRIVATE, six, 0);
  printf("mmap length 0: %s errno %d\n", z == MAP_FAILED ? "MAP_FAILED" : "mapped", errno);
  /* From offset 4 only 'e' and 'f' are file bytes; the other eight lie past the end and are
     printed as numbers, where zero fill shows as 0. Mapping leaves the descriptor's offset alone,
     so the next read should still get all 6 bytes. */
  unsigned char *p = mmap(0, 10, PROT_READ, MAP_PRIVATE, six, 4);
  printf("mmap 10 at 4 of 6: aligned %d bytes %c%c %d %d, position %lld\n", ((unsigned long)p & 4095) == 0, p[0], p[1],
         p[2], p[9], lseek(six, 0, 1));
  n = (int)read(six, buf, sizeof buf);
  printf("read after mmap: %d '%.6s'\n", n, buf);
  munmap(p, 10);
  unsigned char *q = mmap(0, 10, PROT_READ | PROT_WRITE, MAP_SHARED, six, 0);
  /* Index 0 lies inside the 6-byte file and index 8 past its end: the X should reach the file,
     while the Y must not lengthen it. */
  q[0] = 'X';
  q[8] = 'Y';
  int u1 = munmap(q, 10);
  errno = 0;
  int u2 = munmap(q, 10);
  fstat(six, &st);
  lseek(six, 0, 0);
  n = (int)read(six, buf, sizeof buf);
  printf("shared munmap: %d, again %d/%d, file %d bytes '%.6s'\n", u1, u2, errno, (int)st.st_size, buf);
  errno = 0;
  /* The length is one 4096-byte page short of 4 GiB, more than a 32-bit address space can have
     free. */
  void *big = mmap(0, 0xFFFFF000u, PROT_READ, MAP_ANON | MAP_PRIVATE, -1, 0);
  int ebig = errno;
  unsigned char *anon = mmap(0, 100, PROT_READ | PROT_WRITE, MAP_ANON | MAP_PRIVATE, -1, 0);
  /* The bytes are unsigned, so their sum is 0 only if the first and the last are both 0. */
  printf("mmap: 4 GiB %s/%d, anonymous zero %d, bad fd %s\n", big == MAP_FAILED ? "MAP_FAILED" : "mapped", ebig,
         anon[0] + anon[99], mmap(0, 10, PROT_READ, 0, 77, 0) == MAP_FAILED ? "MAP_FAILED" : "mapped");

  /* a read far larger than the file moves only what the file holds */
  char *small = malloc(65536);
  lseek(six, 0, 0);
  printf("read 1 GiB of a small file: %d\n", (int)read(six, small, 0x40000000));

  /* the aio sequence */
  struct aiocb cb;
  memset(&cb, 0, sizeof cb);
  printf("aio_error never submitted: %d\n", aio_error(&cb));
  cb.aio_fildes = six;
  /* The file now reads "Xbcdef", so 3 bytes at offset 2 are "cde". The request carries its own
     offset, so the descriptor should stay at the 6 left by the previous read. */
  cb.aio_offset = 2;
  cb.aio_buf = buf;
  cb.aio_nbytes = 3;
  int ar = aio_read(&cb);
  int ae = aio_error(&cb);
  int rv = (int)aio_return(&cb);
  errno = 0;
  /* The first aio_return collects the result and retires the request, so a repeat has nothing left
     to collect. */
  int rv2 = (int)aio_return(&cb);
  printf("aio: read %d error %d return %d '%.3s' again %d/%d, position %lld\n", ar, ae, rv, buf, rv2, errno,
         lseek(six, 0, 1));
  cb.aio_fildes = 50;
  aio_read(&cb);
  printf("aio unknown fd: error %d return %d\n", aio_error(&cb), (int)aio_return(&cb));
  close(six);
  return 0;
}
