// The standard exception classes: what() texts, the shared what() slot, messages in their own
// reps, the throw functions, and the library's exceptions caught by their bases.
#include <new>
#include <stdexcept>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <typeinfo>

namespace std {
// libstdc++'s throw helpers, declared by hand so they can be called without provoking a container.
// They do not return: control leaves through the exception.
void __throw_out_of_range(const char *);
void __throw_length_error(const char *);
void __throw_logic_error(const char *);
void __throw_invalid_argument(const char *);
void __throw_bad_alloc();
void __throw_bad_cast();
}  // namespace std

// Mirrors the record that a reference-counted std::string keeps right before its text, so the
// fields must stay in this order. A count of 0 means one owner.
struct Rep {
    unsigned long length, capacity;
    int count;
};
// Word 0 of the exception is its vtable pointer and word 1 its message pointer. That points at the
// text, so stepping back one Rep gives the record.
static const Rep *message_rep(const void *e) { return reinterpret_cast<const Rep *>(((char *const *)e)[1]) - 1; }
static const Rep *string_rep(const std::string &s) { return reinterpret_cast<const Rep *>(s.data()) - 1; }
// The vtable pointer is the object's first word. Slots 0 and 1 hold the destructors and slot 2
// holds what().
static void *const *vptr(const void *e) { return *(void *const *const *)e; }
static const char *yes(bool b) { return b ? "yes" : "no"; }

// Does not override what(), so a call through the base must give the library's own text.
struct Mine : std::exception {};
// Blocks the compiler must really allocate: they escape through these.
void *volatile g_blocks[2];

static void texts() {
    std::exception plain;
    printf("exception what: %s\n", plain.what());
    Mine mine;
    std::exception &base = mine;
    printf("subclass without what: %s\n", base.what());
    std::runtime_error rt("boom");
    std::exception &as_base = rt;
    printf("runtime_error what: %s\n", as_base.what());
    std::out_of_range oor(std::string("range"));
    std::length_error len(std::string("length"));
    // Neither class overrides what(), so slot 2 is the same logic_error function in both, while
    // slot 0 holds each class's own destructor.
    printf("shared what slot: %s, own destructors: %s\n", yes(vptr(&oor)[2] == vptr(&len)[2]),
           yes(vptr(&oor)[0] != vptr(&len)[0]));
    // Comparing the record addresses shows whether the copy shares the text; the counts would show
    // a shared record as more than 0.
    std::runtime_error copy(rt);
    printf("copy: own rep %s, counts %d %d, text %s\n", yes(message_rep(&copy) != message_rep(&rt)),
           message_rep(&copy)->count, message_rep(&rt)->count, copy.what());
    std::string msg("from string");
    std::invalid_argument arg(msg);
    // The same question for a message taken from a std::string: is the caller's record shared, or
    // is the text copied?
    printf("from a string: own rep %s, source count %d, %s\n", yes(message_rep(&arg) != string_rep(msg)),
           string_rep(msg)->count, arg.what());
    // A lone byte 0xff must be stored unchanged with length 1. The cast keeps it from printing as
    // a negative value.
    std::logic_error raw("\xff");
    printf("constructor bytes: %02x, length %lu\n", (unsigned char)raw.what()[0], message_rep(&raw)->length);
}

static void throwers() {
    try {
        std::__throw_out_of_range("\xff!");
    } catch (std::out_of_range &e) {
        const unsigned char *t = (const unsigned char *)e.what();
        printf("__throw_out_of_range: %02x %02x %02x %c\n", t[0], t[1], t[2], t[3]);
    }
    try {
        std::__throw_length_error("too long");
    } catch (std::logic_error &e) {
        printf("__throw_length_error caught as logic_error: %s\n", e.what());
    }
    try {
        std::__throw_invalid_argument("bad arg");
    } catch (std::exception &e) {
        printf("__throw_invalid_argument caught as exception: %s\n", e.what());
    }
    try {
        // logic_error and runtime_error are siblings under std::exception, so the first clause
        // must be skipped.
        std::__throw_logic_error("logic");
    } catch (std::runtime_error &) {
        printf("logic_error caught as runtime_error\n");
    } catch (std::logic_error &e) {
        printf("__throw_logic_error: %s\n", e.what());
    }
    // Runs three times, so state left behind by throwing and releasing one bad_alloc would show in
    // the next round.
    for (int i = 0; i < 3; i++) {
        try {
            std::__throw_bad_alloc();
        } catch (std::exception &e) {
            printf("__throw_bad_alloc what: %s\n", e.what());
        }
    }
    try {
        std::__throw_bad_cast();
    } catch (std::bad_cast &e) {
        printf("__throw_bad_cast what: %s\n", e.what());
    }
    try {
        throw std::runtime_error("app's own");
    } catch (std::exception &e) {
        printf("app-thrown runtime_error: %s\n", e.what());
    }
    const char *message = 0;
    try {
        // Position 9 is past the end of a three-character string, so the string code itself throws
        // out_of_range.
        std::string("abc").substr(9);
    } catch (std::exception &e) {
        // Compares addresses, which is stricter than ==: thrower and program must use one and the
        // same type_info. typeid sees the dynamic type through the base reference.
        printf("string runtime's out_of_range as exception: %s, type_info the imported one: %s\n", e.what(),
               yes(&typeid(e) == &typeid(std::out_of_range)));
        // 12 is the size of Rep with 4-byte fields, so this is where the message's block starts.
        // The address outlives the handler only for comparison and must not be read through.
        message = e.what() - 12;
    }
    // Ending the handler released the message (its rep's block, then the exception's header, go
    // back to the heap), so the same size class hands the rep's block out again.
    g_blocks[0] = malloc(33);
    // The exception's block was released last and comes back first, so it is the second request
    // that should receive the message's block.
    g_blocks[1] = malloc(33);
    printf("ending the handler freed the message: %s\n", yes(g_blocks[1] == (const void *)message));
    free(g_blocks[0]);
    free(g_blocks[1]);
}

int main() {
    texts();
    throwers();
    return 0;
}
