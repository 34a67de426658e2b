/* Guest SDK: the system log's client and message objects. */
#ifndef _VH_ASL_H
#define _VH_ASL_H
#include <stdarg.h>
#include <stdint.h>
#include <sys/cdefs.h>
__BEGIN_DECLS
typedef struct __aslclient *aslclient;
typedef struct __aslmsg *aslmsg;
typedef struct __aslresponse *aslresponse;
#define ASL_TYPE_MSG 0
#define ASL_TYPE_QUERY 1
#define ASL_LEVEL_EMERG 0
#define ASL_LEVEL_ERR 3
#define ASL_LEVEL_WARNING 4
#define ASL_LEVEL_NOTICE 5
#define ASL_LEVEL_INFO 6
#define ASL_LEVEL_DEBUG 7
#define ASL_FILTER_MASK_UPTO(level) ((1 << ((level) + 1)) - 1)
#define ASL_OPT_STDERR 0x00000001
#define ASL_KEY_MSG "Message"
#define ASL_KEY_LEVEL "Level"
#define ASL_KEY_SENDER "Sender"
#define ASL_QUERY_OP_EQUAL 0x0001
aslclient asl_open(const char *, const char *, uint32_t);
void asl_close(aslclient);
aslmsg asl_new(uint32_t);
void asl_free(aslmsg);
int asl_set(aslmsg, const char *, const char *);
int asl_unset(aslmsg, const char *);
const char *asl_get(aslmsg, const char *);
const char *asl_key(aslmsg, uint32_t);
int asl_set_query(aslmsg, const char *, const char *, uint32_t);
int asl_log(aslclient, aslmsg, int, const char *, ...);
int asl_vlog(aslclient, aslmsg, int, const char *, va_list);
int asl_send(aslclient, aslmsg);
int asl_set_filter(aslclient, int);
int asl_add_log_file(aslclient, int);
int asl_remove_log_file(aslclient, int);
aslresponse asl_search(aslclient, aslmsg);
aslmsg aslresponse_next(aslresponse);
void aslresponse_free(aslresponse);
__END_DECLS
#endif
