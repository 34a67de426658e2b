/* The compiler's support routines, called by name with a table of edge values: 0, 1, -1, the
   extremes and shifts of 0, 31, 32 and 63. */
#include <limits.h>
#include <stdio.h>
#include <string.h>

/* Feeds tables of operands to 64-bit arithmetic, bit counting, memory, atomic and unwinding
   helpers, and prints what comes back. Declaring the helpers by name makes main call them directly
   instead of leaving it to the compiler to choose them for an operator. The first part loops over
   the tables, and the later part uses small buffers and a counter whose state carries from one
   step to the next. */
long long __muldi3(long long, long long);
long long __ashldi3(long long, int);
long long __ashrdi3(long long, int);
unsigned long long __lshrdi3(unsigned long long, int);
long long __negdi2(long long);
unsigned long long __udivmoddi4(unsigned long long, unsigned long long, unsigned long long *);
int __clzsi2(unsigned);
int __ctzsi2(unsigned);
int __popcountsi2(unsigned);
void __bzero(void *, size_t);
size_t __strlcpy_chk(char *, const char *, size_t, size_t);
/* The label fixes the linker symbol, including the underscore Mach-O puts before C names. The call
   therefore reaches the library routine, where the built-in of that name could be expanded inline. */
int sync_add(volatile int *, int) __asm__("___sync_fetch_and_add_4");
int sync_cas(volatile int *, int, int) __asm__("___sync_val_compare_and_swap_4");
void sync_barrier(void) __asm__("___sync_synchronize");

/* _Unwind_DeleteException finds the cleanup pointer through this layout, so the order and sizes of
   the fields must stay as they are. */
struct unwind_exception {
  unsigned long long exception_class;
  void (*cleanup)(int, struct unwind_exception *);
  unsigned private_1, private_2;
};
void _Unwind_DeleteException(struct unwind_exception *);
static void cleanup(int reason, struct unwind_exception *e) {
  printf("_Unwind_DeleteException runs the cleanup: reason %d, class %llx\n", reason, e->exception_class);
}

int main(void) {
  /* Results keep the low 64 bits: negating LLONG_MIN gives LLONG_MIN again, and LLONG_MAX times
     itself gives 1. */
  static const long long values[] = {0, 1, -1, LLONG_MIN, LLONG_MAX, 0x123456789abcdefLL};
  /* 31 and 32 sit on either side of the boundary between 32-bit halves, and 63 is the largest
     valid count. For -1 shifted right by 63, the arithmetic form gives all ones and the logical
     form 1. */
  static const int shifts[] = {0, 1, 31, 32, 63};
  for (unsigned i = 0; i < sizeof values / sizeof values[0]; i++) {
    long long v = values[i];
    printf("%lld: neg %lld, *3 %lld, *-1 %lld, *v %lld\n", v, __negdi2(v), __muldi3(v, 3), __muldi3(v, -1),
           __muldi3(v, v));
    for (unsigned k = 0; k < sizeof shifts / sizeof shifts[0]; k++)
      printf("  <<%d %llx  >>%d %llx  >>>%d %llx\n", shifts[k], (unsigned long long)__ashldi3(v, shifts[k]),
             shifts[k], (unsigned long long)__ashrdi3(v, shifts[k]), shifts[k], __lshrdi3(v, shifts[k]));
  }
  static const unsigned long long div[][2] = {
      {7, 2}, {0, 5}, {5, 0}, {~0ULL, 1}, {~0ULL, ~0ULL}, {~0ULL, 0x100000000ULL}, {1ULL << 63, 3}};
  for (unsigned i = 0; i < sizeof div / sizeof div[0]; i++) {
    /* 99 is a marker: it would show in the output if the routine failed to store a remainder. For
       2^63 / 3 the remainder is 2. */
    unsigned long long rem = 99;
    unsigned long long q = __udivmoddi4(div[i][0], div[i][1], &rem);
    printf("udivmod %llu / %llu = %llu rem %llu\n", div[i][0], div[i][1], q, rem);
  }
  /* The null pointer means the remainder is not wanted; the quotient is still 14. */
  printf("udivmod without a remainder pointer: %llu\n", __udivmoddi4(100, 7, 0));
  /* The last word, 0x00F0F000, has 8 leading zeros, 12 trailing zeros and 8 set bits. */
  static const unsigned words[] = {0, 1, 0x80000000u, 0xFFFFFFFFu, 0x00F0F000u};
  for (unsigned i = 0; i < sizeof words / sizeof words[0]; i++)
    printf("%#x: clz %d ctz %d popcount %d\n", words[i], __clzsi2(words[i]), __ctzsi2(words[i]),
           __popcountsi2(words[i]));
  char buf[8];
  memset(buf, 'x', sizeof buf);
  /* Bytes 1 to 6 are cleared, and the 'x' left at 0 and 7 shows that neither end was overrun. */
  __bzero(buf + 1, 6);
  printf("bzero: %c %d %d %c\n", buf[0], buf[1], buf[6], buf[7]);
  /* The result is the source length, 9, while the 8 bytes keep "truncat" and the NUL. The last
     argument is the size of the destination object, which the checked form compares with the
     limit. */
  printf("strlcpy_chk: %zu \"%s\"\n", __strlcpy_chk(buf, "truncated", sizeof buf, sizeof buf), buf);
  volatile int counter = 40;
  int old = sync_add(&counter, 2);
  printf("fetch_and_add: old %d new %d\n", old, counter);
  /* The counter holds 42, not the expected 41, so nothing is stored and 42 comes back. The next
     swap expects 42, returns it and leaves 7. */
  old = sync_cas(&counter, 41, 7);
  printf("cas mismatch: old %d kept %d\n", old, counter);
  old = sync_cas(&counter, 42, 7);
  sync_barrier();
  printf("cas match: old %d new %d\n", old, counter);
  /* The first object carries a callback and the second a null one, which covers both paths through
     the delete routine. */
  struct unwind_exception e = {0x4142434400000000ULL, cleanup, 0, 0}, bare = {0, 0, 0, 0};
  _Unwind_DeleteException(&e);
  _Unwind_DeleteException(&bare);
  return 0;
}
