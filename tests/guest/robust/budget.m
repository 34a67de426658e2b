/* The budget of host memory that the app's objects hold: GL textures, buffers and renderbuffers,
   OpenAL buffers and sources, audio players, system sounds and decoded images are made until the
   budget stops them. Each group prints whether enough were made, the API's out-of-memory answer, that
   the refused object was left as it was, and that once the group's objects are gone a new one
   is made again. The test bounds the process's peak memory. */
#import <AVFoundation/AVFoundation.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/ES2/gl.h>
#import <UIKit/UIKit.h>
#include <AudioToolbox/AudioToolbox.h>
#include <OpenAL/al.h>
#include <OpenAL/alc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kMax = 4096 };
static unsigned names[kMax];

/* Makes objects with make(i) until it fails or kMax; the count. */
static int fill(BOOL (^make)(int i)) {
    int n = 0;
    while (n < kMax - 1 && make(n)) n++;
    return n;
}

static void textures(void) {
    glGenTextures(kMax, names);
    __block GLenum error = 0;
    int n = fill(^BOOL(int i) {
        glBindTexture(GL_TEXTURE_2D, names[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
        return (error = glGetError()) == 0;
    });
    glDeleteTextures(kMax, names);
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    printf("GL textures of 256 KiB: over 1000 made %d, then 0x%x; after the deletes 0x%x\n", n > 1000, error, glGetError());
    glDeleteTextures(1, &t);
}

static void buffers(void) {
    glGenBuffers(kMax, names);
    glBindBuffer(GL_ARRAY_BUFFER, names[0]);
    glBufferData(GL_ARRAY_BUFFER, 16, NULL, GL_STATIC_DRAW);
    __block GLenum error = 0;
    int n = fill(^BOOL(int i) {
        glBindBuffer(GL_ARRAY_BUFFER, names[i + 1]);
        glBufferData(GL_ARRAY_BUFFER, 64 << 20, NULL, GL_STATIC_DRAW);
        return (error = glGetError()) == 0;
    });
    /* The kept buffer of 16 bytes asked to grow: refused, it keeps its store. */
    glBindBuffer(GL_ARRAY_BUFFER, names[0]);
    glBufferData(GL_ARRAY_BUFFER, 128 << 20, NULL, GL_STATIC_DRAW);
    error = glGetError();
    GLint size = -1;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glDeleteBuffers(kMax, names);
    GLuint b;
    glGenBuffers(1, &b);
    glBindBuffer(GL_ARRAY_BUFFER, b);
    glBufferData(GL_ARRAY_BUFFER, 64 << 20, NULL, GL_STATIC_DRAW);
    printf("GL buffers of 64 MiB: %d made, then a buffer of 16 bytes grown to 128 MiB: 0x%x, it keeps %d bytes; after the deletes 0x%x\n", n,
           error, size, glGetError());
    glDeleteBuffers(1, &b);
}

static void renderbuffers(void) {
    glGenRenderbuffers(kMax, names);
    glBindRenderbuffer(GL_RENDERBUFFER, names[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 4, 4);
    __block GLenum error = 0;
    int n = fill(^BOOL(int i) {
        glBindRenderbuffer(GL_RENDERBUFFER, names[i + 1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 2048, 2048);
        return (error = glGetError()) == 0;
    });
    glBindRenderbuffer(GL_RENDERBUFFER, names[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 4096, 4096);
    error = glGetError();
    GLint width = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glDeleteRenderbuffers(kMax, names);
    GLuint r;
    glGenRenderbuffers(1, &r);
    glBindRenderbuffer(GL_RENDERBUFFER, r);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 2048, 2048);
    printf("GL renderbuffers of 2048 x 2048: over 20 made %d, then one of 4 x 4 grown to 4096 x 4096: 0x%x, it keeps width %d; after the deletes 0x%x\n",
           n > 20, error, width, glGetError());
    glDeleteRenderbuffers(1, &r);
}

static void openal(void) {
    ALCdevice *device = alcOpenDevice(NULL);
    alcMakeContextCurrent(alcCreateContext(device, NULL));
    void *pcm = calloc(1, 16 << 20);
    alGenBuffers(64, names);
    __block ALenum error = 0;
    int n = fill(^BOOL(int i) {
        if (i == 64) return NO;
        alBufferData(names[i], AL_FORMAT_MONO16, pcm, 16 << 20, 22050);
        return (error = alGetError()) == AL_NO_ERROR;
    });
    alDeleteBuffers(64, names);
    ALuint b;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, pcm, 16 << 20, 22050);
    printf("OpenAL buffers of 16 MiB: %d made, then 0x%x; after the deletes 0x%x\n", n, error, alGetError());
    alDeleteBuffers(1, &b);
    free(pcm);
}

/* Sources hold host memory too: made in blocks of 1024 until the budget answers. */
static void openal_sources(void) {
    enum { kBlock = 1024, kMost = 1 << 20 };
    ALuint *made = malloc(kMost * sizeof *made);
    int n = 0;
    ALenum error = AL_NO_ERROR;
    while (n + kBlock <= kMost) {
        alGenSources(kBlock, made + n);
        if ((error = alGetError()) != AL_NO_ERROR) break;
        n += kBlock;
    }
    alDeleteSources(n, made);
    ALuint s;
    alGenSources(1, &s);
    printf("OpenAL sources: over 100000 made %d, under a million %d, then 0x%x; after the deletes 0x%x\n", n > 100000,
           n < kMost, error, alGetError());
    alDeleteSources(1, &s);
    free(made);
}

/* A WAVE file of 20 s of silence, 8-bit mono at 44.1 kHz (7 MiB of host samples once decoded). */
static NSURL *wave_file(void) {
    const unsigned frames = 44100 * 20;
    NSMutableData *d = [NSMutableData dataWithLength:44 + frames];
    unsigned char *p = [d mutableBytes];
    unsigned words[] = {0x46464952, 36 + frames, 0x45564157, 0x20746d66, 16, 0x00010001, 44100, 44100, 0x00080001,
                        0x61746164, frames};
    memcpy(p, words, sizeof words);
    memset(p + 44, 128, frames);
    NSString *path = [[NSHomeDirectory() stringByAppendingPathComponent:@"Documents"] stringByAppendingPathComponent:@"quiet.wav"];
    [d writeToFile:path atomically:NO];
    return [NSURL fileURLWithPath:path];
}

static void sounds(void) {
    NSURL *url = wave_file();
    NSMutableArray *players = [NSMutableArray array];
    __block NSError *error = nil;
    int n = fill(^BOOL(int i) {
        AVAudioPlayer *p = [[AVAudioPlayer alloc] initWithContentsOfURL:url error:&error];
        if (p) [players addObject:p];
        [p release];
        return p != nil;
    });
    [players removeAllObjects];
    AVAudioPlayer *again = [[AVAudioPlayer alloc] initWithContentsOfURL:url error:NULL];
    printf("audio players: over 40 made %d, then %s %d; after the releases %s\n", n > 40, [[error domain] UTF8String],
           (int)[error code], again ? "an object" : "nil");
    [again release];

    __block OSStatus status = 0;
    int m = fill(^BOOL(int i) {
        status = AudioServicesCreateSystemSoundID((CFURLRef)url, &names[i]);
        return status == 0;
    });
    for (int i = 0; i < m; i++) AudioServicesDisposeSystemSoundID(names[i]);
    SystemSoundID id = 0;
    OSStatus later = AudioServicesCreateSystemSoundID((CFURLRef)url, &id);
    printf("system sounds: over 40 made %d, then status %d; after the disposals status %d\n", m > 40, (int)status, (int)later);
    AudioServicesDisposeSystemSoundID(id);
}

static void images(void) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(NULL, 1024, 1024, 8, 4096, space, kCGImageAlphaPremultipliedLast);
    CGImageRef cg = CGBitmapContextCreateImage(c);
    NSData *png = UIImagePNGRepresentation([UIImage imageWithCGImage:cg]);
    CGImageRelease(cg);
    CGContextRelease(c);
    CGColorSpaceRelease(space);
    NSMutableArray *kept = [NSMutableArray array];
    int n = fill(^BOOL(int i) {
        @autoreleasepool {
            UIImage *image = [UIImage imageWithData:png];
            if (image) [kept addObject:image];
            return image != nil;
        }
    });
    [kept removeAllObjects];
    printf("decoded images of 4 MiB: over 80 made %d, then nil; after the releases %s\n", n > 80,
           [UIImage imageWithData:png] ? "an object" : "nil");
}

/* A context per scene, filled with 120 MiB of textures and released: each scene's textures go with
   its share group, so every scene makes all of its own. The textures of a context that shares
   the first one's group stay until that group's last context goes. */
static void scenes(EAGLContext *main_context) {
    enum { kScenes = 20, kTextures = 30 };
    int made = 0;
    for (int scene = 0; scene < kScenes; scene++) {
        EAGLContext *context = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
        [EAGLContext setCurrentContext:context];
        GLuint textures[kTextures];
        glGenTextures(kTextures, textures);
        for (int i = 0; i < kTextures; i++) {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
            made += glGetError() == GL_NO_ERROR;
        }
        [EAGLContext setCurrentContext:main_context];
        [context release];
    }
    EAGLContext *first = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
    EAGLContext *second = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2 sharegroup:first.sharegroup];
    [EAGLContext setCurrentContext:first];
    GLuint shared;
    glGenTextures(1, &shared);
    glBindTexture(GL_TEXTURE_2D, shared);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
    [EAGLContext setCurrentContext:second];
    [first release];
    int kept = glIsTexture(shared);
    [EAGLContext setCurrentContext:main_context];
    [second release];
    printf("scenes of 120 MiB of textures: %d of %d made; a shared texture kept by the other context %d, gone with it %d\n",
           made, kScenes * kTextures, kept, !glIsTexture(shared));
}

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (BOOL)application:(UIApplication *)application didFinishLaunchingWithOptions:(NSDictionary *)options {
    EAGLContext *gl = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
    [EAGLContext setCurrentContext:gl];
    /* Textures come last: the host GL keeps their small blocks in its heap after they are deleted,
       where the larger blocks of the others go back to the system. */
    buffers();
    renderbuffers();
    @autoreleasepool {
        openal();
        openal_sources();
        sounds();
    }
    @autoreleasepool {
        images();
    }
    textures();
    scenes(gl);
    fflush(stdout);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    @autoreleasepool {
        return UIApplicationMain(argc, argv, nil, @"Delegate");
    }
}
