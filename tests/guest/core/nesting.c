/* Guest recursion through a host function: qsort's comparator sorts again, one nested guest call
   per level. 16,000 levels fit; 40,000 pass the nesting limit and end the run with status 101.
   So many levels take more than the main thread's 1 MiB stack: they run on a thread whose 8 MiB
   stack comes from the heap. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

static int target, deepest;

static int descend(int depth);

static int compare(const void *a, const void *b) {
    const int *x = a, *y = b;
    if (*x < target) descend(*x + 1);
    return *x - *y;
}

static int descend(int depth) {
    int pair[2] = {depth, depth};
    if (depth > deepest) deepest = depth;
    qsort(pair, 2, sizeof pair[0], compare);
    return pair[0];
}

static void *deep(void *unused) {
    (void)unused;
    target = 16000;
    descend(1);
    printf("depth %d: ok\n", deepest);
    fflush(stdout);
    target = 40000;
    deepest = 0;
    descend(1);
    printf("depth %d: not reached\n", deepest);
    return 0;
}

int main(void) {
    pthread_attr_t attr;
    pthread_t thread;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8 << 20);
    pthread_create(&thread, &attr, deep, 0);
    pthread_join(thread, 0);
    return 0;
}
