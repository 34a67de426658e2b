/* Guest SDK: the unwinder's interface under the setjmp/longjmp exception model. */
#ifndef _VH_UNWIND_H
#define _VH_UNWIND_H
#include <stdint.h>
#include <sys/cdefs.h>
/* Lets a language runtime throw through the unwinder: a search phase looks for a handler, then a
   cleanup phase visits the frames again and enters the landing pads. The context is opaque and
   read or changed only through the accessors. */
__BEGIN_DECLS

typedef enum {
  _URC_NO_REASON = 0,
  _URC_FOREIGN_EXCEPTION_CAUGHT = 1,
  _URC_FATAL_PHASE2_ERROR = 2,
  _URC_FATAL_PHASE1_ERROR = 3,
  _URC_NORMAL_STOP = 4,
  _URC_END_OF_STACK = 5,
  _URC_HANDLER_FOUND = 6,
  _URC_INSTALL_CONTEXT = 7,
  _URC_CONTINUE_UNWIND = 8
} _Unwind_Reason_Code;

/* A set of the bits below, so test it with & and not with equality. */
typedef int _Unwind_Action;
#define _UA_SEARCH_PHASE 1
#define _UA_CLEANUP_PHASE 2
#define _UA_HANDLER_FRAME 4
#define _UA_FORCE_UNWIND 8

struct _Unwind_Context;
struct _Unwind_Exception;
typedef void (*_Unwind_Exception_Cleanup_Fn)(_Unwind_Reason_Code, struct _Unwind_Exception *);

/* The common header of a thrown object. The class tells runtimes whose exception it is, and the
   private words belong to the unwinder. With 32-bit pointers it takes 32 bytes, reserved words
   included. */
struct _Unwind_Exception {
  uint64_t exception_class;
  _Unwind_Exception_Cleanup_Fn exception_cleanup;
  uintptr_t private_1;
  uintptr_t private_2;
  uint32_t reserved[3];
};

/* Returns only if the throw fails; a handled exception continues in its landing pad. */
_Unwind_Reason_Code _Unwind_SjLj_RaiseException(struct _Unwind_Exception *);
void _Unwind_SjLj_Resume(struct _Unwind_Exception *);
void _Unwind_DeleteException(struct _Unwind_Exception *);
uintptr_t _Unwind_GetIP(struct _Unwind_Context *);
void _Unwind_SetIP(struct _Unwind_Context *, uintptr_t);
void _Unwind_SetGR(struct _Unwind_Context *, int, uintptr_t);
uintptr_t _Unwind_GetLanguageSpecificData(struct _Unwind_Context *);
uintptr_t _Unwind_GetRegionStart(struct _Unwind_Context *);

__END_DECLS
#endif
