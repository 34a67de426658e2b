/* Guest SDK: EAGLContext, the OpenGL ES rendering context. */
#ifndef _VH_OPENGLES_EAGL_H
#define _VH_OPENGLES_EAGL_H
#include <Foundation/Foundation.h>

typedef NSUInteger EAGLRenderingAPI;
enum {
  kEAGLRenderingAPIOpenGLES1 = 1,
  kEAGLRenderingAPIOpenGLES2 = 2,
};

@interface EAGLSharegroup : NSObject
@end

@interface EAGLContext : NSObject
+ (BOOL)setCurrentContext:(EAGLContext *)context;
+ (EAGLContext *)currentContext;
- (id)initWithAPI:(EAGLRenderingAPI)api;
- (id)initWithAPI:(EAGLRenderingAPI)api sharegroup:(EAGLSharegroup *)sharegroup;
- (EAGLRenderingAPI)API;
- (EAGLSharegroup *)sharegroup;
@end

#endif
