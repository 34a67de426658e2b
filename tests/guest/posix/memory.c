/* Malloc zones, the Mach memory and clock calls, the image's segments and sections and the C
   runtime's start-up globals, one line per case. */
#include <crt_externs.h>
#include <errno.h>
#include <mach-o/dyld.h>
#include <mach-o/getsect.h>
#include <mach/mach.h>
#include <malloc/malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Checks malloc zones, Mach memory and clocks, the loaded image's sections and the start-up
   globals in four groups that main runs one after another, printing mostly yes-or-no tests because
   addresses and times differ between runs. Each group makes what it needs, and the first two give
   back their blocks, zone and pages. This variable has a non-zero initial value, which places it
   in __DATA,__data, where the image group looks for it. */
static int initialised_data = 42;

static void zones(void) {
  malloc_zone_t *def = malloc_default_zone();
  printf("default zone: %s version %u, same again %d, purgeable: %s\n", malloc_get_zone_name(def), def->version,
         malloc_default_zone() == def, malloc_get_zone_name(malloc_default_purgeable_zone()));
  void *plain = malloc(10);
  printf("from_ptr: malloc'd block in the default zone %d, a stack address %s\n", malloc_zone_from_ptr(plain) == def,
         malloc_zone_from_ptr(&def) ? "zone" : "NULL");
  free(plain);
  malloc_zone_t *z = malloc_create_zone(0, 0);
  /* A new zone may have no name, and NULL must not reach %s. */
  printf("created zone: name %s", malloc_get_zone_name(z) ? malloc_get_zone_name(z) : "NULL");
  malloc_set_zone_name(z, "mine");
  printf(", named %s\n", malloc_get_zone_name(z));
  char *a = malloc_zone_malloc(z, 100);
  int *c = malloc_zone_calloc(z, 4, sizeof(int));
  strcpy(a, "kept");
  /* Growing from 100 to 5000 bytes may move the block, so the pointer is replaced; the text must
     survive the move. */
  a = malloc_zone_realloc(z, a, 5000);
  printf("zone blocks: from_ptr %d %d, calloc zeroed %d, realloc kept \"%s\", size %d\n", malloc_zone_from_ptr(a) == z,
         malloc_zone_from_ptr(c) == z, c[0] == 0 && c[3] == 0, a, malloc_size(a) >= 5000);
  malloc_statistics_t st;
  /* Counts this zone only, which holds a and c at this point. */
  malloc_zone_statistics(z, &st);
  printf("statistics: %u blocks, %lu bytes in use\n", st.blocks_in_use, (unsigned long)st.size_in_use);
  void *aligned = malloc_zone_memalign(z, 256, 10), *page = malloc_zone_valloc(z, 10);
  /* An address is a multiple of 256 when its low 8 bits are zero, hence the mask 255. 24 is not a
     power of two, so it is no valid alignment. 0x10000 * 0x10000 is 2 to the 32nd, which wraps to
     0 in a 32-bit size_t, so calloc has to refuse it instead of returning a tiny block. */
  printf("memalign 256: %d, valloc: %d, bad alignment: %s, calloc overflow: %s\n", ((unsigned long)aligned & 255) == 0,
         ((unsigned long)page & 4095) == 0, malloc_zone_memalign(z, 24, 10) ? "block" : "NULL",
         malloc_zone_calloc(z, 0x10000, 0x10000) ? "block" : "NULL");
  void *batch[4] = {0};
  unsigned made = malloc_zone_batch_malloc(z, 32, batch, 4);
  printf("batch_malloc: %u, all from the zone %d\n", made,
         malloc_zone_from_ptr(batch[0]) == z && malloc_zone_from_ptr(batch[3]) == z);
  malloc_zone_batch_free(z, batch, 4);
  /* Plain free finds the zone that owns the block. With c and the batch of four gone, a, aligned
     and page remain, so the next statistics should count 3. */
  free(c);
  malloc_zone_statistics(z, &st);
  printf("after batch_free and a plain free: %u blocks\n", st.blocks_in_use);
  printf("check %d, pressure relief %lu, nonpurgeable %d\n", malloc_zone_check(z),
         (unsigned long)malloc_zone_pressure_relief(z, 0), malloc_make_nonpurgeable(aligned));
  malloc_zone_free(z, page);
  /* Releases what is still in the zone, here a and aligned, so neither may be used or freed
     afterwards. */
  malloc_destroy_zone(z);
  void *after = malloc(100);
  printf("after destroy: a new block is the default zone's %d\n", malloc_zone_from_ptr(after) == def);
  free(after);
}

static void mach_memory(void) {
  vm_address_t region = 0;
  kern_return_t kr = vm_allocate(mach_task_self(), &region, 5000, VM_FLAGS_ANYWHERE);
  /* The 5000 bytes are rounded up to two 4096-byte pages, so byte 8191, the last of the second
     page, can be read and must be zero. */
  printf("vm_allocate: %d page aligned %d zeroed %d\n", kr, (region & 4095) == 0,
         ((char *)region)[0] == 0 && ((char *)region)[8191] == 0);
  /* The address argument is written by vm_allocate, so a copy is passed and region stays usable.
     The fixed request asks for pages that are already taken. */
  vm_address_t fixed = region;
  printf("vm_allocate fixed: %d, size 0: %d, vm_protect: %d\n", vm_allocate(mach_task_self(), &fixed, 4096, VM_FLAGS_FIXED),
         vm_allocate(mach_task_self(), &fixed, 0, VM_FLAGS_ANYWHERE),
         vm_protect(mach_task_self(), region, 4096, 0, VM_PROT_READ));
  strcpy((char *)region, "mach bytes");
  vm_address_t copy = 0;
  mach_msg_type_number_t count = 0;
  /* 11 bytes take in the ten characters and the terminator. vm_read puts them in new memory, which
     the caller has to deallocate. */
  kr = vm_read(mach_task_self(), region, 11, &copy, &count);
  printf("vm_read: %d count %u \"%s\" a copy %d\n", kr, count, (char *)copy, copy != region);
  /* Four bytes without a terminator overwrite just the first word, which leaves "MACH bytes". */
  kr = vm_write(mach_task_self(), region, (vm_address_t) "MACH", 4);
  printf("vm_write: %d \"%s\", to address 0: %d\n", kr, (char *)region, vm_write(mach_task_self(), 0, copy, 4));
  vm_deallocate(mach_task_self(), copy, count);
  vm_deallocate(mach_task_self(), region, 5000);
  mach_port_name_t port;
  mach_port_allocate(mach_task_self(), 1, &port);
  printf("mach_port_destroy: %d, again %d\n", mach_port_destroy(mach_task_self(), port),
         mach_port_destroy(mach_task_self(), port));
  clock_serv_t system_clock, calendar, again;
  host_get_clock_service(mach_host_self(), SYSTEM_CLOCK, &system_clock);
  host_get_clock_service(mach_host_self(), CALENDAR_CLOCK, &calendar);
  host_get_clock_service(mach_host_self(), SYSTEM_CLOCK, &again);
  mach_timespec_t up, now;
  clock_get_time(system_clock, &up);
  clock_get_time(calendar, &now);
  /* The system clock counts from boot and the calendar clock from 1970; 1325376000 is the start of
     2012 in UTC. */
  printf("clocks: same port again %d, up over an hour %d, calendar after 2012 %d, nanoseconds in range %d, bad id %d\n",
         again == system_clock, up.tv_sec >= 3600, now.tv_sec > 1325376000u, up.tv_nsec >= 0 && up.tv_nsec < 1000000000,
         host_get_clock_service(mach_host_self(), 7, &again));
  /* The 9s show which words thread_policy_get fills. get_default goes in as 0 to ask for the
     thread's current policy and comes back telling whether the defaults were given. */
  int policy[4] = {9, 9, 9, 9}, get_default = 0;
  mach_msg_type_number_t n = 4;
  kr = thread_policy_get(mach_thread_self(), THREAD_TIME_CONSTRAINT_POLICY, policy, &n, &get_default);
  printf("thread_policy_get time constraint: %d count %u %d %d %d %d default %d", kr, n, policy[0], policy[1], policy[2],
         policy[3], get_default);
  /* n is the room on entry and the words filled on return; the extended policy has a single word. */
  n = 1;
  kr = thread_policy_get(mach_thread_self(), THREAD_EXTENDED_POLICY, policy, &n, &get_default);
  printf("; extended: %d timeshare %d; flavor 9: %d\n", kr, policy[0],
         thread_policy_get(mach_thread_self(), 9, policy, &n, &get_default));
}

static void image(void) {
  const struct section *text = getsectbyname("__TEXT", "__text");
  /* The addr field is a link-time address, so comparing it with a pointer works only if the image
     was not moved, which the slide printed further down tells. The range excludes its end, addr +
     size. */
  printf("getsectbyname __TEXT,__text: %s %s, holds main %d\n", text->segname, text->sectname,
         (unsigned long)&image >= text->addr && (unsigned long)&image < text->addr + text->size);
  unsigned long size = 0, data_size = 0;
  char *data = getsectdata("__DATA", "__data", &data_size);
  printf("getsectdata __DATA,__data: holds a global %d, size set %d; missing: %s\n",
         (char *)&initialised_data >= data && (char *)&initialised_data < data + data_size, data_size > 0,
         getsectdata("__DATA", "__nothing", &size) ? "found" : "NULL");
  const struct mach_header *mh = _dyld_get_image_header(0);
  uint8_t *same = getsectiondata(mh, "__TEXT", "__text", &size);
  const struct segment_command *seg = getsegbyname("__TEXT");
  unsigned long segsize = 0;
  uint8_t *segdata = getsegmentdata(mh, "__TEXT", &segsize);
  /* The Mach header lies at the very start of __TEXT, so the segment's address and the header's
     must agree. */
  printf("getsectiondata same %d; getsegbyname __TEXT: %s starts at the header %d, getsegmentdata same %d; missing %s\n",
         same == (uint8_t *)text->addr, seg->segname, seg->vmaddr == (unsigned long)mh, segdata == (uint8_t *)seg->vmaddr && segsize == seg->vmsize,
         getsegbyname("__NOTHING") ? "found" : "NULL");
  printf("get_etext ends the text %d, get_edata ends the data %d, get_end past both %d, slide %ld\n",
         get_etext() == text->addr + text->size, get_edata() == (unsigned long)data + data_size,
         get_end() >= get_edata() && get_end() > get_etext(), (long)_dyld_get_image_vmaddr_slide(0));
  printf("NSVersionOfRunTimeLibrary System 0x%x, UIKit %d\n", NSVersionOfRunTimeLibrary("System"),
         NSVersionOfRunTimeLibrary("UIKit"));
}

static void startup(void) {
  char **argv = *_NSGetArgv();
  /* Compares only the last 11 characters, the length of "PosixMemory", so the directory in front
     may vary. argv[0] must be at least that long. */
  printf("argc %d, argv[0] ends in the executable %d, argv[1] %s\n", *_NSGetArgc(),
         strcmp(argv[0] + strlen(argv[0]) - strlen("PosixMemory"), "PosixMemory") == 0, argv[1] ? argv[1] : "NULL");
  printf("environ is _NSGetEnviron's %d, holds HOME %d\n", *_NSGetEnviron() == environ,
         environ[0] != NULL && getenv("HOME") != NULL);
  printf("progname %s", *_NSGetProgname());
  /* setprogname keeps what follows the last slash, here "renamed". */
  setprogname("/some/where/renamed");
  printf(", after setprogname %s %s\n", getprogname(), *_NSGetProgname());
  /* putenv stores the pointer and not a copy, so the text must outlive this function and be
     writable; hence a static array. */
  static char var[] = "POSIX_TEST=one";
  printf("putenv: %d %s", putenv(var), getenv("POSIX_TEST"));
  /* Index 11 is the first character after "POSIX_TEST=", so the environment's value turns from
     "one" into "xne" without another putenv. */
  var[11] = 'x';
  printf(", the app's text is the value: %s; no '=': %d errno %d\n", getenv("POSIX_TEST"), putenv("JUSTNAME"), errno);
}

int main(void) {
  zones();
  mach_memory();
  image();
  startup();
  return 0;
}
