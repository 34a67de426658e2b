/* Offline sockets, name resolution and the device's system information from guest code, one line
   per case. The same program runs as an iPhone app and as an iPad app. */
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <mach-o/arch.h>
#include <mach-o/dyld.h>
#include <mach/mach.h>
#include <net/if.h>
#include <net/if_dl.h>
#include <netdb.h>
#include <netinet/if_ether.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/sysctl.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

/* Checks sockets, name lookups, interfaces, sysctl and host calls with no network needed, printing
   one line per case. Most of main works on a single stream socket whose state builds up: the binds
   and the non-blocking flag stay in force for the select and poll cases. Three threads then test
   blocking calls, and two of them are left waiting until the process ends. Lengths such as len,
   size and count are read and written by the calls they are passed to, so their value beforehand
   is part of a case. This path is where the one test file is created. */
#define DOC "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/Documents/"

/* Folds the result and errno into one number: -1 with errno 57 gives 57, while a success gives the
   call's own value. A positive number can therefore be an error or a count, depending on the call. */
static int err(int result) { return result < 0 ? errno : result; }

static double now(void) {
  struct timeval t;
  gettimeofday(&t, NULL);
  return t.tv_sec + t.tv_usec / 1e6;
}

/* res starts as the address 1, a marker that is never followed, so a failing call shows whether it
   wrote to the pointer. On success the list is walked and freed here. Each address is read as a
   sockaddr_in, so the output makes sense for IPv4 results. */
static void print_addrinfo(const char *label, const char *node, const char *service, const struct addrinfo *hints) {
  struct addrinfo *res = (struct addrinfo *)1;
  int r = getaddrinfo(node, service, hints, &res);
  printf("getaddrinfo %s: %d", label, r);
  if (r == 0) {
    for (struct addrinfo *ai = res; ai; ai = ai->ai_next) {
      struct sockaddr_in *sin = (struct sockaddr_in *)ai->ai_addr;
      printf(" [%d/%d/%d len %u %s:%d canon %s]", ai->ai_family, ai->ai_socktype, ai->ai_protocol, ai->ai_addrlen,
             inet_ntoa(sin->sin_addr), ntohs(sin->sin_port), ai->ai_canonname ? "set" : "NULL");
    }
    freeaddrinfo(res);
  } else {
    printf(" res %s", res == (struct addrinfo *)1 ? "untouched" : "written");
  }
  printf("\n");
}

static void sysctl_name(const char *name) {
  char buf[128];
  size_t len = sizeof buf;
  memset(buf, 0, sizeof buf);
  /* The length that comes back picks the format: 4 bytes print as an int and the rest as text,
     whose length includes the terminator. Length 8 alone does not prove a 64-bit number, since a
     seven-letter string such as "iPad2,1" also takes 8, so that case checks the name as well. */
  if (sysctlbyname(name, buf, &len, NULL, 0) != 0) {
    printf("  %s: errno %d\n", name, errno);
  } else if (len == 4) {
    printf("  %s: %d\n", name, *(int *)buf);
  } else if (len == 8 && strcmp(name, "hw.memsize") == 0) {
    printf("  %s: %llu\n", name, *(unsigned long long *)buf);
  } else {
    printf("  %s: '%s' (%u)\n", name, buf, (unsigned)len);
  }
}

/* Set only once the blocking call has come back, so a 0 read by main means that the thread is
   still waiting. */
static volatile int passed_accept, passed_poll;
static void *accept_thread(void *arg) {
  accept(*(int *)arg, NULL, NULL);
  passed_accept = 1;
  return NULL;
}
static void *poll_thread(void *arg) {
  struct pollfd p = {*(int *)arg, POLLIN, 0};
  /* A timeout of -1 waits without limit. */
  poll(&p, 1, -1);
  passed_poll = 1;
  return NULL;
}
/* Has no exit of its own: the loop ends when pthread_cancel takes effect in select, which comes
   round every 10 ms. */
static void *select_loop_thread(void *arg) {
  (void)arg;
  for (;;) {
    struct timeval tv = {0, 10000};
    select(0, NULL, NULL, NULL, &tv);
  }
  return NULL;
}

/* Offline lookups: protocols, services, reverse names, classful parts, interfaces and the
   message calls. */
static void lookups(void) {
  struct protoent *tcp = getprotobyname("tcp"), *udp = getprotobynumber(17);
  printf("getprotobyname tcp: %d alias %s; getprotobynumber 17: %s; unknown: %s %s\n", tcp->p_proto,
         tcp->p_aliases[0], udp->p_name, getprotobyname("xtp") ? "found" : "NULL",
         getprotobynumber(99) ? "found" : "NULL");
  /* Ports are passed and returned in network order: 443 is 0x01bb and goes in as 0xbb01 on a
     little-endian CPU. ntohs turns it back for printing. */
  struct servent *https = getservbyport(htons(443), "tcp");
  printf("getservbyport 443: %s port %d; 7: %s\n", https->s_name, ntohs(https->s_port),
         getservbyport(htons(7), "tcp") ? "found" : "NULL");
  struct in_addr lo = {htonl(0x7f000001)};
  printf("gethostbyname2: %s, gethostbyaddr: %s\n", gethostbyname2("localhost", AF_INET) ? "found" : "NULL",
         gethostbyaddr(&lo, 4, AF_INET) ? "found" : "NULL");
  struct sockaddr_in sin;
  memset(&sin, 0, sizeof sin);
  sin.sin_len = sizeof sin;
  sin.sin_family = AF_INET;
  sin.sin_port = htons(80);
  sin.sin_addr.s_addr = htonl(0x7f000001);
  char hostname[64], servname[16];
  int gr = getnameinfo((struct sockaddr *)&sin, sizeof sin, hostname, sizeof hostname, servname, sizeof servname, 0);
  printf("getnameinfo 127.0.0.1:80: %d %s %s", gr, hostname, servname);
  gr = getnameinfo((struct sockaddr *)&sin, sizeof sin, hostname, sizeof hostname, servname, sizeof servname,
                   NI_NUMERICHOST | NI_NUMERICSERV);
  printf("; numeric: %d %s %s\n", gr, hostname, servname);
  sin.sin_addr.s_addr = htonl(0x0a000001);
  printf("getnameinfo 10.0.0.1 name required: %d, numeric %d %s, small buffer %d, bad family %d\n",
         getnameinfo((struct sockaddr *)&sin, sizeof sin, hostname, sizeof hostname, NULL, 0, NI_NAMEREQD),
         getnameinfo((struct sockaddr *)&sin, sizeof sin, hostname, sizeof hostname, NULL, 0, 0), hostname,
         getnameinfo((struct sockaddr *)&sin, sizeof sin, hostname, 4, NULL, 0, 0),
         getnameinfo((struct sockaddr *)&sin, 8, hostname, sizeof hostname, NULL, 0, 0));
  /* One address each of class A, B and C, where the network part is 1, 2 or 3 bytes long.
     0x0a010203 splits into network 0xa and host 0x10203, 0xac100504 into 0xac10 and 0x504, and
     0xc0a80107 into 0xc0a801 and 0x7. */
  static const unsigned classful[] = {0x0a010203, 0xac100504, 0xc0a80107};
  for (unsigned i = 0; i < 3; i++) {
    struct in_addr in = {htonl(classful[i])};
    printf("inet_lnaof/netof %s: 0x%x 0x%x\n", inet_ntoa(in), inet_lnaof(in), inet_netof(in));
  }
  printf("inet_makeaddr(10, 0x10203): %s", inet_ntoa(inet_makeaddr(10, 0x10203)));
  printf(", (0xac10, 0x504): %s", inet_ntoa(inet_makeaddr(0xac10, 0x504)));
  printf(", (0xc0a801, 7): %s\n", inet_ntoa(inet_makeaddr(0xc0a801, 7)));
  /* inet_network gives each part one byte and returns host order: "10.1" is 0xa01, not 10.0.0.1. A
     leading 0 means octal, so "010.2.3" starts with 8, and a part over 255 or malformed text gives
     0xffffffff. */
  static const char *networks[] = {"10.1", "0x7f.1", "010.2.3", "256.1", "1.2.3.4.5", "", "9x"};
  printf("inet_network:");
  for (unsigned i = 0; i < sizeof networks / sizeof networks[0]; i++) printf(" %s=0x%x", networks[i], inet_network(networks[i]));
  printf("\n");
  printf("hstrerror: %s | %s | %s\n", hstrerror(0), hstrerror(1), hstrerror(9));
  struct if_nameindex *names = if_nameindex();
  printf("if_nameindex:");
  /* An entry with index 0 ends the array. */
  for (struct if_nameindex *n = names; n->if_index; n++) printf(" %u %s", n->if_index, n->if_name);
  printf("\n");
  if_freenameindex(names);
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  char word[8] = "hello";
  /* Sends five letters without a terminator; the zeroed got buffer supplies it on the other side. */
  struct iovec out = {word, 5};
  struct msghdr m;
  memset(&m, 0, sizeof m);
  m.msg_iov = &out;
  m.msg_iovlen = 1;
  ssize_t sent = sendmsg(pair[0], &m, 0);
  char got[8] = {0};
  struct iovec in = {got, sizeof got};
  /* The same header is used for receiving, so its vector must first point at the empty buffer. */
  m.msg_iov = &in;
  ssize_t received = recvmsg(pair[1], &m, 0);
  printf("socketpair sendmsg %ld recvmsg %ld \"%s\"", (long)sent, (long)received, got);
  send(pair[1], "back", 4, 0);
  /* got still holds "hello", and four new bytes over it would read as "backo". */
  memset(got, 0, sizeof got);
  printf(", send/recv %ld \"%s\"", (long)recv(pair[0], got, sizeof got, 0), got);
  int offline = socket(AF_INET, SOCK_STREAM, 0);
  /* Points the header back at the outgoing word, since the receive above left it on got. */
  m.msg_iov = &out;
  errno = 0;
  printf("; sendmsg offline %ld errno %d\n", (long)sendmsg(offline, &m, 0), errno);
  close(offline);
  close(pair[0]);
  close(pair[1]);
}

int main(void) {
  /* the socket error table */
  int s = socket(AF_INET, SOCK_STREAM, 0);
  printf("socket: %d, domain 17 %d\n", s, err(socket(17, SOCK_STREAM, 0)));
  struct sockaddr_in sin;
  memset(&sin, 0, sizeof sin);
  sin.sin_len = 16;
  sin.sin_family = AF_INET;
  sin.sin_port = htons(80);
  sin.sin_addr.s_addr = htonl(0x7f000001);
  char buf[32];
  /* Three kinds of descriptor go through the table: s, which has no peer, descriptor 1, which is
     standard output, and 40, which stands for a closed one. */
  printf("errors: connect %d, connect fd 1 %d, connect closed %d, send %d, recv %d, sendto %d, shutdown %d, "
         "getpeername %d, read %d, write %d\n",
         err(connect(s, (struct sockaddr *)&sin, 16)), err(connect(1, (struct sockaddr *)&sin, 16)),
         err(connect(40, (struct sockaddr *)&sin, 16)), err(send(s, "x", 1, 0)), err(recv(s, buf, 1, 0)),
         err(sendto(s, "x", 1, 0, (struct sockaddr *)&sin, 16)), err(shutdown(s, 2)),
         err(getpeername(s, (struct sockaddr *)&sin, NULL)), err(read(s, buf, 1)), err(write(s, "x", 1)));
  int file = open(DOC "f.txt", O_RDWR | O_CREAT | O_TRUNC);
  printf("not sockets: bind on a file %d, listen on 0 %d, listen %d, getsockname on a file %d\n",
         err(bind(file, (struct sockaddr *)&sin, 16)), err(listen(0, 1)), listen(s, 5),
         err(getsockname(file, (struct sockaddr *)&sin, NULL)));

  /* options */
  int value = -1;
  /* In and out: the room offered on entry, the bytes written on return. It is set to 4 again
     before each of the reads below. */
  socklen_t len = 4;
  getsockopt(s, SOL_SOCKET, SO_ERROR, &value, &len);
  printf("SO_ERROR: %d len %u\n", value, len);
  len = 4;
  getsockopt(s, SOL_SOCKET, SO_TYPE, &value, &len);
  printf("SO_TYPE: %d\n", value);
  /* 99 would remain if getsockopt reported nothing for an option that was never set. */
  value = 99;
  len = 4;
  getsockopt(s, SOL_SOCKET, SO_RCVBUF, &value, &len);
  printf("never set: %d len %u\n", value, len);
  /* Stored little-endian, the first four bytes are 88 77 66 55, so a read that is cut to 4 gives
     0x55667788. */
  long long eight = 0x1122334455667788LL;
  setsockopt(s, 6, 1, &eight, 8);
  value = 0;
  len = 4;
  getsockopt(s, 6, 1, &value, &len);
  printf("8 bytes read with 4: 0x%x len %u\n", value, len);
  int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, 4);
  /* Differs from the first value, so the read below can tell which of the two calls it reflects. */
  one = 2;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, 4);
  len = 4;
  getsockopt(s, SOL_SOCKET, SO_REUSEADDR, &value, &len);
  printf("set twice: %d\n", value);

  /* getsockname */
  unsigned char name[32];
  /* Bytes that getsockname leaves alone stay 0xee. In a socket address byte 0 is the length, 1 the
     family, 2 the first half of the port and 15 the last byte of padding. */
  memset(name, 0xee, sizeof name);
  len = sizeof name;
  getsockname(s, (struct sockaddr *)name, &len);
  printf("unbound name: len %u bytes %d %d %d %d\n", len, name[0], name[1], name[2], name[15]);
  /* Ports 1000 and 2000 let the name read back show which bind counted. */
  sin.sin_port = htons(1000);
  bind(s, (struct sockaddr *)&sin, 16);
  sin.sin_port = htons(2000);
  bind(s, (struct sockaddr *)&sin, 16);
  memset(name, 0, sizeof name);
  /* Room for 4 bytes cuts the address short, so the port is taken from a second call with a
     full-size buffer. The printed len tells which length comes back in the short case. */
  len = 4;
  getsockname(s, (struct sockaddr *)name, &len);
  struct sockaddr_in full;
  socklen_t full_len = sizeof full;
  getsockname(s, (struct sockaddr *)&full, &full_len);
  printf("after two binds: short len %u bytes %d %d, port %d\n", len, name[0], name[1], ntohs(full.sin_port));

  /* non-blocking accept and receive */
  fcntl(s, F_SETFL, O_NONBLOCK);
  /* With O_NONBLOCK set, neither call can wait for a peer that will not come. The flag stays on s
     for the rest of main. */
  printf("non-blocking: accept %d recvfrom %d F_GETFL %d\n", err(accept(s, NULL, NULL)),
         err(recvfrom(s, buf, 1, 0, NULL, NULL)), fcntl(s, F_GETFL));

  /* select and poll */
  fd_set rd;
  /* All bits start set. An nfds of 64 covers the first two 32-bit words, so select may clear
     those, while the third lies past the limit and must stay -1. The time is measured because a
     NULL timeout would otherwise wait without limit. */
  memset(&rd, 0xff, sizeof rd);
  double t0 = now();
  int sel = select(64, &rd, NULL, NULL, NULL);
  printf("select NULL timeout: %d set cleared %d/%d, past 64 kept %d, at once %d\n", sel, rd.fds_bits[0] == 0,
         rd.fds_bits[1] == 0, rd.fds_bits[2] == -1, now() - t0 < 0.1);
  struct timeval tv = {0, 200000};
  t0 = now();
  /* With no sets to watch, select just sleeps for the timeout. */
  sel = select(1, NULL, NULL, NULL, &tv);
  double took = now() - t0;
  printf("select 0.2 s: %d waited %d\n", sel, took >= 0.19 && took < 1.0);
  errno = 0;
  printf("select nfds -1: %d errno %d\n", select(-1, &rd, NULL, NULL, NULL), errno);
  /* revents starts as 7 in each entry, so one that poll skips would show. A negative descriptor is
     ignored, and its revents should become 0. */
  struct pollfd p[3] = {{0, POLLIN, 7}, {file, POLLIN | POLLOUT | 0x2, 7}, {-1, POLLIN, 7}};
  int pr = poll(p, 3, 0);
  printf("poll: %d revents 0x%x 0x%x 0x%x\n", pr, p[0].revents, p[1].revents, p[2].revents);
  struct pollfd ps = {s, POLLIN, 7};
  printf("poll socket timeout 0: %d revents %d\n", poll(&ps, 1, 0), ps.revents);
  t0 = now();
  pr = poll(&ps, 1, 100);
  took = now() - t0;
  printf("poll socket 100 ms: %d waited %d\n", pr, took >= 0.09 && took < 1.0);
  /* secondary threads wait for good while the others run; a select timeout is a cancellation point */
  int blocking = socket(AF_INET, SOCK_STREAM, 0);
  /* The blocking socket is a new one because s is non-blocking and accept on it would return at
     once. */
  pthread_t ta, tp, ts;
  pthread_create(&ta, NULL, accept_thread, &blocking);
  pthread_create(&tp, NULL, poll_thread, &blocking);
  pthread_create(&ts, NULL, select_loop_thread, NULL);
  /* Time for the threads to reach their calls; the two flags should still be 0 afterwards. */
  usleep(50000);
  pthread_cancel(ts);
  void *joined = NULL;
  /* Only the cancelled thread is joined. Joining the other two would hang, as they wait on a
     socket that nobody connects to; they end when main returns. */
  pthread_join(ts, &joined);
  printf("secondary threads: accept returned %d, poll returned %d, select loop cancelled %d\n", passed_accept,
         passed_poll, joined == PTHREAD_CANCELED);
  close(s);
  close(file);

  /* name resolution */
  print_addrinfo("localhost 80", "localhost", "80", NULL);
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_socktype = SOCK_DGRAM;
  print_addrinfo("10.0.0.1 http dgram", "10.0.0.1", "http", &hints);
  print_addrinfo("a name", "www.example.com", "80", NULL);
  print_addrinfo("short form", "10.1", "80", NULL);
  print_addrinfo("bad service", "localhost", "gopher", NULL);
  print_addrinfo("port 65536", "localhost", "65536", NULL);
  /* hints is reused, so the datagram type is cleared first, or it would carry over into the
     AF_INET6 case. */
  hints.ai_socktype = 0;
  hints.ai_family = AF_INET6;
  print_addrinfo("AF_INET6", "localhost", "80", &hints);
  hints.ai_family = 0;
  /* With a NULL node, AI_PASSIVE asks for the wildcard address, suited to bind, instead of
     loopback. */
  hints.ai_flags = AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  print_addrinfo("AI_PASSIVE NULL node", NULL, "+8080", &hints);
  const char *t1 = gai_strerror(EAI_NONAME);
  printf("gai_strerror: '%s' '%s' same text %d\n", t1, gai_strerror(3), gai_strerror(EAI_NONAME) == t1);
  struct servent *se = getservbyname("https", "tcp");
  printf("getservbyname: %s %d %s aliases %p, again same %d, HTTP %p, gethostbyname %p\n", se->s_name,
         ntohs(se->s_port), se->s_proto, (void *)se->s_aliases[0], getservbyname("https", NULL) == se,
         (void *)getservbyname("HTTP", NULL), (void *)gethostbyname("localhost"));

  /* the inet tables */
  const char *texts[] = {"127.1", "0x7f.1", "256.1.1.1", " 10.0.0.1 ", "1.2.3.4.5", "017.0.0.1", "0x+10.0.0.1",
                         "1..2", "-1", "4294967295", "4294967296", "10.0x10000", "1.2.65535", ""};
  printf("inet_addr:");
  for (unsigned i = 0; i < sizeof texts / sizeof texts[0]; i++) {
    struct in_addr a;
    a.s_addr = 0;
    in_addr_t v = inet_addr(texts[i]);
    int ok = inet_aton(texts[i], &a);
    printf(" [%s]=%08x/%d", texts[i], ntohl(v), ok);
  }
  printf("\n");
  struct in_addr in;
  in.s_addr = htonl(0x0a010203);
  char *n1 = inet_ntoa(in);
  printf("inet_ntoa: %s", n1);
  /* The first text has been printed by now, because the next inet_ntoa overwrites the buffer that
     n1 points to. */
  in.s_addr = htonl(0xffffffff);
  printf(" %s same buffer %d\n", inet_ntoa(in), inet_ntoa(in) == n1);

  /* interfaces */
  struct ifaddrs *list = NULL;
  printf("getifaddrs: %d", getifaddrs(&list));
  for (struct ifaddrs *i = list; i; i = i->ifa_next) {
    printf(" %s flags 0x%x up %d family %d", i->ifa_name, i->ifa_flags, (i->ifa_flags & IFF_UP) != 0,
           i->ifa_addr->sa_family);
    /* The family decides how the address is laid out. A link address keeps the interface name in
       front of the hardware address, and LLADDR steps over it; the other entries are read as IPv4. */
    if (i->ifa_addr->sa_family == AF_LINK) {
      struct sockaddr_dl *dl = (struct sockaddr_dl *)i->ifa_addr;
      unsigned char *mac = (unsigned char *)LLADDR(dl);
      printf(" index %d mac %02x:%02x:%02x:%02x:%02x:%02x", dl->sdl_index, mac[0], mac[1], mac[2], mac[3], mac[4],
             mac[5]);
    } else {
      printf(" %s", inet_ntoa(((struct sockaddr_in *)i->ifa_addr)->sin_addr));
    }
  }
  printf("\n");
  freeifaddrs(list);
  freeifaddrs(NULL);
  printf("if_nametoindex: lo0 %u en0 %u pdp_ip0 %u en1 %u\n", if_nametoindex("lo0"), if_nametoindex("en0"),
         if_nametoindex("pdp_ip0"), if_nametoindex("en1"));
  char ifname[IF_NAMESIZE];
  printf("if_indextoname:");
  for (unsigned k = 0; k <= 4; k++) {
    /* Cleared on each pass, so a printed errno belongs to this index. 0 is never a valid interface
       index. */
    errno = 0;
    char *got = if_indextoname(k, ifname);
    if (got) printf(" %u %s", k, got == ifname ? ifname : "other");
    else printf(" %u NULL errno %d", k, errno);
  }
  printf("\n");

  /* inet_pton then inet_ntop: the text a round trip gives back, or what pton refuses. */
  static const struct { int af; const char *text; } addr_texts[] = {
      {AF_INET, "10.1.2.3"}, {AF_INET, "255.255.255.255"}, {AF_INET, "0.0.0.0"}, {AF_INET, "1.2.3"},
      {AF_INET, "01.2.3.4"}, {AF_INET, "256.1.1.1"}, {AF_INET, "1.2.3.4 "}, {AF_INET6, "::"}, {AF_INET6, "::1"},
      {AF_INET6, "2001:DB8:0:0:8:800:200C:417A"}, {AF_INET6, "fe80::1:0:0:0"}, {AF_INET6, "1:0:0:2:0:0:0:3"},
      {AF_INET6, "1:2:3:4:5:6:7:8"}, {AF_INET6, "::ffff:192.168.1.20"}, {AF_INET6, "::10.0.0.1"},
      {AF_INET6, "1::"}, {AF_INET6, "1:2:3:4:5:6:7::"}, {AF_INET6, "1:2:3:4:5:6:7:8:9"}, {AF_INET6, "1:::2"},
      {AF_INET6, "1::2::3"}, {AF_INET6, "12345::"}, {AF_INET6, ":1::"}, {AF_INET6, "1:2:3:4:5:6:1.2.3.4"},
  };
  for (unsigned k = 0; k < sizeof addr_texts / sizeof addr_texts[0]; k++) {
    unsigned char bytes[16];
    char back[INET6_ADDRSTRLEN];
    int r = inet_pton(addr_texts[k].af, addr_texts[k].text, bytes);
    printf("inet_pton %s '%s': %d", addr_texts[k].af == AF_INET ? "4" : "6", addr_texts[k].text, r);
    /* Only a result of 1 means bytes was filled; after 0 there is nothing to convert. The text can
       come back changed, in lower case and with the longest run of zeros shortened:
       "1:0:0:2:0:0:0:3" gives "1:0:0:2::3". */
    if (r == 1) printf(" -> %s", inet_ntop(addr_texts[k].af, bytes, back, sizeof back));
    printf("\n");
  }
  struct in_addr ten;
  inet_pton(AF_INET, "10.1.2.3", &ten);
  char tight[8];
  errno = 0;
  const char *too_tight = inet_ntop(AF_INET, &ten, tight, sizeof tight);
  /* Saved at once, because errno is reset before each of the following calls. */
  int tight_errno = errno;
  errno = 0;
  int bad_family = inet_pton(99, "1.2.3.4", tight);
  int family_errno = errno;
  errno = 0;
  const char *bad_family_ntop = inet_ntop(99, &ten, tight, sizeof tight);
  printf("inet_ntop into 8 bytes: %p errno %d; family 99: pton %d errno %d, ntop %p errno %d; same as inet_addr %d\n",
         (void *)too_tight, tight_errno, bad_family, family_errno, (void *)bad_family_ntop, errno,
         ten.s_addr == inet_addr("10.1.2.3"));
  char six[INET6_ADDRSTRLEN];
  /* Each call has its own buffer, since printf needs both texts at the same time. "::1" takes 4
     bytes and fits in tight. */
  printf("in6addr_any %s, in6addr_loopback %s\n", inet_ntop(AF_INET6, &in6addr_any, six, sizeof six),
         inet_ntop(AF_INET6, &in6addr_loopback, tight, sizeof tight));
  struct ether_addr mac = {{0x02, 0x1a, 0x7d, 0x05, 0x3e, 0x00}};
  char *e1 = ether_ntoa(&mac);
  printf("ether_ntoa: %s, same buffer %d\n", e1, ether_ntoa(&mac) == e1);
  sethostent(1);
  endhostent();
  /* herror writes to standard error, so buffered output goes out first to keep the lines in order. */
  fflush(stdout);
  herror("lookup");
  herror(NULL);
  char host[16];
  /* The # marks show how far gethostname writes and whether it ends the name. */
  memset(host, '#', sizeof host);
  int h1 = err(gethostname(host, 4));
  int h2 = gethostname(host, sizeof host);
  printf("gethostname: size 4 %d, then %d '%s'\n", h1, h2, host);

  /* sysctl by name */
  printf("sysctlbyname:\n");
  const char *names[] = {"hw.machine", "hw.model", "hw.ncpu", "hw.physmem", "hw.memsize", "hw.cputype",
                         "hw.cpusubtype", "hw.cpufrequency", "kern.ostype", "kern.osrelease", "kern.osversion",
                         "kern.hostname", "hw.availcpu", "hw.nothing"};
  for (unsigned i = 0; i < sizeof names / sizeof names[0]; i++) sysctl_name(names[i]);

  /* the copy-out rules, by MIB */
  int mib[2] = {CTL_HW, HW_MACHINE};
  size_t size = 0;
  /* Without a buffer, sysctl only reports the size it would need. */
  int q = sysctl(mib, 2, NULL, &size, NULL, 0);
  printf("size query: %d size %u\n", q, (unsigned)size);
  char small[4];
  memset(small, 0, sizeof small);
  size_t small_len = 4;
  errno = 0;
  q = sysctl(mib, 2, small, &small_len, NULL, 0);
  /* The precision of 4 is needed because a cut-off name has no terminator within these bytes. */
  printf("small buffer: %d errno %d len %u bytes '%.4s'\n", q, errno, (unsigned)small_len, small);
  errno = 0;
  q = sysctl(mib, 2, NULL, NULL, "x", 1);
  printf("set: %d errno %d; NULL length %d\n", q, errno, sysctl(mib, 2, small, NULL, NULL, 0));
  char version[160];
  size = sizeof version;
  int vmib[2] = {CTL_KERN, KERN_VERSION};
  sysctl(vmib, 2, version, &size, NULL, 0);
  printf("kern.version: %u '%s'\n", (unsigned)size, version);
  int avail = 0, amib[2] = {CTL_HW, HW_AVAILCPU};
  size = 4;
  printf("hw.availcpu by MIB: %d value %d\n", sysctl(amib, 2, &avail, &size, NULL, 0), avail);
  /* The 7 shows whether the microseconds are written, and the first word receives the boot time in
     seconds. */
  int btime[2] = {0, 7}, bmib[2] = {CTL_KERN, KERN_BOOTTIME};
  size = sizeof btime;
  sysctl(bmib, 2, btime, &size, NULL, 0);
  /* The boot time should lie an hour back; the upper limit leaves 100 seconds for the run itself. */
  long since = (long)time(NULL) - btime[0];
  printf("boottime: size %u an hour ago %d usec %d\n", (unsigned)size, since >= 3600 && since < 3700, btime[1]);
  int pmib[4] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, getpid()};
  size = 0;
  sysctl(pmib, 4, NULL, &size, NULL, 0);
  printf("kinfo_proc size: %u\n", (unsigned)size);
  unsigned char msg[160];
  int rmib[6] = {CTL_NET, PF_ROUTE, 0, AF_LINK, NET_RT_IFLIST, 2};
  size = sizeof msg;
  int rq = sysctl(rmib, 6, msg, &size, NULL, 0);
  /* Reads the record by byte offset, joining 16-bit fields low byte first. The message header
     takes 112 bytes, and the link address after it has 8 bytes of its own before the name. So
     "en0" is at 120 to 122 and the six hardware address bytes are at 123 to 128. */
  printf("en0 record: %d size %u msglen %d version %d type %d flags 0x%x index %d iftype %d mtu %d dl %d/%d '%.3s' "
         "mac %02x..%02x\n",
         rq, (unsigned)size, msg[0] | msg[1] << 8, msg[2], msg[3], msg[8] | msg[9] << 8, msg[12], msg[16],
         msg[24] | msg[25] << 8, msg[112], msg[113], (char *)msg + 120, msg[123], msg[128]);
  /* The last element is the interface index; 2 was en0 above. */
  rmib[5] = 4;
  errno = 0;
  printf("interface 4: %d errno %d; short MIB %d\n", sysctl(rmib, 6, msg, &size, NULL, 0), errno,
         err(sysctl(rmib, 1, msg, &size, NULL, 0)));

  /* uname and the host calls */
  struct utsname u;
  uname(&u);
  printf("uname: %s %s %s %s | %.20s\n", u.sysname, u.nodename, u.release, u.machine, u.version);
  int info[12];
  memset(info, 0xff, sizeof info);
  /* Offers room for five words. info was filled with 0xff, so info[5] stays -1 if host_info keeps
     to that count. */
  mach_msg_type_number_t count = 5;
  kern_return_t kr = host_info(mach_host_self(), HOST_BASIC_INFO, info, &count);
  printf("host_info count 5: %d count %u words %d %d 0x%x %d %d next %d; host port 0x%x\n", kr, count, info[0],
         info[1], info[2], info[3], info[4], info[5], mach_host_self());
  int vm[15];
  count = 15;
  kr = host_statistics(mach_host_self(), HOST_VM_INFO, vm, &count);
  printf("host_statistics: %d count %u free %d active %d; flavor 3 %d\n", kr, count, vm[0], vm[1],
         host_statistics(mach_host_self(), 3, vm, &count));
  vm_size_t page = 0;
  host_page_size(mach_host_self(), &page);
  printf("page sizes: %u %u\n", page, vm_page_size);

  /* architecture records and library versions */
  const NXArchInfo *a7 = NXGetArchInfoFromCpuType(12, 9);
  const NXArchInfo *a10 = NXGetArchInfoFromCpuType(12, 10);
  /* Comparing addresses shows whether a lookup returns a fixed record or makes a new one on each
     call. */
  printf("NX: %s %d %d %d '%s', again same %d; 10: %s %d '%s'; 7 same as 10 %d; x86 %p; local %s %d\n", a7->name,
         a7->cputype, a7->cpusubtype, a7->byteorder, a7->description, NXGetArchInfoFromCpuType(12, 9) == a7, a10->name,
         a10->cpusubtype, a10->description, NXGetArchInfoFromCpuType(12, 7) == a10,
         (void *)NXGetArchInfoFromCpuType(7, 3), NXGetLocalArchInfo()->name, NXGetLocalArchInfo()->cpusubtype);
  printf("NSVersionOfLinkTimeLibrary: System 0x%x libSystem.B 0x%x libSystem.B.dylib 0x%x UIKit %d\n",
         NSVersionOfLinkTimeLibrary("System"), NSVersionOfLinkTimeLibrary("libSystem.B"),
         NSVersionOfLinkTimeLibrary("libSystem.B.dylib"), NSVersionOfLinkTimeLibrary("UIKit"));

  lookups();
  return 0;
}
