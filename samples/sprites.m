/* The bundled OpenGL ES 1.1 sample game: spinning, drifting sprites over a scrolling floor; tap a
   sprite to pop it, with a sound through OpenAL, and a mark for it in the score row at the top. The
   sprite texture is drawn by a CGBitmapContext; an NSTimer drives the frames; each frame sets an
   orthographic projection, translates and rotates each sprite and draws quads from client vertex and
   texture-coordinate arrays in GL_FLOAT, GL_SHORT and GL_FIXED with blending and glColor4f. The pop
   sound is synthesised into an OpenAL buffer at start. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/EAGLDrawable.h>
#include <OpenGLES/ES1/gl.h>
#include <OpenGLES/ES1/glext.h>
#include <CoreGraphics/CoreGraphics.h>
#include <OpenAL/al.h>
#include <OpenAL/alc.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

/* A benchmark build (SPRITES_BENCH_FRAMES) draws as fast as it can and reports its frame rate. A
   still build (SPRITES_STILL) draws every frame as the first, so that a screenshot does not depend
   on how many frames a loaded machine managed before it. */
#ifdef SPRITES_BENCH_FRAMES
static const NSTimeInterval frame_interval = 0.0005;
#else
static const NSTimeInterval frame_interval = 1.0 / 30;
#endif

enum { sprite_count = 6 };

#ifdef SPRITES_STILL
#define ANIMATION_FRAME 0
#else
#define ANIMATION_FRAME frame
#endif

@interface GameView : UIView {
    EAGLContext *context;
    GLuint framebuffer, colorbuffer, texture;
    GLint width, height;
    int frame;
    BOOL popped[sprite_count];
    int pops;
    ALuint pop_source, pop_buffer;
}
- (void)step:(NSTimer *)timer;
@end

static GLuint make_sprite_texture(void) {
    enum { size = 64 };
    unsigned char *pixels = calloc(size * size, 4);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef cg = CGBitmapContextCreate(pixels, size, size, 8, size * 4, space, kCGImageAlphaPremultipliedLast);
    /* A white disc with a dark cross over a transparent ground. */
    CGContextSetRGBFillColor(cg, 1, 1, 1, 1);
    CGContextFillEllipseInRect(cg, CGRectMake(4, 4, size - 8, size - 8));
    CGContextSetRGBFillColor(cg, 0.1f, 0.1f, 0.1f, 1);
    CGContextFillRect(cg, CGRectMake(size / 2 - 4, 8, 8, size - 16));
    CGContextFillRect(cg, CGRectMake(8, size / 2 - 4, size - 16, 8));
    CGContextRelease(cg);
    CGColorSpaceRelease(space);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    free(pixels);
    return name;
}

/* Where sprite i is in the frame, in points. */
static CGPoint sprite_centre(int i, int frame) {
    return CGPointMake(60 + (i % 3) * 100, 120 + (i / 3) * 180 + (frame % 20));
}

/* A quarter second of a falling whistle, 16-bit mono at 22050 Hz, fading out; its peak is half the
   full scale. */
static ALuint make_pop_buffer(void) {
    enum { rate = 22050, count = rate / 4 };
    static short samples[count];
    double phase = 0;
    for (int n = 0; n < count; n++) {
        double t = (double)n / count;
        phase += 2 * M_PI * (880 - 440 * t) / rate;
        samples[n] = (short)(16384 * (1 - t) * sin(phase));
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof samples, rate);
    return buffer;
}

@implementation GameView
+ (Class)layerClass {
    return [CAEAGLLayer class];
}

- (id)initWithFrame:(CGRect)rect {
    if ((self = [super initWithFrame:rect])) {
        /* Full resolution on a Retina screen: 640 x 960 pixels for 320 x 480 points. */
        [self setContentScaleFactor:[[UIScreen mainScreen] scale]];
        context = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES1];
        [EAGLContext setCurrentContext:context];
        glGenFramebuffersOES(1, &framebuffer);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
        glGenRenderbuffersOES(1, &colorbuffer);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorbuffer);
        [context renderbufferStorage:GL_RENDERBUFFER_OES fromDrawable:(id<EAGLDrawable>)[self layer]];
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, colorbuffer);
        glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
        glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
        texture = make_sprite_texture();
        ALCdevice *device = alcOpenDevice(NULL);
        ALCcontext *sound = device ? alcCreateContext(device, NULL) : NULL;
        if (sound) {
            alcMakeContextCurrent(sound);
            pop_buffer = make_pop_buffer();
            alGenSources(1, &pop_source);
            alSourcei(pop_source, AL_BUFFER, (ALint)pop_buffer);
        }
        [NSTimer scheduledTimerWithTimeInterval:frame_interval target:self selector:@selector(step:) userInfo:nil
                                        repeats:YES];
    }
    return self;
}

/* A tap on a sprite pops it: it turns white, a mark joins the score row and the pop sounds. */
- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event {
    (void)event;
    CGPoint at = [[touches anyObject] locationInView:self];
    for (int i = 0; i < sprite_count; i++) {
        CGPoint c = sprite_centre(i, ANIMATION_FRAME);
        if (popped[i] || fabsf(at.x - c.x) > 40 || fabsf(at.y - c.y) > 40) continue;
        popped[i] = YES;
        pops++;
        if (pop_source) alSourcePlay(pop_source);
        printf("popped sprite %d, %d popped\n", i, pops);
        return;
    }
}

/* The score: a white square for every popped sprite, along the top. */
static void draw_score(int pops) {
    static const GLfloat square[8] = {0, 0, 12, 0, 0, 12, 12, 12};
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, square);
    glColor4f(1, 1, 1, 1);
    for (int i = 0; i < pops; i++) {
        glPushMatrix();
        glTranslatef(8 + i * 18, 8, 0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glPopMatrix();
    }
}

/* The floor: a stripe of squares in GL_SHORT vertices, untextured, tinted by glColor4f. */
static void draw_floor(int frame) {
    static GLshort quad[8] = {0, 0, 40, 0, 0, 40, 40, 40};
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_SHORT, 0, quad);
    for (int i = 0; i < 10; i++) {
        glPushMatrix();
        glTranslatef((float)(i * 40 - (frame * 2) % 80), 440, 0);
        glColor4f(i % 2 ? 0.2f : 0.3f, 0.5f, i % 2 ? 0.2f : 0.35f, 1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glPopMatrix();
    }
}

- (void)step:(NSTimer *)timer {
    (void)timer;
    frame++;
    [EAGLContext setCurrentContext:context];
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.15f, 0.35f, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 320, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    draw_floor(ANIMATION_FRAME);
    draw_score(pops);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    /* Three kinds of sprite, one per vertex type. */
    static const GLfloat float_quad[8] = {-32, -32, 32, -32, -32, 32, 32, 32};
    static const GLshort short_quad[8] = {-24, -24, 24, -24, -24, 24, 24, 24};
    enum { one = 65536 };
    static const GLfixed fixed_quad[8] = {-16 * one, -16 * one, 16 * one, -16 * one,
                                          -16 * one, 16 * one, 16 * one, 16 * one};
    static const GLfloat float_uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    static const GLshort short_uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    static const GLfixed fixed_uv[8] = {0, 0, 1 << 16, 0, 0, 1 << 16, 1 << 16, 1 << 16};
    for (int i = 0; i < sprite_count; i++) {
        CGPoint c = sprite_centre(i, ANIMATION_FRAME);
        glPushMatrix();
        glTranslatef(c.x, c.y, 0);
        glRotatef((float)(ANIMATION_FRAME * 6 + i * 25), 0, 0, 1);
        switch (i % 3) {
            case 0:
                glVertexPointer(2, GL_FLOAT, 0, float_quad);
                glTexCoordPointer(2, GL_FLOAT, 0, float_uv);
                glColor4f(1, 0.6f, 0.2f, 1);
                break;
            case 1:
                glVertexPointer(2, GL_SHORT, 0, short_quad);
                glTexCoordPointer(2, GL_SHORT, 0, short_uv);
                glColor4f(0.3f, 1, 0.4f, 1);
                break;
            default:
                glVertexPointer(2, GL_FIXED, 0, fixed_quad);
                glTexCoordPointer(2, GL_FIXED, 0, fixed_uv);
                glColor4f(0.5f, 0.7f, 1, 1);
                break;
        }
        if (popped[i]) glColor4f(1, 1, 1, 1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glPopMatrix();
    }
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);

    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorbuffer);
    [context presentRenderbuffer:GL_RENDERBUFFER_OES];
#ifdef SPRITES_EXIT_AFTER_FRAMES
    if (frame == SPRITES_EXIT_AFTER_FRAMES) exit(0);
#endif
#ifdef SPRITES_BENCH_FRAMES
    static NSDate *start;
    if (frame == 1) start = [[NSDate date] retain];
    if (frame == SPRITES_BENCH_FRAMES + 1) {
        double seconds = [[NSDate date] timeIntervalSinceDate:start];
        printf("%d frames of %d x %d in %.3f s\n", SPRITES_BENCH_FRAMES, width, height, seconds);
        exit(0);
    }
#endif
}
@end

@interface SpritesDelegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
}
@end
@implementation SpritesDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    (void)application;
    CGRect bounds = [[UIScreen mainScreen] bounds];
    window = [[UIWindow alloc] initWithFrame:bounds];
    GameView *view = [[GameView alloc] initWithFrame:bounds];
    [window addSubview:view];
    [window makeKeyAndVisible];
    /* The first frame at once, so the window never shows an empty layer. */
    [view step:nil];
    [view release];
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"SpritesDelegate");
    [pool release];
    return status;
}
