// Loops the C++ benchmarks time from the host; each takes its iteration count.
#include <new>
#include <stdlib.h>
#include <string>

volatile unsigned g_sink;

__attribute__((noinline)) static void thrower(unsigned i) {
    if (i != 0xFFFFFFFFu) throw int(i);
}
__attribute__((noinline)) static void empty(unsigned i) { g_sink += i == 0xFFFFFFFFu; }
// Called through pointers the compiler cannot see through, so the call sites keep their shape.
void (*volatile g_thrower)(unsigned) = thrower;
void (*volatile g_empty)(unsigned) = empty;

extern "C" unsigned bench_throw(unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        try {
            g_thrower(i);
        } catch (int v) {
            g_sink += v;
        }
    }
    return g_sink;
}

extern "C" unsigned bench_call(unsigned n) {
    for (unsigned i = 0; i < n; i++) g_empty(i);
    return g_sink;
}

extern "C" unsigned bench_new(unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        int *p = new int;
        g_sink += *(volatile int *)&p == 0;
        delete p;
    }
    return g_sink;
}

extern "C" unsigned bench_malloc(unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        int *p = (int *)malloc(sizeof(int));
        g_sink += *(volatile int *)&p == 0;
        free(p);
    }
    return g_sink;
}

extern "C" unsigned bench_append(unsigned n) {
    std::string s;
    for (unsigned i = 0; i < n; i++) s += 'x';
    return (unsigned)s.size();
}

struct L0 {
    virtual ~L0() {}
};
struct L1 : L0 {};
struct L2 : L1 {};
struct L3 : L2 {};
L0 *volatile g_object;

extern "C" unsigned bench_cast(unsigned n) {
    if (!g_object) g_object = new L3;
    for (unsigned i = 0; i < n; i++) g_sink += dynamic_cast<L3 *>(g_object) != 0;
    return g_sink;
}

int main() { return 0; }
