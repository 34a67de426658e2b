/* A second file that names the same protocol. */
#import "dispatch.h"

Protocol *other_file_named_protocol(void) { return @protocol(Named); }
