/* Guest SDK: named POSIX semaphores. */
#ifndef _VH_SEMAPHORE_H
#define _VH_SEMAPHORE_H
#include <sys/types.h>
#include <fcntl.h>
__BEGIN_DECLS
typedef int sem_t;
#define SEM_FAILED ((sem_t *)-1)
sem_t *sem_open(const char *, int, ...);
int sem_close(sem_t *);
int sem_unlink(const char *);
int sem_post(sem_t *);
int sem_wait(sem_t *);
int sem_trywait(sem_t *);
int sem_init(sem_t *, int, unsigned int);
int sem_destroy(sem_t *);
int sem_getvalue(sem_t *, int *);
__END_DECLS
#endif
