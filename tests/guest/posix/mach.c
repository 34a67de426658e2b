/* Mach ports, messages, thread control, task information, dynamic loading, images and backtraces
   from guest code, one line per case. */
#include <dlfcn.h>
#include <execinfo.h>
#include <mach-o/dyld.h>
#include <mach/mach.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

/* Exercises Mach messages, threads, exception ports, task queries, the dynamic loader and
   backtraces from one long main that prints a line per case. The two receive ports are allocated
   first and are shared with the messaging threads, which report through an int that main reads
   after joining them. Messages are a 24-byte header and a 40-byte body, and the size given to each
   call decides how much of that travels. Sections lean on what earlier ones leave behind: the
   timeout cases need port_a empty, and the thread listing needs the earlier threads joined. */
typedef struct {
  mach_msg_header_t header;
  char body[40];
} message_t;

static mach_port_t port_a, port_b;

static double now(void) {
  struct timeval t;
  gettimeofday(&t, NULL);
  return t.tv_sec + t.tv_usec / 1e6;
}

/* The size counts the header, so 36 carries 12 bytes of body, enough for "round trip" and its
   terminator, while 24 sends the header alone and leaves the text behind. The text must fit in the
   40-byte body with its terminator. */
static kern_return_t send_to(mach_port_t port, const char *text, mach_msg_size_t size) {
  message_t m;
  memset(&m, 0, sizeof m);
  m.header.msgh_bits = 0x13;
  m.header.msgh_remote_port = port;
  m.header.msgh_id = 77;
  strcpy(m.body, text);
  return mach_msg(&m.header, MACH_SEND_MSG, size, 0, 0, 0, 0);
}

/* Clearing the buffer first means a failed receive shows an empty body and a short message stays
   terminated. The timeout, in milliseconds, counts only when MACH_RCV_TIMEOUT is in option; with
   option 0 the call waits until a message arrives. */
static kern_return_t receive_from(mach_port_t port, message_t *m, mach_msg_size_t size, int option, unsigned timeout) {
  memset(m, 0, sizeof *m);
  return mach_msg(&m->header, MACH_RCV_MSG | option, 0, size, port, timeout, 0);
}

/* Stores 1 if the wait ended with the timeout code after roughly 50 ms. The lower bound of 45 ms
   allows for clock rounding and the upper one for a slow scheduler. A message left on port_a would
   end the wait early and give 0. */
static void *timeout_thread(void *arg) {
  message_t m;
  double t0 = now();
  kern_return_t kr = receive_from(port_a, &m, sizeof m, MACH_RCV_TIMEOUT, 50);
  double took = now() - t0;
  *(int *)arg = kr == MACH_RCV_TIMED_OUT && took >= 0.045 && took < 1.0;
  return NULL;
}

/* One mach_msg call sends to port_a and then waits on port_b, using the same buffer both ways, so
   "request" must have been replaced by "reply" for the result to be 1. There is no timeout: the
   thread stays blocked until main answers. */
static void *send_receive_thread(void *arg) {
  message_t m;
  memset(&m, 0, sizeof m);
  m.header.msgh_remote_port = port_a;
  strcpy(m.body, "request");
  kern_return_t kr = mach_msg(&m.header, MACH_SEND_MSG | MACH_RCV_MSG, sizeof m, sizeof m, port_b, 0, 0);
  *(int *)arg = kr == 0 && strcmp(m.body, "reply") == 0;
  return NULL;
}

/* Each has a single writer, the thread for counter and main for stop. volatile makes the loop read
   stop on each pass and lets main see counter move. */
static volatile int counter, stop;
static void *counting_thread(void *arg) {
  (void)arg;
  while (!stop) counter++;
  return NULL;
}

/* Not static, so that dlsym can find it by name, and not inlined, so that it keeps an address and
   symbol of its own for dladdr. */
__attribute__((noinline)) int helper_function(int x) { return x * 3 + 1; }

/* The array has four slots but backtrace is told of one, so a write past the limit would show in
   frames[1]. */
__attribute__((noinline)) static int one_frame(void) {
  void *frames[4] = {0, 0, 0, 0};
  int n = backtrace(frames, 1);
  Dl_info info;
  dladdr(frames[0], &info);
  printf("backtrace size 1: %d caller %s, second slot untouched %d\n", n, info.dli_sname, frames[1] == 0);
  return n;
}

__attribute__((noinline)) static int inner_frames(void) {
  void *frames[8];
  int n = backtrace(frames, 8);
  char **lines = backtrace_symbols(frames, n < 3 ? n : 3);
  printf("backtrace: at least 3 frames %d\n", n >= 3);
  for (int i = 0; i < 3 && i < n; i++) {
    /* Skips the fixed columns of a line: 4 characters of index, 35 of image name, a space, a
       10-character address and a space, which puts the symbol at offset 51. Printing stops at " +
       " because the offset after it changes with the build. */
    const char *symbol = lines[i] + 4 + 35 + 1 + 10 + 1;
    printf("  line %d: index '%.4s' image '%.9s' symbol %.*s\n", i, lines[i], lines[i] + 4,
           (int)(strstr(symbol, " + ") ? strstr(symbol, " + ") - symbol : (long)strlen(symbol)), symbol);
  }
  /* backtrace_symbols returns the pointers and their texts in one block, so a single free releases
     them all. */
  free(lines);
  return n;
}

/* Adding 1 after the call keeps it from becoming a tail call, so this function's own frame stays
   on the stack. main's test for more than 3 then means at least 3 frames. */
__attribute__((noinline)) static int outer_frames(void) { return inner_frames() + 1; }

int main(void) {
  /* ports and messages */
  mach_port_allocate(mach_task_self(), MACH_PORT_RIGHT_RECEIVE, &port_a);
  mach_port_allocate(mach_task_self(), MACH_PORT_RIGHT_RECEIVE, &port_b);
  mach_port_t bad = 0;
  printf("ports: a 0x%x b 0x%x, right 5 %d name %u\n", port_a, port_b,
         mach_port_allocate(mach_task_self(), 5, &bad), bad);
  message_t m;
  kern_return_t s = send_to(port_a, "round trip", 36);
  kern_return_t r = receive_from(port_a, &m, sizeof m, 0, 0);
  printf("round trip: send %d receive %d size %u id %d remote 0x%x bits 0x%x body '%s'\n", s, r, m.header.msgh_size,
         m.header.msgh_id, m.header.msgh_remote_port, m.header.msgh_bits, m.body);
  send_to(port_a, "large", 40);
  /* The 40-byte message does not fit the 24 bytes offered here. The next receive has room but no
     timeout, so it comes back only if the refused message is still queued. */
  r = receive_from(port_a, &m, 24, 0, 0);
  kern_return_t r2 = receive_from(port_a, &m, sizeof m, 0, 0);
  printf("too large: 0x%x then %d '%s' size %u\n", r, r2, m.body, m.header.msgh_size);
  printf("invalid: send 0x%x receive 0x%x\n", send_to(0x4444, "x", 24), receive_from(0x4444, &m, sizeof m, 0, 0));
  double t0 = now();
  /* A timeout of 0 turns the receive into a poll; port_a has been drained by the cases above. */
  r = receive_from(port_a, &m, sizeof m, MACH_RCV_TIMEOUT, 0);
  printf("timeout 0: 0x%x at once %d\n", r, now() - t0 < 0.05);

  int ok = 0;
  pthread_t t;
  pthread_create(&t, NULL, timeout_thread, &ok);
  pthread_join(t, NULL);
  printf("timeout 50 ms on a secondary thread: %d\n", ok);

  ok = 0;
  pthread_create(&t, NULL, send_receive_thread, &ok);
  /* Gives the thread time to send its request and block on port_b. The first receive then takes
     the request and the second should find the port empty, which shows that the message was sent
     once. */
  usleep(30000);
  kern_return_t first = receive_from(port_a, &m, sizeof m, MACH_RCV_TIMEOUT, 0);
  kern_return_t second = receive_from(port_a, &m, sizeof m, MACH_RCV_TIMEOUT, 0);
  /* Must come before the join, since the thread cannot finish without a reply. */
  send_to(port_b, "reply", sizeof m);
  pthread_join(t, NULL);
  printf("blocked send-and-receive: one request %d then 0x%x, reply received %d\n", first, second, ok);

  printf("port rights: insert %d other %d unknown %d, mod_refs task %d/%d other %d, deallocate %d task %d\n",
         mach_port_insert_right(mach_task_self(), port_a, port_a, MACH_MSG_TYPE_MAKE_SEND),
         mach_port_insert_right(mach_task_self(), port_a, port_b, MACH_MSG_TYPE_MAKE_SEND),
         mach_port_insert_right(mach_task_self(), 0x4444, 0x4444, MACH_MSG_TYPE_MAKE_SEND),
         mach_port_mod_refs(mach_task_self(), mach_task_self(), 1, 1),
         mach_port_mod_refs(mach_task_self(), mach_task_self(), 5, 1), mach_port_mod_refs(mach_task_self(), port_a, 1, 1),
         mach_port_deallocate(mach_task_self(), port_a), mach_port_deallocate(mach_task_self(), mach_task_self()));
  /* The reply port is kept per thread, so repeated calls give the same name until it is
     deallocated. */
  mach_port_t reply = mig_get_reply_port();
  int same_reply = mig_get_reply_port() == reply;
  mig_dealloc_reply_port(reply);
  printf("reply port: same %d, after dealloc new %d, send to old 0x%x\n", same_reply, mig_get_reply_port() != reply,
         send_to(reply, "x", 24));

  /* threads */
  thread_act_array_t threads;
  /* task_threads returns a newly allocated array of 4-byte port names, which the caller hands back
     with vm_deallocate, 4 * count bytes long. */
  mach_msg_type_number_t count = 0;
  kern_return_t tk = task_threads(mach_task_self(), &threads, &count);
  printf("task_threads: %d count %u main %d\n", tk, count, threads[0] == mach_thread_self());
  char *heap = malloc(16);
  strcpy(heap, "kept");
  printf("vm_deallocate: array %d, other range %d '%s'\n",
         vm_deallocate(mach_task_self(), (vm_address_t)threads, 4 * count),
         vm_deallocate(mach_task_self(), (vm_address_t)heap, 16), heap);
  free(heap);

  pthread_create(&t, NULL, counting_thread, NULL);
  usleep(20000);
  mach_port_t tp = pthread_mach_thread_np(t);
  task_threads(mach_task_self(), &threads, &count);
  /* Holds only with exactly two threads, main first, so the threads of the message cases must be
     gone by now. */
  int listed = count == 2 && threads[1] == tp;
  vm_deallocate(mach_task_self(), (vm_address_t)threads, 4 * count);
  kern_return_t su = thread_suspend(tp);
  /* Two readings 20 ms apart are equal if the thread is really suspended; the third, taken after
     the resume, must be larger. */
  int c1 = counter;
  usleep(20000);
  int c2 = counter;
  arm_thread_state_t state;
  memset(&state, 0, sizeof state);
  /* The count goes in as the room available and comes out as the words written. The ARM state has
     17 words, r0 to r12, sp, lr, pc and cpsr, so the 16 used below is one short. */
  count = ARM_THREAD_STATE_COUNT;
  kern_return_t gs = thread_get_state(tp, ARM_THREAD_STATE, (thread_state_t)&state, &count);
  mach_msg_type_number_t small = 16;
  kern_return_t gs_small = thread_get_state(tp, ARM_THREAD_STATE, (thread_state_t)&state, &small);
  kern_return_t re = thread_resume(tp);
  /* One suspend is undone by one resume, so this second call finds nothing to undo. */
  kern_return_t re2 = thread_resume(tp);
  usleep(20000);
  int c3 = counter;
  /* Set only after the resume: a suspended thread could not see it and the join would hang. */
  stop = 1;
  pthread_join(t, NULL);
  printf("suspend: listed %d, %d stopped %d, get_state %d count %u sp on its stack %d pc set %d, count 16 %d, "
         "resume %d again %d, counting again %d\n",
         listed, su, c1 == c2, gs, count, state.sp >= 0x30000000 && state.sp < 0x40000000, state.pc != 0, gs_small, re,
         re2, c3 > c2);
  count = ARM_THREAD_STATE_COUNT;
  gs = thread_get_state(mach_thread_self(), ARM_THREAD_STATE, (thread_state_t)&state, &count);
  printf("get_state of the calling thread: %d sp 0x%x, unknown port %d, resume unknown %d, suspend unknown %d\n", gs,
         state.sp & 0xF0000000, thread_get_state(0x4444, ARM_THREAD_STATE, (thread_state_t)&state, &count),
         thread_resume(0x4444), thread_suspend(0x4444));

  /* exception ports */
  task_set_exception_ports(mach_task_self(), 0x6, port_a, EXCEPTION_DEFAULT, ARM_THREAD_STATE);
  exception_mask_t masks[4];
  mach_port_t ports[4];
  exception_behavior_t behaviors[4];
  thread_state_flavor_t flavors[4];
  /* Goes in as the length of the four arrays and comes out as the number of entries filled, so it
     is set again before the second swap. */
  count = 4;
  task_swap_exception_ports(mach_task_self(), 0x2, port_b, EXCEPTION_DEFAULT, ARM_THREAD_STATE, masks, &count, ports,
                            behaviors, flavors);
  printf("swap: %u old [0x%x 0x%x %d %d]", count, masks[0], ports[0], behaviors[0], flavors[0]);
  count = 4;
  /* The first swap moved bit 0x2 to port_b and left 0x4 with port_a, so asking for 0x6 finds two
     different old settings to list. */
  task_swap_exception_ports(mach_task_self(), 0x6, port_a, EXCEPTION_DEFAULT, ARM_THREAD_STATE, masks, &count, ports,
                            behaviors, flavors);
  printf(", list then %u [0x%x 0x%x] [0x%x 0x%x]\n", count, masks[0], ports[0], masks[1], ports[1]);

  /* task_info, memory, error texts */
  struct task_basic_info info;
  /* Filling with 0xff makes suspend_count read -1 unless task_info writes it. The record is 8
     words long, so a count of 7 is too small. */
  memset(&info, 0xff, sizeof info);
  count = 7;
  kern_return_t ti7 = task_info(mach_task_self(), TASK_BASIC_INFO, (task_info_t)&info, &count);
  int untouched = info.suspend_count == -1;
  count = 8;
  kern_return_t ti8 = task_info(mach_task_self(), TASK_BASIC_INFO, (task_info_t)&info, &count);
  /* Three 64-bit sizes and two time values of two words each fill words 0 to 9, which makes the
     policy word 10. */
  int big[12];
  mach_msg_type_number_t count12 = 12;
  kern_return_t ti20 = task_info(mach_task_self(), MACH_TASK_BASIC_INFO, (task_info_t)big, &count12);
  printf("task_info: count 7 %d untouched %d, count 8 %d count %u virtual 0x%x resident at least 8 MiB %d policy %d; "
         "flavor 20 %d count %u policy %d\n",
         ti7, untouched, ti8, count, info.virtual_size, info.resident_size >= 0x800000, info.policy, ti20, count12,
         big[10]);
  char from[8] = "source", to[8] = "";
  vm_size_t out = 0;
  printf("vm_read_overwrite: %d '%s' %u, bad %d\n",
         vm_read_overwrite(mach_task_self(), (vm_address_t)from, 7, (vm_address_t)to, &out), to, out,
         vm_read_overwrite(mach_task_self(), 0, 4, (vm_address_t)to, &out));
  const char *e15 = mach_error_string(15);
  printf("mach_error_string: '%s' '%s' '%s' '%s' same %d\n", mach_error_string(0), e15, mach_error_string(49),
         mach_error_string(1234), mach_error_string(15) == e15);
  printf("NDR_record: int_rep %d char_rep %d\n", NDR_record.int_rep, NDR_record.char_rep);

  /* dynamic loading */
  void *h1 = dlopen("/usr/lib/libSystem.B.dylib", RTLD_NOW);
  void *h2 = dlopen("/usr/lib/libSystem.B.dylib", RTLD_LAZY);
  printf("dlopen libSystem: %s same %d, NULL %p, error %p\n", h1 ? "handle" : "NULL", h1 == h2, dlopen(NULL, 0),
         (void *)dlerror());
  void *z = dlopen("/usr/lib/libz.dylib", RTLD_NOW);
  /* Taken before the next dlerror call, because dlerror hands out a message once and then returns
     NULL until another failure. */
  const char *e1 = dlerror();
  printf("dlopen libz: %s error '%s' then %p\n", z ? "handle" : "NULL", e1, (void *)dlerror());
  printf("dlopen relative %p, /Library %p, framework %s\n", dlopen("libSystem.B.dylib", 1),
         dlopen("/Library/Frameworks/UIKit.framework/UIKit", 1),
         dlopen("/System/Library/Frameworks/UIKit.framework/UIKit", 1) ? "handle" : "NULL");
  /* Discards any message left by the dlopen calls above, so it cannot be mistaken for one from
     dlsym. */
  dlerror();
  void *(*mallocp)(size_t) = malloc;
  printf("dlsym: malloc %d, own function %d, unknown %p, error %p\n", dlsym(RTLD_DEFAULT, "malloc") == (void *)mallocp,
         dlsym(h1, "helper_function") == (void *)helper_function, dlsym(h1, "no_such_symbol_here"), (void *)dlerror());

  /* images */
  Dl_info dl;
  memset(&dl, 0, sizeof dl);
  /* A Thumb function's pointer has bit 0 set, while the symbol starts at the even address: a
     pointer of 0x2f01 belongs to 0x2f00. Hence the mask in the comparison. The 4 bytes added make
     this a lookup from inside the function. */
  int da = dladdr((const char *)helper_function + 4, &dl);
  printf("dladdr Thumb function: %d name %s start %d base %d path ends %d\n", da, dl.dli_sname,
         dl.dli_saddr == (void *)((unsigned long)helper_function & ~1ul), dl.dli_fbase == _dyld_get_image_header(0),
         strstr(dl.dli_fname, "/PosixMach.app/PosixMach") != NULL);
  /* Kept to compare pointers, not text: a second address in the same function should give the very
     same string. */
  const char *first_name = dl.dli_sname;
  dladdr((const char *)helper_function + 2, &dl);
  char *heap2 = malloc(8);
  /* Marker values that are never followed; a heap address belongs to no image, so dladdr should
     leave them as they are. */
  Dl_info untouched_info = {(const char *)1, (void *)2, (const char *)3, (void *)4};
  printf("dladdr: same name text %d, heap %d untouched %d\n", dl.dli_sname == first_name, dladdr(heap2, &untouched_info),
         untouched_info.dli_fname == (const char *)1);
  free(heap2);
  const unsigned *header = (const unsigned *)_dyld_get_image_header(0);
  printf("images: count %u header magic 0x%x, image 1 %p, name ends %d same %d, name 1 %p\n", _dyld_image_count(),
         header[0], (void *)_dyld_get_image_header(1), strstr(_dyld_get_image_name(0), "/PosixMach") != NULL,
         _dyld_get_image_name(0) == _dyld_get_image_name(0), (void *)_dyld_get_image_name(1));

  /* backtraces */
  one_frame();
  printf("outer result %d\n", outer_frames() > 3);
  void *low[1] = {(void *)0x800};
  char **lines = backtrace_symbols(low, 1);
  printf("below the first symbol: '%s'\n", lines[0]);
  free(lines);
  void *two[2] = {(void *)0x800, (void *)0x900};
  /* backtrace_symbols_fd writes straight to descriptor 1, past stdio's buffer. Without the flush
     its lines could come out ahead of earlier printf output. */
  fflush(stdout);
  backtrace_symbols_fd(two, 2, 1);
  backtrace_symbols_fd(two, 0, 1);
  printf("backtrace size 0: %d\n", backtrace(low, 0));
  return 0;
}
