/* Shared declarations of the runtime's guest test. */
#import <Foundation/Foundation.h>

@protocol Named
- (const char *)label;
@end

#ifdef __cplusplus
extern "C" {
#endif
Protocol *other_file_named_protocol(void);
void run_cxx_cases(void);
#ifdef __cplusplus
}
#endif

/* The order in which +load and +initialize ran, as words separated by blanks. */
extern char load_log[256];
void log_word(char *log, const char *word);
