// C++ exceptions caught by type: exception-object sizes, pointer clauses and their qualifiers,
// private and virtual bases, a base 64 levels up, nested handlers of one exception, rethrow and a
// throw without a type.
#include <cxxabi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Throws values into ordered lists of handlers and prints which clause took them. The clauses that
// should be refused come first, so a wrong match shows in the output. The declaration takes the
// type as a plain pointer, which lets untyped pass null and equal_names pass a type_info built by
// hand; both first get their object from __cxa_allocate_exception and give it up to the runtime
// with the throw. The sections called by main do not depend on one another.
extern "C" void __cxa_throw(void *object, void *type, void (*destructor)(void *));

static void sizes() {
    for (int n = 0; n <= 5; n++) {
        // Dirties a small block and returns it to the heap, so an exception object placed in
        // reused, uncleared memory would show 0xAA bytes instead of zeros.
        unsigned char *junk = (unsigned char *)malloc(16);
        memset(junk, 0xAA, 16);
        free(junk);
        unsigned char *p = (unsigned char *)abi::__cxa_allocate_exception(n);
        int zeros = 0;
        while (zeros < 16 && p[zeros] == 0) zeros++;
        printf("allocate %d: %s block, %d zero bytes\n", n, p == junk ? "recycled" : "other", zeros);
        abi::__cxa_free_exception(p);
    }
}

struct Thing {
    int x;
};
// Has static storage, so the address thrown below stays good after the throwing frame is gone.
static Thing g_int = {5};
static char g_text[] = "mutable";

static void pointers() {
    try {
        // A handler may add const to a pointer but not drop it, so char * is passed over and the
        // second clause takes it.
        throw (const char *)"literal";
    } catch (char *) {
        printf("const char* caught as char*\n");
    } catch (const char *s) {
        printf("const char* caught as const char*: %s\n", s);
    }
    try {
        // The same rule holds on the way to void *: the const has to be kept.
        throw (const char *)"literal";
    } catch (void *) {
        printf("const char* caught as void*\n");
    } catch (const void *p) {
        printf("const char* caught as const void*: %s\n", (const char *)p);
    }
    try {
        // The array decays to char *, and adding const is a permitted conversion.
        throw g_text;
    } catch (const char *s) {
        printf("char* caught as const char*: %s\n", s);
    }
    try {
        // Any object pointer converts to void *. The handler must receive the pointer's value, not
        // the address of the exception object that holds it.
        throw &g_int;
    } catch (void *p) {
        printf("Thing* caught as void*: %s\n", p == &g_int ? "the pointer" : "another address");
    }
    try {
        throw (const Thing *)&g_int;
    } catch (void *) {
        printf("const Thing* caught as void*\n");
    } catch (const void *p) {
        printf("const Thing* caught as const void*: %s\n", p == &g_int ? "the pointer" : "another address");
    }
}

struct Base {
    int code;
    Base() : code(11) {}
    virtual ~Base() {}
};
struct Private : private Base {};
struct Protected : protected Base {};
struct VBase {
    int v;
    VBase() : v(99) {}
    virtual ~VBase() {}
    virtual const char *name() const { return "vbase"; }
};
// Mid1 and Mid2 inherit VBase virtually, so a Diamond holds a single VBase. With two copies the
// base would be ambiguous and catch (VBase &) would not match.
struct Mid1 : virtual VBase {
    int a = 1;
};
struct Mid2 : virtual VBase {
    int b = 2;
};
struct Diamond : Mid1, Mid2 {
    int d = 3;
};

// Level<N> reaches Level<0> through N single-inheritance steps, so N is the depth the type match
// has to search.
template <int N>
struct Level : Level<N - 1> {};
template <>
struct Level<0> {
    int depth = 0;
};

static void bases() {
    try {
        // A base that is not public is not accessible to the handler, so catch (Base &) must be
        // skipped.
        throw Private();
    } catch (Base &) {
        printf("private base caught\n");
    } catch (...) {
        printf("private base not caught as Base\n");
    }
    try {
        throw Protected();
    } catch (Base &) {
        printf("protected base caught\n");
    } catch (...) {
        printf("protected base not caught as Base\n");
    }
    try {
        // The place of a virtual base is known only through the object's vtable. Reading 99 and
        // calling name() shows that the reference was adjusted to the right subobject.
        throw Diamond();
    } catch (VBase &v) {
        printf("virtual base caught: v %d, %s\n", v.v, v.name());
    }
    try {
        throw Level<64>();
    } catch (Level<0> &) {
        printf("base 64 levels up caught\n");
    }
    try {
        // One step deeper than the case above. By the language this matches too; the catch-all
        // keeps a search that stops short from ending the run.
        throw Level<65>();
    } catch (Level<0> &) {
        printf("base 65 levels up caught\n");
    } catch (...) {
        printf("base 65 levels up not found\n");
    }
}

// The destructor's line marks the moment the exception object dies, and an extra copy would show
// as an extra line.
struct Noisy {
    int id;
    explicit Noisy(int i) : id(i) {}
    Noisy(const Noisy &o) : id(o.id) {}
    ~Noisy() { printf("~Noisy %d\n", id); }
};

// The inner throw raises the current object again, so both references name one address. Ending the
// inner handler must not destroy it while the outer one is active: "~Noisy 1" belongs between
// "inner handler ended" and "outer handler ended".
static void nested() {
    try {
        throw Noisy(1);
    } catch (Noisy &outer) {
        try {
            throw;
        } catch (Noisy &inner) {
            printf("nested handler of the same object: %s\n", &inner == &outer ? "yes" : "no");
        }
        printf("inner handler ended\n");
    }
    printf("outer handler ended\n");
    try {
        try {
            throw Noisy(2);
        } catch (Noisy &) {
            printf("rethrowing\n");
            // Leaves the handler without ending the object's life, so "~Noisy 2" comes only after
            // the catch-all has printed.
            throw;
        }
    } catch (...) {
        printf("rethrown exception caught by catch-all\n");
    }
}

static void untyped() {
    int *object = (int *)abi::__cxa_allocate_exception(4);
    *object = 7;
    try {
        // Null type and null destructor: there is no type_info to compare with int, and nothing to
        // run when the object is released.
        __cxa_throw(object, 0, 0);
    } catch (int) {
        printf("untyped caught as int\n");
    } catch (...) {
        printf("untyped caught by catch-all\n");
    }
}

// A type_info of the system's making with the app's class name behind a '*': the same type.
struct Twin {
    int x;
};
// The vtable of abi::__class_type_info under its Mach-O symbol name, which has one more leading
// underscore.
extern void *class_vtable[] __asm("__ZTVN10__cxxabiv117__class_type_infoE");
static const void *g_star_type[2];

static void equal_names() {
    // An object's vtable pointer skips the two leading words, offset to top and type_info, and
    // points at the first virtual function.
    g_star_type[0] = class_vtable + 2;
    // 4Twin is the mangled class name: its length, then the name.
    g_star_type[1] = "*4Twin";
    Twin *object = (Twin *)abi::__cxa_allocate_exception(sizeof(Twin));
    object->x = 8;
    try {
        __cxa_throw(object, g_star_type, 0);
    } catch (Twin &t) {
        printf("other type_info, same name after '*': caught, x %d\n", t.x);
    } catch (...) {
        printf("other type_info, same name after '*': missed\n");
    }
}

int main() {
    sizes();
    pointers();
    bases();
    nested();
    untyped();
    equal_names();
    printf("done\n");
    return 0;
}
