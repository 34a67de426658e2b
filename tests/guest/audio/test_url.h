// A stand-in URL for the sound tests: the players and system sounds ask a URL only for its path.
#import <Foundation/Foundation.h>

@interface TestURL : NSObject {
  const char *path_;
}
- (id)initWithPath:(const char *)p;
- (NSString *)path;
@end
@implementation TestURL
- (id)initWithPath:(const char *)p {
  path_ = p;
  return self;
}
- (NSString *)path {
  return path_ ? [NSString stringWithUTF8String:path_] : nil;
}
@end

static id url(const char *p) { return [[TestURL alloc] initWithPath:p]; }
