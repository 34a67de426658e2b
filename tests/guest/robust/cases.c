/* Hostile guest programs: each case runs in a process of its own (run_cases.py names it in the
 * sandbox file Documents/case) and must end in a crash report, an error number or its own result,
 * never in a host crash, a hang or a runaway. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "../core/out.h"

#include "case_name.h"

static volatile int sink;

/* Recursion with a frame the compiler cannot drop. */
static int recurse(int n) {
    volatile char frame[256];
    frame[0] = (char)n;
    return n == -1 ? 0 : recurse(n + 1) + frame[0];
}

static void *overflow_thread(void *arg) {
    (void)arg;
    sink = recurse(0);
    return 0;
}

static void *return_arg(void *arg) { return arg; }

static int always_less(const void *a, const void *b) {
    (void)a, (void)b;
    return -1;
}
static int always_more(const void *a, const void *b) {
    (void)a, (void)b;
    return 1;
}
/* An inconsistent comparator may see element addresses and the sort's one pivot block, nothing
 * else: every other address it is given counts as a stray. */
static const char *sort_lo, *sort_hi, *pivot_seen;
static int strays;
static void see(const char *p) {
    if (p >= sort_lo && p < sort_hi) return;
    if (!pivot_seen) pivot_seen = p;
    else if (p != pivot_seen) strays++;
}
static int scrambled(const void *a, const void *b) {
    see(a), see(b);
    return (int)((((unsigned long)a ^ (unsigned long)b) * 2654435761u) >> 29) % 3 - 1;
}

static void case_qsort_wrap(void) {
    int small[4] = {4, 3, 2, 1};
    /* count * width reaches past the end of guest memory */
    qsort(small, 0x10000000u, 16, always_less);
    out_text(1, "sorted\n");
}

/* A comparator that always answers one way makes each partition round shed one element, so the
 * sorts below take a number of calls that grows with the square of the count: a thousand elements
 * show that they end within the array as well as more would, in about half a second. */
static void case_qsort_inconsistent(void) {
    enum { count = 1000 };
    static int a[count];
    for (int i = 0; i < count; i++) a[i] = i;
    sort_lo = (char *)a, sort_hi = (char *)(a + count);
    qsort(a, count, sizeof a[0], scrambled);
    pivot_seen = 0;
    qsort(a, count, sizeof a[0], always_less);
    qsort(a, count, sizeof a[0], always_more);
    out_line("strays", strays);
}

static void case_open_many(void) {
    char path[256];
    snprintf(path, sizeof path, "%s/Documents/f", getenv("HOME"));
    int fd = open(path, O_WRONLY | O_CREAT, 0644);
    close(fd);
    int opened = 0, err = 0;
    FILE *f = fopen(path, "r"); /* a FILE stream counts too */
    DIR *d = opendir("/");     /* so does a directory stream */
    for (int i = 0; i < 100000; i++) {
        if (open(path, O_RDONLY) < 0) {
            err = errno;
            break;
        }
        opened++;
    }
    out_line("opened", opened + (f != 0) + (d != 0));
    out_line("errno", err);
    out_line("fopen errno", fopen(path, "r") ? 0 : errno);
    out_line("opendir errno", opendir("/") ? 0 : errno);
    close(3);
    out_line("reopened", open(path, O_RDONLY) == 3);
}

static void case_long_path(void) {
    char path[2200];
    int n = snprintf(path, sizeof path, "%s/Documents/", getenv("HOME"));
    memset(path + n, 'a', sizeof path - n - 1);
    path[sizeof path - 1] = 0;
    out_line("open", open(path, O_RDONLY));
    out_line("errno", errno);
    /* one component longer than the host allows, the whole path shorter than the limit */
    path[n + 300] = 0;
    out_line("create", open(path, O_WRONLY | O_CREAT, 0644));
    out_line("errno", errno);
}

static void case_threads(void) {
    /* far more create/join cycles than there is room for records that are never given back; the
     * records of joined threads come back, so few distinct pthread_t values are ever seen */
    static pthread_t seen[5000];
    int distinct = 0;
    for (int i = 0; i < 5000; i++) {
        pthread_t t;
        void *r = 0;
        if (pthread_create(&t, 0, return_arg, (void *)(long)i) != 0 || pthread_join(t, &r) != 0 || r != (void *)(long)i) {
            out_line("failed at", i);
            return;
        }
        int k = 0;
        while (k < distinct && seen[k] != t) k++;
        if (k == distinct) seen[distinct++] = t;
    }
    out_line("few distinct", distinct <= 100);
    out_line("join self", pthread_join(pthread_self(), 0));
    out_text(1, "threads done\n");
}

static void case_mmap_fixed(void) {
    void *p = mmap((void *)0x20000000, 4096, PROT_READ | PROT_WRITE, MAP_ANON | MAP_PRIVATE | MAP_FIXED, -1, 0);
    out_line("failed", p == MAP_FAILED);
    out_line("errno", errno);
    p = mmap(0, 4096, PROT_READ | PROT_WRITE, MAP_ANON | MAP_PRIVATE, -1, 0);
    out_line("plain", p != MAP_FAILED);
}

static void case_main_overflow(void) { sink = recurse(0); }

static void case_thread_overflow(void) {
    pthread_t t;
    pthread_create(&t, 0, overflow_thread, 0);
    pthread_join(t, 0);
}

/* A host write into the guard page below the main stack. */
static void case_host_guard_write(void) {
    char path[256];
    snprintf(path, sizeof path, "%s/Documents/case", getenv("HOME"));
    int fd = open(path, O_RDONLY);
    out_line("read", read(fd, (void *)0x3FF00800, 16));
}

int main(void) {
    char name[64] = {0};
    if (!read_case_name(name, sizeof name)) return 3;
    static const struct {
        const char *name;
        void (*run)(void);
    } cases[] = {
        {"qsort_wrap", case_qsort_wrap},         {"qsort_inconsistent", case_qsort_inconsistent},
        {"open_many", case_open_many},           {"long_path", case_long_path},
        {"threads", case_threads},               {"mmap_fixed", case_mmap_fixed},
        {"main_overflow", case_main_overflow},   {"thread_overflow", case_thread_overflow},
        {"host_guard_write", case_host_guard_write},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; i++)
        if (strcmp(cases[i].name, name) == 0) {
            cases[i].run();
            return 0;
        }
    return 4;
}
