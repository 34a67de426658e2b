/* Guest SDK: ctype. Codes below 128 are classified by the rune locale's type table, inline;
   other codes ask the library. */
#ifndef _VH_CTYPE_H
#define _VH_CTYPE_H
#include <runetype.h>
__BEGIN_DECLS
#define _CTYPE_A 0x00000100L
#define _CTYPE_C 0x00000200L
#define _CTYPE_D 0x00000400L
#define _CTYPE_G 0x00000800L
#define _CTYPE_L 0x00001000L
#define _CTYPE_P 0x00002000L
#define _CTYPE_S 0x00004000L
#define _CTYPE_U 0x00008000L
#define _CTYPE_X 0x00010000L
#define _CTYPE_B 0x00020000L
#define _CTYPE_R 0x00040000L
unsigned long __maskrune(int, unsigned long);
int __toupper(int);
int __tolower(int);
static inline int isascii(int c) { return (c & ~0x7F) == 0; }
static inline int __istype(int c, unsigned long f) {
  return isascii(c) ? !!(_DefaultRuneLocale.__runetype[c] & f) : !!__maskrune(c, f);
}
static inline int isalnum(int c) { return __istype(c, _CTYPE_A | _CTYPE_D); }
static inline int isalpha(int c) { return __istype(c, _CTYPE_A); }
static inline int isblank(int c) { return __istype(c, _CTYPE_B); }
static inline int iscntrl(int c) { return __istype(c, _CTYPE_C); }
static inline int isdigit(int c) { return __istype(c, _CTYPE_D); }
static inline int isgraph(int c) { return __istype(c, _CTYPE_G); }
static inline int islower(int c) { return __istype(c, _CTYPE_L); }
static inline int isprint(int c) { return __istype(c, _CTYPE_R); }
static inline int ispunct(int c) { return __istype(c, _CTYPE_P); }
static inline int isspace(int c) { return __istype(c, _CTYPE_S); }
static inline int isupper(int c) { return __istype(c, _CTYPE_U); }
static inline int isxdigit(int c) { return __istype(c, _CTYPE_X); }
static inline int toupper(int c) { return __toupper(c); }
static inline int tolower(int c) { return __tolower(c); }
int isideogram(int); int isphonogram(int); int isrune(int); int isspecial(int);
__END_DECLS
#endif
