/* search.h and the BSD sorts: the hash table, the binary trees and their walk, linear search,
   queues, heapsort, mergesort (stable), radixsort, qsort_r and psort with their thunks, and the
   block forms, each over a small table with the results the manual pages document. */
#include <errno.h>
#include <search.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Sorts small arrays, then works through the hash table, the binary trees, linear search and
   queues, printing the state after the steps. The comparators at the top serve both the function
   forms and the block forms. Arrays are handed on from one sort to the next: d is turned round
   repeatedly and words passes through three radix orders, so moving a case changes the input of
   those after it. The hash table is one hidden table per process, so hdestroy has to come before
   it is created afresh. */
static int cmp_int(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }
static int cmp_str(const void *a, const void *b) { return strcmp(a, b); }
/* Compares the first number alone. The second is the input position, so it shows whether equal
   keys kept their order. */
static int cmp_key(const void *a, const void *b) { return ((const int *)a)[0] - ((const int *)b)[0]; }
/* The thunk comes first in the BSD form of this comparator; here it points to a call counter. */
static int cmp_thunk(void *thunk, const void *a, const void *b) {
  ++*(int *)thunk;
  return *(const int *)b - *(const int *)a; /* descending */
}
/* Answers -1, 0 or 1 at random whatever the elements are, so no consistent order exists. */
static int liar(const void *a, const void *b) { (void)a, (void)b; return rand() % 3 - 1; }

static void ints(const char *name, const int *v, int n) {
  printf("%s:", name);
  for (int i = 0; i < n; i++) printf(" %d", v[i]);
  printf("\n");
}
static void pairs(const char *name, int (*v)[2], int n) {
  printf("%s:", name);
  for (int i = 0; i < n; i++) printf(" %d/%d", v[i][0], v[i][1]);
  printf("\n");
}

/* A node begins with a pointer to its key, hence the double dereference. names is indexed by the
   VISIT value, so its order must follow the enum: an inner node is reported three times, a leaf
   once. */
static void walker(const void *node, VISIT which, int depth) {
  static const char *names[] = {"pre", "post", "end", "leaf"};
  printf(" %s:%d@%d", names[which], **(int *const *)node, depth);
}

static void at_exit_block(void) {}

int main(void) {
  /* Sorts */
  int a[] = {5, 3, 9, 1, 5, 0, -2, 7};
  heapsort(a, 8, sizeof a[0], cmp_int);
  ints("heapsort", a, 8);
  int pairs_in[][2] = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}, {3, 5}};
  /* A stable sort gives 1/1 1/4 2/3 3/0 3/2 3/5. */
  mergesort(pairs_in, 6, sizeof pairs_in[0], cmp_key);
  pairs("mergesort keeps equal keys in order", pairs_in, 6);
  errno = 0;
  printf("mergesort width 1: %d errno %d, heapsort width 0: %d errno %d, one element: %d\n",
         mergesort(a, 8, 1, cmp_int), errno, (errno = 0, heapsort(a, 8, 0, cmp_int)), errno,
         heapsort(a, 1, 4, cmp_int));
  int b[] = {4, 8, 1, 6, 2};
  int calls = 0;
  qsort_r(b, 5, sizeof b[0], &calls, cmp_thunk);
  ints("qsort_r descending", b, 5);
  /* The number of comparisons depends on the algorithm, so the line tells no more than that the
     thunk was reached. */
  printf("qsort_r thunk counted calls: %d\n", calls > 0);
  int c[] = {10, -1, 3, 3, 0};
  psort(c, 5, sizeof c[0], cmp_int);
  ints("psort", c, 5);
  calls = 0;
  psort_r(c, 5, sizeof c[0], &calls, cmp_thunk);
  ints("psort_r descending", c, 5);
  int d[] = {3, 1, 2};
  qsort_b(d, 3, sizeof d[0], ^(const void *x, const void *y) { return *(const int *)y - *(const int *)x; });
  ints("qsort_b descending", d, 3);
  heapsort_b(d, 3, sizeof d[0], ^(const void *x, const void *y) { return cmp_int(x, y); });
  ints("heapsort_b", d, 3);
  int pairs_b[][2] = {{2, 0}, {1, 1}, {2, 2}, {1, 3}};
  mergesort_b(pairs_b, 4, sizeof pairs_b[0], ^(const void *x, const void *y) { return cmp_key(x, y); });
  pairs("mergesort_b", pairs_b, 4);
  int offset = 100;
  /* The block captures offset, so it carries a context of its own. Adding 100 to both sides
     cancels out and the order stays descending. */
  psort_b(d, 3, sizeof d[0], ^(const void *x, const void *y) { return (*(const int *)y + offset) - (*(const int *)x + offset); });
  ints("psort_b descending", d, 3);
  int sorted[] = {1, 3, 5, 7, 9, 11};
  int key = 7, missing = 4;
  int *hit = bsearch_b(&key, sorted, 6, sizeof sorted[0], ^(const void *x, const void *y) { return cmp_int(x, y); });
  int *miss = bsearch_b(&missing, sorted, 6, sizeof sorted[0], ^(const void *x, const void *y) { return cmp_int(x, y); });
  printf("bsearch_b: 7 at index %d, 4 %s\n", (int)(hit - sorted), miss ? "found" : "not found");
  int noise[64];
  for (int i = 0; i < 64; i++) noise[i] = i;
  srand(7);
  /* The result of this sort has no defined order, but it must still be a permutation. Sorting
     again with cmp_int then puts 0, 31 and 63 back at their own indexes; a lost or doubled element
     would shift them. */
  mergesort(noise, 64, sizeof noise[0], liar);
  heapsort(noise, 64, sizeof noise[0], cmp_int);
  printf("an inconsistent comparator keeps every element: %d %d %d\n", noise[0], noise[31], noise[63]);

  const unsigned char *words[] = {(const unsigned char *)"pear", (const unsigned char *)"apple",
                                  (const unsigned char *)"Banana", (const unsigned char *)"app",
                                  (const unsigned char *)"apricot"};
  /* Without a table the bytes sort by value, capitals first: Banana app apple apricot pear. */
  radixsort(words, 5, NULL, 0);
  printf("radixsort:");
  for (int i = 0; i < 5; i++) printf(" %s", words[i]);
  printf("\n");
  unsigned char fold[256];
  /* Lower-case letters weigh as much as their capitals, 'b' 98 becoming 66, so Banana moves
     between apricot and pear. */
  for (int i = 0; i < 256; i++) fold[i] = (unsigned char)(i >= 'a' && i <= 'z' ? i - 32 : i);
  sradixsort(words, 5, fold, 0);
  printf("sradixsort folding case:");
  for (int i = 0; i < 5; i++) printf(" %s", words[i]);
  printf("\n");
  unsigned char last[256];
  /* Giving the end byte the highest weight puts a word after its own extensions, so apple comes
     before app. */
  for (int i = 0; i < 256; i++) last[i] = (unsigned char)(i == 0 ? 255 : i);
  radixsort(words, 5, last, 0);
  printf("radixsort, end byte last:");
  for (int i = 0; i < 5; i++) printf(" %s", words[i]);
  printf("\n");
  errno = 0;
  /* The end byte has to weigh 0 or 255. With no table 'x' weighs 120, so the call fails with -1. */
  printf("radixsort bad end byte: %d errno %d\n", radixsort(words, 5, NULL, 'x'), errno);

  /* Hash table */
  printf("hcreate %d, again %d\n", hcreate(4), hcreate(4));
  static char *keys[] = {"one", "two", "three"};
  for (int i = 0; i < 3; i++) {
    ENTRY e = {keys[i], (void *)(long)(i + 1)};
    hsearch(e, ENTER);
  }
  /* A separate array with the same text, so the lookup succeeds by comparing strings and not
     pointers. */
  char probe[] = "two";
  ENTRY q = {probe, 0};
  ENTRY *found = hsearch(q, FIND);
  printf("hsearch FIND two: %ld key %s\n", found ? (long)found->data : -1L, found ? found->key : "-");
  ENTRY again = {"two", (void *)99};
  /* ENTER on a present key returns the existing entry, so the data stays 2 and 99 is dropped. */
  printf("ENTER two again keeps %ld\n", (long)hsearch(again, ENTER)->data);
  ENTRY none = {"four", 0};
  errno = 0;
  printf("FIND four: %s errno %d\n", hsearch(none, FIND) ? "found" : "NULL", errno);
  for (int i = 0; i < 20; i++) {
    /* Static storage gives each key its own buffer that outlives the loop pass, as the table may
       still refer to it. */
    static char names[20][8];
    snprintf(names[i], 8, "k%d", i);
    ENTRY e = {names[i], 0};
    if (!hsearch(e, ENTER)) {
      printf("table full after %d more, errno %d\n", i, errno);
      break;
    }
  }
  hdestroy();
  printf("after hdestroy FIND: %s, hcreate %d\n", hsearch(q, FIND) ? "found" : "NULL", hcreate(2));
  hdestroy();

  /* Trees */
  void *root = NULL;
  int values[] = {50, 30, 70, 20, 40, 60, 80, 30};
  for (int i = 0; i < 8; i++) {
    /* tsearch returns the node, whose first field is the key pointer. The last value, 30, is
       already present, so its node still points to values[1] and not to values[7]. */
    int *node_key = *(int **)tsearch(&values[i], &root, cmp_int);
    if (i == 7) printf("tsearch of a present key gives its node: %s\n", node_key == &values[1] ? "yes" : "no");
  }
  int k40 = 40, k45 = 45, k50 = 50, k30 = 30;
  printf("tfind 40: %d, tfind 45: %s\n", **(int **)tfind(&k40, &root, cmp_int), tfind(&k45, &root, cmp_int) ? "found" : "NULL");
  printf("twalk:");
  twalk(root, walker);
  printf("\n");
  printf("tdelete 30 gives its parent %d\n", **(int **)tdelete(&k30, &root, cmp_int));
  printf("tdelete 45: %s\n", tdelete(&k45, &root, cmp_int) ? "found" : "NULL");
  /* For a deleted root the returned pointer is unspecified, so it is ignored and the new root is
     read from root itself. */
  tdelete(&k50, &root, cmp_int);
  printf("after deleting 30 and the root 50, new root %d; twalk:", **(int **)root);
  twalk(root, walker);
  printf("\n");

  /* Linear search */
  char table[5][8] = {"red", "green"};
  /* Counts the rows in use, not the five available. lsearch raises it when it appends, and the
     caller must have left room for the new row. */
  size_t n = 2;
  printf("lfind green: %d\n", (int)((char(*)[8])lfind("green", table, &n, 8, cmp_str) - table));
  printf("lfind blue: %s\n", lfind("blue", table, &n, 8, cmp_str) ? "found" : "NULL");
  char(*added)[8] = lsearch("blue", table, &n, 8, cmp_str);
  printf("lsearch blue appends at %d, n %zu, %s\n", (int)(added - table), n, table[2]);
  lsearch("red", table, &n, 8, cmp_str);
  printf("lsearch red keeps n %zu\n", n);

  /* Queues */
  struct que_elem e1, e2, e3;
  /* A null predecessor starts a new list. e2 and e3 are both inserted directly after e1, so the
     order becomes e1, e3, e2. */
  insque(&e1, NULL);
  insque(&e2, &e1);
  insque(&e3, &e1);
  printf("insque: e1->next is e3 %d, e3->next is e2 %d, e2->prev is e3 %d, e2->next NULL %d\n", e1.next == &e3,
         e3.next == &e2, e2.prev == &e3, e2.next == NULL);
  remque(&e3);
  printf("remque e3: e1->next is e2 %d, e2->prev is e1 %d\n", e1.next == &e2, e2.prev == &e1);

  /* The block runs after main has returned, so it must have been copied off main's stack by then.
     Its captured offset is still 100. */
  atexit_b(^{ printf("atexit_b block runs at exit, offset %d\n", offset); });
  (void)at_exit_block;
  return 0;
}
