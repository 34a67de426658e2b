/* Guest SDK: the system log. */
#ifndef _VH_SYSLOG_H
#define _VH_SYSLOG_H
#include <stdarg.h>
#include <sys/cdefs.h>
/* Sends printf-style messages to the system log, filtered by priority. */
__BEGIN_DECLS
#define LOG_EMERG 0
#define LOG_ALERT 1
#define LOG_CRIT 2
#define LOG_ERR 3
#define LOG_WARNING 4
#define LOG_NOTICE 5
#define LOG_INFO 6
#define LOG_DEBUG 7
#define LOG_USER (1 << 3)
#define LOG_PID 0x01
#define LOG_MASK(pri) (1 << (pri))
#define LOG_UPTO(pri) ((1 << ((pri) + 1)) - 1)
void openlog(const char *, int, int);
void closelog(void);
/* Takes a bit set, not a priority: LOG_UPTO(LOG_ERR) is (1 << 4) - 1 = 15, which passes priorities
   0 to 3. */
int setlogmask(int);
void syslog(int, const char *, ...);
void vsyslog(int, const char *, va_list);
__END_DECLS
#endif
