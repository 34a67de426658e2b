/* The C library's timed loops, run as guest code. The bench program calls each function from the
 * host and times the call; the functions only repeat the library call. The empty asm with a
 * memory clobber keeps the compiler from merging or hoisting the repeated calls. */
#include <ctype.h>
#include <math.h>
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

/* A libm call against the bare round trip of a host call of the same form whose body is one bit
   operation (fabs): the same loop, through a pointer the compiler cannot see through, so each
   iteration is one call of the library's stub. */
static double (*volatile sin_fn)(double) = sin;
static double (*volatile fabs_fn)(double) = fabs;

static unsigned double_loop(double (*f)(double), unsigned reps) {
  double total = 0;
  for (unsigned i = 0; i < reps; i++) total += f((double)i * 0.001);
  return (unsigned)total;
}

unsigned bench_sin(unsigned reps) { return double_loop(sin_fn, reps); }
unsigned bench_fabs(unsigned reps) { return double_loop(fabs_fn, reps); }

/* 64-bit division (a host routine) against 32-bit division (the core's guest code). */
unsigned bench_divdi3(unsigned reps) {
  volatile long long divisor = 7;
  long long total = 0;
  for (unsigned i = 0; i < reps; i++) total += (long long)(i + 1000000) * 4096 / divisor;
  return (unsigned)total;
}

unsigned bench_divsi3(unsigned reps) {
  volatile int divisor = 7;
  int total = 0;
  for (unsigned i = 0; i < reps; i++) total += (int)(i + 1000000) / divisor;
  return (unsigned)total;
}

/* isalpha read from the rune table inline against the library's host function. */
int isalpha_call(int) __asm("_isalpha");
static int (*volatile isalpha_call_fn)(int) = isalpha_call;

unsigned bench_isalpha_inline(unsigned reps) {
  unsigned total = 0;
  for (unsigned i = 0; i < reps; i++) {
    total += (unsigned)isalpha((int)(i & 127));
    BARRIER();
  }
  return total;
}

unsigned bench_isalpha_call(unsigned reps) {
  int (*f)(int) = isalpha_call_fn;
  unsigned total = 0;
  for (unsigned i = 0; i < reps; i++) total += (unsigned)f((int)(i & 127));
  return total;
}

int main(void) { return 0; }
