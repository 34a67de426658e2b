// C++ exceptions thrown and caught by type in guest code: fundamental types, classes caught by
// a public base, pointers, catch-all, rethrow, and the destructor run when the last catch ends.
#include <stdio.h>

struct Base {
    int code;
    explicit Base(int c) : code(c) {}
    virtual ~Base() {}
};
struct Derived : Base {
    explicit Derived(int c) : Base(c) {}
    ~Derived() { printf("~Derived %d\n", code); }
};
struct Other {
    virtual ~Other() {}
};
struct Left {
    int l = 1;
    virtual ~Left() {}
};
struct Both : Left, Base {
    Both() : Base(77) {}
};

static Derived g_nine(9);

static void throw_derived(int c) { throw Derived(c); }

static void cleanup_frame(int c) {
    struct Guard {
        ~Guard() { printf("guard released during unwinding\n"); }
    } g;
    throw_derived(c);
}

int main() {
    try {
        throw 42;
    } catch (int v) {
        printf("caught int %d\n", v);
    }
    try {
        throw "text";
    } catch (int) {
        printf("wrong clause\n");
    } catch (const char *s) {
        printf("caught const char* %s\n", s);
    }
    try {
        throw_derived(5);
    } catch (Other &) {
        printf("wrong clause\n");
    } catch (Base &b) {
        printf("caught Derived as Base& code %d\n", b.code);
    }
    printf("after the catch ended\n");
    try {
        throw Both();
    } catch (Base &b) {
        printf("caught second base, code %d\n", b.code);
    }
    try {
        throw &g_nine;
    } catch (Base *p) {
        printf("caught Derived* as Base* code %d\n", p->code);
    }
    try {
        cleanup_frame(6);
    } catch (...) {
        printf("catch-all after a cleanup frame\n");
    }
    try {
        try {
            throw_derived(7);
        } catch (Derived &) {
            printf("inner catch, rethrowing\n");
            throw;
        }
    } catch (Base &b) {
        printf("outer catch of the rethrown exception code %d\n", b.code);
    }
    printf("done\n");
    return 0;
}
