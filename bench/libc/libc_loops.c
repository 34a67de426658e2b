/* The C library's timed loops, run as guest code. The bench program calls each function from the
 * host and times the call; the functions only repeat the library call. The empty asm with a
 * memory clobber keeps the compiler from merging or hoisting the repeated calls. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BARRIER() __asm__ volatile("" ::: "memory")

#define LIVE 1024
#define SIZES 4096

static void *live[LIVE];
static unsigned sizes[SIZES];

/* A working set of LIVE blocks of mixed sizes (1 byte to a little over 2 KiB, mostly small). */
void bench_heap_setup(void) {
  unsigned x = 12345;
  for (unsigned i = 0; i < SIZES; i++) {
    x = x * 1103515245u + 12345u;
    unsigned r = x >> 8;
    sizes[i] = (1u << (r % 12)) | ((r >> 4) % 64);
  }
  for (unsigned i = 0; i < LIVE; i++) live[i] = malloc(sizes[i]);
}

/* One pair: free a block of the working set, allocate its successor with the next size. */
void bench_malloc_free(unsigned pairs) {
  for (unsigned i = 0; i < pairs; i++) {
    unsigned slot = (i * 7u) % LIVE;
    free(live[slot]);
    live[slot] = malloc(sizes[i % SIZES]);
  }
}

void bench_memcpy(char *dst, const char *src, unsigned size, unsigned reps) {
  for (unsigned i = 0; i < reps; i++) {
    memcpy(dst, src, size);
    BARRIER();
  }
}

/* Overlapping: the bytes move 64 further each time, so the copy must run from the end. */
void bench_memmove(char *buffer, unsigned size, unsigned reps) {
  for (unsigned i = 0; i < reps; i++) {
    memmove(buffer + 64, buffer, size);
    BARRIER();
  }
}

unsigned bench_strlen(const char *s, unsigned reps) {
  unsigned total = 0;
  for (unsigned i = 0; i < reps; i++) {
    total += strlen(s);
    BARRIER();
  }
  return total;
}

unsigned bench_snprintf(unsigned reps) {
  char buffer[64];
  unsigned total = 0;
  for (unsigned i = 0; i < reps; i++) {
    total += (unsigned)snprintf(buffer, sizeof buffer, "%d %s %f", (int)i - 500, "frames", (double)i * 0.25);
    BARRIER();
  }
  return total;
}

int main(void) { return 0; }
