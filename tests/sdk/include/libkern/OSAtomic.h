/* Guest SDK: atomic operations and spin locks. */
#ifndef _VH_OSATOMIC_H
#define _VH_OSATOMIC_H
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/cdefs.h>
/* Declares lock-free arithmetic, bit operations, compare-and-swap, spin locks and a linked queue
   over shared memory. The Barrier forms also order surrounding memory accesses; the plain forms
   guarantee atomicity alone, so they must not be used to publish other data. */
__BEGIN_DECLS
typedef int32_t OSSpinLock;
#define OS_SPINLOCK_INIT 0
int32_t OSAtomicAdd32(int32_t, volatile int32_t *);
int32_t OSAtomicAdd32Barrier(int32_t, volatile int32_t *);
int64_t OSAtomicAdd64(int64_t, volatile int64_t *);
int64_t OSAtomicAdd64Barrier(int64_t, volatile int64_t *);
int32_t OSAtomicIncrement32(volatile int32_t *);
int32_t OSAtomicIncrement32Barrier(volatile int32_t *);
int32_t OSAtomicDecrement32(volatile int32_t *);
int32_t OSAtomicDecrement32Barrier(volatile int32_t *);
/* Returns the new value, as the And32 and Xor32 forms do; the Orig forms return the value from
   before the operation. */
int32_t OSAtomicOr32(uint32_t, volatile uint32_t *);
int32_t OSAtomicOr32Barrier(uint32_t, volatile uint32_t *);
int32_t OSAtomicAnd32(uint32_t, volatile uint32_t *);
int32_t OSAtomicAnd32Barrier(uint32_t, volatile uint32_t *);
/* Arguments are old value, new value, address. Nothing is stored when the memory differs from the
   old value, and the result is false. */
bool OSAtomicCompareAndSwap32(int32_t, int32_t, volatile int32_t *);
bool OSAtomicCompareAndSwap32Barrier(int32_t, int32_t, volatile int32_t *);
bool OSAtomicCompareAndSwapInt(int, int, volatile int *);
bool OSAtomicCompareAndSwapIntBarrier(int, int, volatile int *);
bool OSAtomicCompareAndSwapPtr(void *, void *, void *volatile *);
bool OSAtomicCompareAndSwapPtrBarrier(void *, void *, void *volatile *);
bool OSAtomicCompareAndSwap64(int64_t, int64_t, volatile int64_t *);
bool OSAtomicCompareAndSwap64Barrier(int64_t, int64_t, volatile int64_t *);
/* Bits count from the top of each byte: bit n is mask 0x80 >> (n & 7) in byte n >> 3, so bit 10 is
   0x20 in byte 1. Returns the bit's earlier state. */
bool OSAtomicTestAndSet(uint32_t, volatile void *);
bool OSAtomicTestAndSetBarrier(uint32_t, volatile void *);
bool OSAtomicTestAndClear(uint32_t, volatile void *);
bool OSAtomicTestAndClearBarrier(uint32_t, volatile void *);
void OSMemoryBarrier(void);
void OSSpinLockLock(volatile OSSpinLock *);
void OSSpinLockUnlock(volatile OSSpinLock *);
bool OSSpinLockTry(volatile OSSpinLock *);
int32_t OSAtomicOr32Orig(uint32_t, volatile uint32_t *);
int32_t OSAtomicOr32OrigBarrier(uint32_t, volatile uint32_t *);
int32_t OSAtomicAnd32Orig(uint32_t, volatile uint32_t *);
int32_t OSAtomicAnd32OrigBarrier(uint32_t, volatile uint32_t *);
int32_t OSAtomicXor32(uint32_t, volatile uint32_t *);
int32_t OSAtomicXor32Barrier(uint32_t, volatile uint32_t *);
int32_t OSAtomicXor32Orig(uint32_t, volatile uint32_t *);
int32_t OSAtomicXor32OrigBarrier(uint32_t, volatile uint32_t *);
bool OSAtomicCompareAndSwapLong(long, long, volatile long *);
bool OSAtomicCompareAndSwapLongBarrier(long, long, volatile long *);
typedef struct {
    void *opaque1;
    long opaque2;
} OSQueueHead;
#define OS_ATOMIC_QUEUE_INIT {NULL, 0}
/* The size_t is the byte offset of the link pointer inside the element; enqueue and dequeue must
   use the same one. Elements come back last in, first out. */
void OSAtomicEnqueue(OSQueueHead *, void *, size_t);
void *OSAtomicDequeue(OSQueueHead *, size_t);
__END_DECLS
#endif
