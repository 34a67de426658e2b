/* The POSIX layer's timed loops, run as guest code: the bench program calls each function from
 * the host and times the call. setup makes a 16 MiB file and a folder of 1,000 files. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define DOC "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/Documents/"
#define CHUNK 65536

static char buffer[CHUNK];

void setup(unsigned unused) {
  (void)unused;
  memset(buffer, 'v', sizeof buffer);
  int fd = open(DOC "big.bin", O_WRONLY | O_CREAT | O_TRUNC);
  for (int i = 0; i < 256; i++) write(fd, buffer, CHUNK);
  close(fd);
  mkdir(DOC "many", 0755);
  char name[128];
  for (int i = 0; i < 1000; i++) {
    snprintf(name, sizeof name, DOC "many/entry%04d", i);
    close(open(name, O_WRONLY | O_CREAT));
  }
}

/* Reads the 16 MiB file in 64 KiB pieces, reps times; the bytes read. */
unsigned bench_read_64k(unsigned reps) {
  unsigned total = 0;
  for (unsigned r = 0; r < reps; r++) {
    int fd = open(DOC "big.bin", O_RDONLY);
    int n;
    while ((n = (int)read(fd, buffer, CHUNK)) > 0) total += (unsigned)n;
    close(fd);
  }
  return total;
}

unsigned bench_stat(unsigned n) {
  struct stat st;
  unsigned ok = 0;
  for (unsigned i = 0; i < n; i++) ok += stat(DOC "big.bin", &st) == 0;
  return ok;
}

/* Lists the folder n times; the entries seen. */
unsigned bench_readdir(unsigned n) {
  unsigned entries = 0;
  for (unsigned i = 0; i < n; i++) {
    DIR *d = opendir(DOC "many");
    while (readdir(d)) entries++;
    closedir(d);
  }
  return entries;
}

int main(void) { return 0; }
