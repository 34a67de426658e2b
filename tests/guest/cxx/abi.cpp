// The C++ ABI's array helpers (construction undone when an element throws, destruction newest
// first, the count cookie, the allocator forms), the exception globals and the type being caught,
// and exceptions the program raises through the unwinder itself: a foreign exception caught by
// catch (...) and a frame whose personality routine is the program's own.
#include <cxxabi.h>
#include <new>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <typeinfo>
#include <unwind.h>

// Calls the C++ ABI and unwinder entry points directly and prints what can be observed of them.
// The callbacks have fixed signatures, so they report through file-level variables, which the
// calling section sets before and prints after. elem_dtor appends to g_log and take_log empties
// it, so a section must drain the log before the next one reads it. The two raising sections build
// their record with new_foreign, raise it past the C++ throw machinery, and free it themselves
// once the handler is done.
static char g_log[128];
// fmt must take exactly one int. A piece longer than 15 characters is cut, and text that no longer
// fits in g_log is dropped.
static void note(const char* fmt, int v) {
    char piece[16];
    snprintf(piece, sizeof piece, fmt, v);
    strlcat(g_log, piece, sizeof g_log);
}
// Returns a static copy and empties the log, so the text holds only until the next call; use it at
// most once per printf.
static const char* take_log() {
    static char out[128];
    strlcpy(out, g_log, sizeof out);
    g_log[0] = 0;
    return out;
}

// Ids count up from 0 in construction order, so -1 in the other two matches no element and
// switches the throwing off.
static int g_next_id, g_throw_at = -1, g_dtor_throws_at = -1;
// The id is used up before the throw, and the failing element never gets its value written. With
// g_throw_at 2, elements 0 and 1 are complete and the third is not.
extern "C" void elem_ctor(void* p) {
    int id = g_next_id++;
    if (id == g_throw_at) throw 99;
    *(int*)p = id;
}
// Adding 100 tells a copied element from a constructed one: sources 0 1 2 give 100 101 102.
extern "C" void elem_copy(void* dst, void* src) { *(int*)dst = *(int*)src + 100; }
// Notes the element before throwing, so the log also shows the one whose destructor failed.
extern "C" void elem_dtor(void* p) {
    note(" ~%d", *(int*)p);
    if (*(int*)p == g_dtor_throws_at) throw 7;
}

static int g_allocs, g_frees, g_freed_size;
extern "C" void* counting_alloc(size_t n) {
    g_allocs++;
    return malloc(n);
}
extern "C" void counting_free(void* p) {
    g_frees++;
    free(p);
}
extern "C" void sized_free(void* p, size_t n) {
    g_freed_size = (int)n;
    free(p);
}

static void arrays() {
    g_next_id = 0;
    // Three elements of 4 bytes plus 8 of padding make one 20-byte block. The result points past
    // the padding, and the count sits in the word just before it, which a[-1] reads.
    int* a = (int*)abi::__cxa_vec_new(3, 4, 8, elem_ctor, elem_dtor);
    printf("vec_new: cookie %d, ids %d %d %d\n", a[-1], a[0], a[1], a[2]);
    // The count comes from the cookie, so element size and padding must match those given to
    // vec_new. Elements go in the order 2, 1, 0.
    abi::__cxa_vec_delete(a, 4, 8, elem_dtor);
    printf("vec_delete:%s\n", take_log());

    g_next_id = 0;
    // The third constructor throws 99. The helper must destroy 1 and then 0, hand the block to
    // counting_free and let the exception go on, so one allocation pairs with one free.
    g_throw_at = 2;
    try {
        abi::__cxa_vec_new2(4, 4, 8, elem_ctor, elem_dtor, counting_alloc, counting_free);
        printf("vec_new2 did not throw\n");
    } catch (int e) {
        printf("vec_new2 throwing at the third: caught %d, destroyed%s, allocated %d freed %d\n", e, take_log(),
               g_allocs, g_frees);
    }
    // Back to -1, or the later arrays of three would throw at their third element as well.
    g_throw_at = -1;

    g_next_id = 0;
    // A null destructor is allowed when there is nothing to destroy. The sized deallocator gets
    // the size of the whole block, cookie included: 3 * 4 + 8 = 20.
    a = (int*)abi::__cxa_vec_new3(3, 4, 8, elem_ctor, 0, counting_alloc, sized_free);
    abi::__cxa_vec_delete3(a, 4, 8, 0, sized_free);
    printf("vec_delete3: size %d\n", g_freed_size);
    // With padding 0 there is no cookie, so the count is stored nowhere and the array starts at
    // the block itself.
    a = (int*)abi::__cxa_vec_new(2, 4, 0, elem_ctor, 0);
    printf("vec_new without padding: %d %d\n", a[0], a[1]);
    // elem_dtor is passed, but without a cookie the helper cannot know how many elements there
    // are, so it only frees the block.
    abi::__cxa_vec_delete(a, 4, 0, elem_dtor);
    printf("vec_delete without a cookie destroys nothing: [%s]\n", take_log());
    // A null array is accepted and nothing is done.
    abi::__cxa_vec_delete(0, 4, 8, elem_dtor);

    int src[3], dst[3];
    g_next_id = 0;
    // These forms work on storage the caller owns: no allocation and no cookie, so the count is
    // passed to each call.
    abi::__cxa_vec_ctor(src, 3, 4, elem_ctor, elem_dtor);
    abi::__cxa_vec_cctor(dst, src, 3, 4, elem_copy, elem_dtor);
    printf("vec_ctor %d %d %d, vec_cctor %d %d %d\n", src[0], src[1], src[2], dst[0], dst[1], dst[2]);
    abi::__cxa_vec_dtor(dst, 3, 4, elem_dtor);
    printf("vec_dtor:%s\n", take_log());
    // src still holds 0 1 2. Destroying 1 throws 7 after 2 is gone; the helper still has to
    // destroy 0 before it passes the exception on, so all three appear in the log.
    g_dtor_throws_at = 1;
    try {
        abi::__cxa_vec_dtor(src, 3, 4, elem_dtor);
    } catch (int e) {
        printf("vec_dtor with a throwing destructor: caught %d after%s\n", e, take_log());
    }
    g_dtor_throws_at = -1;

    try {
        // 0x40000000 * 8 is 2 to the 33rd, which wraps to 0 in a 32-bit size_t. Without an
        // overflow check the request would shrink to the 8 padding bytes and the constructors
        // would run far past the block.
        abi::__cxa_vec_new(0x40000000, 8, 8, elem_ctor, 0);
        printf("vec_new of 8 GiB did not throw\n");
    } catch (std::bad_alloc&) {
        printf("vec_new of 8 GiB: std::bad_alloc\n");
    }
}

static unsigned g_cleanup_caught, g_cleanup_uncaught;
// Its destructor runs while the exception passes through the frame, before any handler is entered.
// It samples the counters at that moment: one exception uncaught and none caught.
struct Probe {
    ~Probe() {
        abi::__cxa_eh_globals* g = abi::__cxa_get_globals();
        g_cleanup_caught = g->caughtExceptions != 0;
        g_cleanup_uncaught = g->uncaughtExceptions;
    }
};

static void globals() {
    // The globals belong to the thread, so this pointer stays good for the whole function. The
    // fast form requires that the full form has run on this thread before.
    abi::__cxa_eh_globals* g = abi::__cxa_get_globals();
    printf("globals outside: %d %u, fast form the same %d, type %d\n", g->caughtExceptions != 0, g->uncaughtExceptions,
           abi::__cxa_get_globals_fast() == g, abi::__cxa_current_exception_type() == 0);
    try {
        Probe p;
        throw 5;
    } catch (int) {
        printf("globals: in a cleanup %u %u, in the catch %d %u, type int %d\n", g_cleanup_caught, g_cleanup_uncaught,
               g->caughtExceptions != 0, g->uncaughtExceptions, abi::__cxa_current_exception_type() == &typeid(int));
        // The double goes on top of the caught stack while the int stays below it. When the inner
        // handler ends the int is on top again, and the current type must follow.
        try {
            throw 2.5;
        } catch (double) {
            printf("  nested catch: type double %d\n", abi::__cxa_current_exception_type() == &typeid(double));
        }
        printf("  back in the outer catch: type int %d\n", abi::__cxa_current_exception_type() == &typeid(int));
    }
    printf("globals after: %d %u\n", g->caughtExceptions != 0, g->uncaughtExceptions);
}

// An exception record of the program's own language, with what it carries right after it.
struct Foreign {
    // Being the first member, the header has the same address as the record, which
    // own_personality_frame relies on when it compares data[0] with f.
    _Unwind_Exception header;
    int payload;
};
static int g_cleanup_reason = -1;
// Records the reason but does not free the record, which stays with whoever called new_foreign.
static void foreign_cleanup(_Unwind_Reason_Code reason, _Unwind_Exception*) { g_cleanup_reason = reason; }
static const uint64_t kOwnClass = 0x4F574E4C414E4700ull;  // "OWNLANG\0"

static Foreign* new_foreign(int payload) {
    Foreign* f = (Foreign*)calloc(1, sizeof(Foreign));
    f->header.exception_class = kOwnClass;
    f->header.exception_cleanup = foreign_cleanup;
    f->payload = payload;
    return f;
}

// With no handler on the way up, the search phase reaches the end of the chain and the raise
// returns a code instead of unwinding. No frame has been left, so foreign can raise the same
// record again.
__attribute__((noinline)) static int raise_unhandled(Foreign* f) { return _Unwind_SjLj_RaiseException(&f->header); }

static void foreign() {
    Foreign* f = new_foreign(11);
    printf("foreign with no handler: %d\n", raise_unhandled(f));
    try {
        _Unwind_SjLj_RaiseException(&f->header);
        printf("foreign raise returned\n");
    } catch (int) {
        printf("foreign caught by catch (int)\n");
    } catch (...) {
        // A foreign exception has no type_info, which is why catch (int) was passed over, yet it
        // still counts as being handled. Both checks look for 1.
        abi::__cxa_eh_globals* g = abi::__cxa_get_globals();
        printf("foreign caught by catch (...): type none %d, being handled %d\n",
               abi::__cxa_current_exception_type() == 0, g->caughtExceptions != 0);
    }
    // Leaving the catch-all deletes the exception through its cleanup function, with the reason
    // for a foreign exception caught, 1. Only after that may the record be freed.
    printf("  its cleanup after the catch: reason %d\n", g_cleanup_reason);
    free(f);
}

// A function context registered by hand, whose personality routine is the program's own: it
// takes the exception in the search phase and then lands at its own pad with two data words.
struct FunctionContext {
    // The unwinder reads and writes this record directly, so the order and sizes of the fields
    // must match its own layout.
    FunctionContext* prev;
    // The unwinder's IP is this value plus one: 2 here reads as 3, and setting IP 5 stores 4.
    int call_site;
    uintptr_t data[4];
    void* personality;
    void* lsda;
    // __builtin_setjmp needs five words.
    void* jbuf[5];
};
extern "C" void _Unwind_SjLj_Register(FunctionContext*);
extern "C" void _Unwind_SjLj_Unregister(FunctionContext*);

// Only the address of this table is used: it must come back unchanged through the context.
static const unsigned char kLsda[] = {0xFF, 0xFF, 0x01, 0x00};
static int g_actions[4], g_calls, g_class_ok;
// g_region starts at 99 so that a region start of 0 can be told from a personality that never ran.
static uintptr_t g_ip, g_lsda, g_region = 99;
extern "C" _Unwind_Reason_Code own_personality(int version, _Unwind_Action actions, uint64_t cls,
                                               _Unwind_Exception* ex, _Unwind_Context* ctx) {
    // Packs version and action flags into one number. Version 1 gives 101 in the search phase (1),
    // then 106 in the cleanup phase at the handler's frame (2 + 4).
    if (g_calls < 4) g_actions[g_calls++] = version * 100 + actions;
    g_class_ok = cls == kOwnClass;
    // The search phase only answers whether this frame handles the exception. The unwinder then
    // calls again for the same frame, and that second call sets up the landing.
    if (actions & _UA_SEARCH_PHASE) return _URC_HANDLER_FOUND;
    g_ip = _Unwind_GetIP(ctx);
    g_lsda = _Unwind_GetLanguageSpecificData(ctx);
    g_region = _Unwind_GetRegionStart(ctx);
    _Unwind_SetGR(ctx, 0, (uintptr_t)ex);
    _Unwind_SetGR(ctx, 1, 42);
    _Unwind_SetGR(ctx, 9, 1);
    _Unwind_SetIP(ctx, 5);
    // Tells the unwinder to stop here and jump through the frame's jbuf, with the data words and
    // call site set above.
    return _URC_INSTALL_CONTEXT;
}

__attribute__((noinline)) static void own_personality_frame() {
    Foreign* f = new_foreign(3);
    static FunctionContext fc;
    memset(&fc, 0, sizeof fc);
    fc.personality = (void*)own_personality;
    fc.lsda = (void*)kLsda;
    fc.call_site = 2;
    _Unwind_SjLj_Register(&fc);
    // Returns 0 when first called and fills jbuf, which must happen before the raise. The
    // unwinder's jump comes back here with a nonzero value, so the results are printed in the else
    // branch.
    if (__builtin_setjmp(fc.jbuf) == 0) {
        _Unwind_SjLj_RaiseException(&f->header);
        printf("own personality: the raise returned\n");
    } else {
        printf("own personality: actions %d then %d, class %d, ip %d, lsda given %d, region %d\n", g_actions[0],
               g_actions[1], g_class_ok, (int)g_ip, g_lsda == (uintptr_t)kLsda, (int)g_region);
        printf("  landed at call site %d with data %d %d, other words untouched %d\n", fc.call_site,
               fc.data[0] == (uintptr_t)f, (int)fc.data[1], fc.data[2] == 0 && fc.data[3] == 0);
    }
    // Must run before the function returns, or the chain would keep pointing at a context whose
    // jbuf names a dead frame.
    _Unwind_SjLj_Unregister(&fc);
    free(f);
}

int main() {
    arrays();
    globals();
    foreign();
    own_personality_frame();
    return 0;
}
