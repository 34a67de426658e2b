// The LLVM library's support routines: shared and weak counts calling the app's own control-block
// slots, the random_shuffle generator's first values in a process that has not drawn yet, the two
// random_device tokens, the hash-table primes with their overflow, the float sort,
// runtime_error from an LLVM string and bad_weak_ptr.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

// A control block whose vtable records every slot the library calls.
static char calls[64];
static void note(char c) { calls[strlen(calls)] = c; }
static void dtor(void *) { note('D'); }
static void zero_shared(void *) { note('S'); }
static const void *get_deleter(void *) { return 0; }
static void zero_weak(void *) { note('W'); }
static const void *const block_vtable[] = {(const void *)dtor, (const void *)dtor, (const void *)zero_shared,
                                           (const void *)get_deleter, (const void *)zero_weak};

static std::__shared_weak_count block(long shared, long weak) {
    std::__shared_weak_count b;
    b.__vptr_ = block_vtable;
    b.__shared_owners_ = shared;
    b.__shared_weak_owners_ = weak;
    return b;
}

static void counts() {
    std::__shared_weak_count b = block(0, 0);
    b.__add_shared();
    b.__add_weak();
    printf("add_shared, add_weak: %ld %ld\n", b.__shared_owners_, b.__shared_weak_owners_);
    calls[0] = 0;
    b.__release_shared();
    printf("release of 2 owners: %ld, calls '%s'\n", b.__shared_owners_, calls);
    b.__release_shared();
    printf("release of the last owner, one weak left: %ld %ld, calls '%s'\n", b.__shared_owners_,
           b.__shared_weak_owners_, calls);
    printf("lock on an expired block: %s, shared %ld\n", b.lock() ? "block" : "null", b.__shared_owners_);
    b.__release_weak();
    printf("release of the last weak owner: %ld, calls '%s'\n", b.__shared_weak_owners_, calls);
    std::__shared_weak_count c = block(0, -1);
    std::__shared_weak_count *locked = c.lock();
    printf("lock on one owner: %s, shared %ld\n", locked == &c ? "block" : "other", c.__shared_owners_);
    calls[0] = 0;
    c.__release_shared();
    c.__release_shared();
    printf("no weak owners: %ld %ld, calls '%s'\n", c.__shared_owners_, c.__shared_weak_owners_, calls);
    std::__shared_weak_count d = block(-1, -1);
    calls[0] = 0;
    d.__release_weak();
    printf("release_weak on none: %ld, calls '%s', get_deleter %p\n", d.__shared_weak_owners_, calls,
           d.__get_deleter(typeid(int)));
}

static void generators() {
    std::__rs_default g = std::__rs_get();
    unsigned a = g(), b = g(), c = g();
    printf("__rs_default first three: 0x%08X 0x%08X 0x%08X\n", a, b, c);
    std::random_device u(std::string("/dev/urandom"));
    std::random_device r(std::string("/dev/random"));
    unsigned x = u(), y = r();
    printf("random_device tokens accepted, values differ %s\n", x != y ? "yes" : "no");
}

static void primes() {
    unsigned long in[] = {0, 1, 2, 3, 4, 8, 97, 100, 0xFFFFFFF0ul, 0xFFFFFFFBul};
    for (unsigned long n : in) printf("__next_prime(0x%lX) = 0x%lX\n", n, (unsigned long)std::__next_prime(n));
    try {
        std::__next_prime(0xFFFFFFFCul);
        printf("0xFFFFFFFC did not throw\n");
    } catch (const std::exception &e) {
        printf("__next_prime(0xFFFFFFFC): %s\n", e.what());
    }
}

static void show(const char *what, const float *v, int n) {
    printf("%s:", what);
    for (int i = 0; i < n; i++) printf(" %g", v[i]);
    printf("\n");
}

static void sorts() {
    float zeros[] = {1.0f, -0.0f, 0.0f, -1.0f, -0.0f};
    std::sort(zeros, zeros + 5);
    show("-0.0 before 0.0 kept", zeros, 5);
    float zeros2[] = {0.0f, -0.0f};
    std::sort(zeros2, zeros2 + 2);
    show("0.0 before -0.0 kept", zeros2, 2);
    float rev[] = {5, 4, 3, 2, 1, 0};
    std::sort(rev, rev + 6);
    show("reversed", rev, 6);
    float one[] = {7};
    std::sort(one, one);
    std::sort(one + 1, one);
    show("empty and backwards ranges", one, 1);
}

static void exceptions() {
    std::runtime_error e(std::string("from an LLVM string"));
    printf("runtime_error(string): %s\n", e.what());
    try {
        throw std::runtime_error(std::string("thrown"));
    } catch (const std::exception &t) {
        printf("caught as std::exception: %s\n", t.what());
    }
}

int main() {
    generators();
    counts();
    primes();
    sorts();
    exceptions();
    return 0;
}
