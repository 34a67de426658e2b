/* Guest SDK: malloc zones. */
#ifndef _VH_MALLOC_MALLOC_H
#define _VH_MALLOC_MALLOC_H
#include <stddef.h>
#include <sys/cdefs.h>
/* Allocates memory from separate heaps called zones, and inspects or tunes them. Zone calls mirror
   the standard allocator with the zone as first argument, and a block should go back to the zone
   it came from. */
__BEGIN_DECLS
typedef struct _malloc_zone_t {
    void *reserved1, *reserved2;
    void *size, *malloc, *calloc, *valloc, *free, *realloc, *destroy;
    const char *zone_name;
    void *batch_malloc, *batch_free, *introspect;
    unsigned version;
    void *memalign, *free_definite_size, *pressure_relief;
} malloc_zone_t;
typedef struct {
    unsigned blocks_in_use;
    size_t size_in_use;
    size_t max_size_in_use;
    size_t size_allocated;
} malloc_statistics_t;
malloc_zone_t *malloc_default_zone(void);
malloc_zone_t *malloc_default_purgeable_zone(void);
malloc_zone_t *malloc_create_zone(size_t, unsigned);
void malloc_destroy_zone(malloc_zone_t *);
void *malloc_zone_malloc(malloc_zone_t *, size_t);
void *malloc_zone_calloc(malloc_zone_t *, size_t, size_t);
void *malloc_zone_valloc(malloc_zone_t *, size_t);
void *malloc_zone_realloc(malloc_zone_t *, void *, size_t);
void *malloc_zone_memalign(malloc_zone_t *, size_t, size_t);
void malloc_zone_free(malloc_zone_t *, void *);
/* Returns how many blocks were obtained, which may be fewer than asked for; only that many array
   entries are valid. */
unsigned malloc_zone_batch_malloc(malloc_zone_t *, size_t, void **, unsigned);
void malloc_zone_batch_free(malloc_zone_t *, void **, unsigned);
/* Null means that no registered zone owns the pointer. */
malloc_zone_t *malloc_zone_from_ptr(const void *);
const char *malloc_get_zone_name(malloc_zone_t *);
void malloc_set_zone_name(malloc_zone_t *, const char *);
void malloc_zone_statistics(malloc_zone_t *, malloc_statistics_t *);
int malloc_zone_check(malloc_zone_t *);
void malloc_zone_print(malloc_zone_t *, int);
void malloc_zone_log(malloc_zone_t *, void *);
size_t malloc_zone_pressure_relief(malloc_zone_t *, size_t);
void malloc_zone_register(malloc_zone_t *);
void malloc_zone_unregister(malloc_zone_t *);
void malloc_make_purgeable(void *);
/* A nonzero result means the contents were discarded while purgeable and must be rebuilt. */
int malloc_make_nonpurgeable(void *);
size_t malloc_size(const void *);
__END_DECLS
#endif
