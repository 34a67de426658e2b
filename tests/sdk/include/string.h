/* Guest SDK: string. */
#ifndef _VH_STRING_H
#define _VH_STRING_H
#include <sys/types.h>
/* Declares the raw memory and C string routines. The mem calls take explicit lengths, while most
   str calls depend on a terminator. */
__BEGIN_DECLS
void *memcpy(void *, const void *, size_t);
/* Handles overlapping ranges, which memcpy does not. */
void *memmove(void *, const void *, size_t);
void *memset(void *, int, size_t);
int memcmp(const void *, const void *, size_t);
void *memchr(const void *, int, size_t);
size_t strlen(const char *);
size_t strnlen(const char *, size_t);
char *strcpy(char *, const char *);
/* Writes no terminator when the source fills the count, and pads with zeros when it is shorter. */
char *strncpy(char *, const char *, size_t);
/* Returns the source length: size 4 with "hello" stores "hel" and returns 5, revealing truncation. */
size_t strlcpy(char *, const char *, size_t);
char *strcat(char *, const char *);
char *strncat(char *, const char *, size_t);
size_t strlcat(char *, const char *, size_t);
int strcmp(const char *, const char *);
int strncmp(const char *, const char *, size_t);
int strcoll(const char *, const char *);
char *strchr(const char *, int);
char *strrchr(const char *, int);
char *strstr(const char *, const char *);
char *strpbrk(const char *, const char *);
size_t strspn(const char *, const char *);
size_t strcspn(const char *, const char *);
char *strtok(char *, const char *);
/* Keeps its position in the caller's pointer, so separate scans can interleave, unlike strtok. */
char *strtok_r(char *, const char *, char **);
/* Returns empty fields: "a,,b" yields "a", "" and "b", where strtok skips the gap. */
char *strsep(char **, const char *);
char *stpncpy(char *, const char *, size_t);
void *memccpy(void *, const void *, int, size_t);
void *memmem(const void *, size_t, const void *, size_t);
void memset_pattern4(void *, const void *, size_t);
void memset_pattern8(void *, const void *, size_t);
void swab(const void *, void *, ssize_t);
char *strdup(const char *);
char *strndup(const char *, size_t);
char *strerror(int);
char *strsignal(int);
void strmode(int, char *);
size_t strxfrm(char *, const char *, size_t);
__END_DECLS
#include <strings.h>
#endif
