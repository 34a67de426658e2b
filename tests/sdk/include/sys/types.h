/* Guest SDK: the 32-bit ARM Darwin C types. */
#ifndef _VH_SYS_TYPES_H
#define _VH_SYS_TYPES_H
#include <sys/cdefs.h>
#include <stddef.h>
#include <stdint.h>
/* Fixes the width of the basic system types, on which the layout of the records built from them
   depends. */
typedef long ssize_t;
typedef long long off_t;
typedef int pid_t;
typedef unsigned int uid_t;
typedef unsigned int gid_t;
typedef unsigned short mode_t;
/* With a 32-bit long the last second is 2147483647. */
typedef long time_t;
typedef int suseconds_t;
typedef unsigned int useconds_t;
typedef int dev_t;
/* 64 bits even on a 32-bit target, as struct stat expects. */
typedef unsigned long long ino_t;
typedef unsigned short nlink_t;
typedef long blksize_t;
typedef long long blkcnt_t;
typedef unsigned long clock_t;
typedef unsigned char u_char;
typedef unsigned short u_short;
typedef unsigned int u_int;
typedef unsigned long u_long;
#endif
