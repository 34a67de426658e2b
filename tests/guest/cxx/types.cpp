// Type information: down-, cross- and ambiguous casts, a shared virtual base, a private base,
// failed reference casts and typeid of null, type names, and __cxa_demangle's buffers.
#include <cxxabi.h>
#include <stdio.h>
#include <stdlib.h>
#include <typeinfo>

// Checks how the C++ runtime answers casts, typeid, catch matching and demangling over small class
// families, each built for one kind of inheritance. The classes in these families all have a
// virtual destructor, because dynamic_cast from a base and typeid of the real object read the type
// through the vtable. casts uses real objects, self_loop gives the runtime a hand-made type whose
// bases are the type itself, and demangle tries the ways to pass an output buffer.
struct Animal {
    virtual ~Animal() {}
};
struct Dog : Animal {};
struct Cat : Animal {};
struct Left {
    int l = 1;
    virtual ~Left() {}
};
// Right lies behind Left inside Both, so a cast between them has to move the pointer.
struct Right {
    int r = 2;
    virtual ~Right() {}
};
struct Both : Left, Right {};
struct Root {
    int root = 3;
    virtual ~Root() {}
};
struct Arm1 : Root {};
struct Arm2 : Root {};
struct Handle {
    virtual ~Handle() {}
};
// Root is held twice, once through each arm, so a cast to it from Handle has no single answer and
// gives null.
struct Twice : Arm1, Arm2, Handle {};
struct Shared {
    int s = 4;
    virtual ~Shared() {}
};
struct Via1 : virtual Shared {};
struct Via2 : virtual Shared {};
// Virtual inheritance leaves one Shared here, so the cast to it from Handle succeeds.
struct Joined : Via1, Via2, Handle {};
struct Hidden {
    virtual ~Hidden() {}
};
struct Secret : private Hidden, public Handle {};

static const char *yes(bool b) { return b ? "yes" : "no"; }

extern void *vmi_vtable[] __asm("__ZTVN10__cxxabiv121__vmi_class_type_infoE");
extern "C" void *__dynamic_cast(const void *object, const void *from, const void *to, long hint);
extern "C" void __cxa_throw(void *object, void *type, void (*destructor)(void *));

// A vmi type_info whose eight public bases are itself: every walk over it must stop.
struct FakeVmi {
    // The fields follow the C++ ABI's record for classes with several bases, in its order, since
    // the runtime reads them by offset.
    void **vptr;
    const char *name;
    unsigned flags, count;
    struct {
        const void *base;
        long offset_flags;
    } bases[8];
};
static FakeVmi g_loop;
static const void *g_loop_vtable[3];
struct FakeObject {
    const void *const *vptr;
};

static void self_loop() {
    // The symbol is the start of the vtable; an object points past its first two words, the offset
    // to the top and the type_info.
    g_loop.vptr = vmi_vtable + 2;
    g_loop.name = "4Loop";
    g_loop.count = 8;
    for (int i = 0; i < 8; i++) {
        g_loop.bases[i].base = &g_loop;
        // The low byte holds flags and the rest the offset: 2 means a public, non-virtual base at
        // offset 0.
        g_loop.bases[i].offset_flags = 2;
    }
    g_loop_vtable[1] = &g_loop;
    FakeObject object = {g_loop_vtable + 2};
    void *r = __dynamic_cast(&object, &g_loop, &typeid(Dog), 0);
    printf("cast through bases that lead back to themselves: %s\n", r ? "found" : "null");
    // __cxa_throw expects an object from this allocator, because the runtime keeps its own header
    // in front of it.
    FakeObject *thrown = (FakeObject *)abi::__cxa_allocate_exception(sizeof(FakeObject));
    *thrown = object;
    try {
        __cxa_throw(thrown, &g_loop, 0);
    } catch (Dog &) {
        printf("self-based type caught as Dog\n");
    } catch (...) {
        printf("self-based type reaches only catch-all\n");
    }
}

static void casts() {
    Animal *a = new Dog;
    printf("down-cast to Dog: %s\n", yes(dynamic_cast<Dog *>(a) == static_cast<Dog *>(a)));
    printf("down-cast to Cat: %s\n", yes(dynamic_cast<Cat *>(a) != 0));
    Animal *none = 0;
    printf("cast of null: %s\n", yes(dynamic_cast<Dog *>(none) == 0));
    Both *both = new Both;
    Left *left = both;
    Right *right = dynamic_cast<Right *>(left);
    printf("cross-cast Left to Right: %s\n", yes(right == static_cast<Right *>(both)));
    Twice *twice = new Twice;
    Handle *h = twice;
    printf("ambiguous base: %s\n", dynamic_cast<Root *>(h) ? "found" : "null");
    printf("down to the most derived: %s\n", yes(dynamic_cast<Twice *>(h) == twice));
    Joined *joined = new Joined;
    Handle *jh = joined;
    Shared *shared = dynamic_cast<Shared *>(jh);
    printf("shared virtual base: %s, s %d\n", yes(shared == static_cast<Shared *>(joined)), shared ? shared->s : 0);
    Secret *secret = new Secret;
    Handle *sh = secret;
    printf("private base: %s\n", dynamic_cast<Hidden *>(sh) ? "found" : "null");
    try {
        Cat &c = dynamic_cast<Cat &>(*a);
        printf("reference cast succeeded %p\n", (void *)&c);
    } catch (std::bad_cast &e) {
        printf("reference cast threw %s\n", e.what());
    }
    try {
        // typeid of a dereferenced null pointer to a polymorphic type is defined to throw
        // bad_typeid.
        printf("typeid %s\n", typeid(*none).name());
    } catch (std::bad_typeid &e) {
        printf("typeid of null threw %s\n", e.what());
    }
    printf("typeid names: %s %s %s\n", typeid(*a).name(), typeid(int).name(), typeid(const char *).name());
    printf("typeid equal: %s\n", yes(typeid(*a) == typeid(Dog)));
}

static void demangle() {
    int status = 1;
    char *out = abi::__cxa_demangle("_ZN3foo3barEv", 0, 0, &status);
    printf("no buffer: %s, status %d\n", out, status);
    free(out);
    size_t len = 64;
    char *big = (char *)malloc(len);
    // foo::bar(int) needs 14 bytes with its null, so the text fits and big comes back.
    out = abi::__cxa_demangle("_ZN3foo3barEi", big, &len, &status);
    printf("big buffer: %s, same %s, length %lu, status %d\n", out, yes(out == big), (unsigned long)len, status);
    free(out);
    len = 4;
    char *small = (char *)malloc(len);
    // Four bytes are too few, so the function replaces the malloc'ed buffer; only out may be freed
    // afterwards.
    out = abi::__cxa_demangle("_ZN3foo3barEi", small, &len, &status);
    printf("small buffer: %s, length %lu, status %d\n", out, (unsigned long)len, status);
    free(out);
    out = abi::__cxa_demangle("not a name", 0, 0, &status);
    printf("invalid name: %s, status %d\n", out ? out : "null", status);
    out = abi::__cxa_demangle(0, 0, 0, &status);
    printf("null name: %s, status %d\n", out ? out : "null", status);
    // A buffer without its length is refused with null and status -3, as the null name is.
    out = abi::__cxa_demangle("_Z1fv", small, 0, &status);
    printf("buffer without length: %s, status %d\n", out ? out : "null", status);
}

int main() {
    casts();
    self_loop();
    demangle();
    return 0;
}
