/* EAGL for guest programs: rendering contexts, share groups and drawable properties. */
#import <Foundation/Foundation.h>

enum {
    kEAGLRenderingAPIOpenGLES1 = 1,
    kEAGLRenderingAPIOpenGLES2 = 2
};
typedef NSUInteger EAGLRenderingAPI;

extern NSString *const kEAGLDrawablePropertyColorFormat;
extern NSString *const kEAGLDrawablePropertyRetainedBacking;
extern NSString *const kEAGLColorFormatRGBA8;
extern NSString *const kEAGLColorFormatRGB565;

@protocol EAGLDrawable
@property (copy) NSDictionary *drawableProperties;
@end

@interface EAGLSharegroup : NSObject
@end

@interface EAGLContext : NSObject
- (id)initWithAPI:(EAGLRenderingAPI)api;
- (id)initWithAPI:(EAGLRenderingAPI)api sharegroup:(EAGLSharegroup *)sharegroup;
+ (BOOL)setCurrentContext:(EAGLContext *)context;
+ (EAGLContext *)currentContext;
@property (readonly) EAGLRenderingAPI API;
@property (readonly) EAGLSharegroup *sharegroup;
- (BOOL)renderbufferStorage:(NSUInteger)target fromDrawable:(id<EAGLDrawable>)drawable;
- (BOOL)presentRenderbuffer:(NSUInteger)target;
@end
