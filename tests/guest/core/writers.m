/* The library functions that write memory for the app, each pointed at what the app may only read:
   the executable's text, the return trampoline and a constant table of the runtime. One build runs
   under many app names, <program>_<writer>_<target>, and runs the case its name gives: it prints
   "before" and the write stops the app with the protection fault's report, as the app's own
   store would. */
#import <Foundation/Foundation.h>
#include <CoreFoundation/CoreFoundation.h>
#include <OpenAL/al.h>
#include <OpenAL/alc.h>
#include <arpa/inet.h>
#include <ctype.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#include <uuid/uuid.h>
#include <zlib.h>

/* Read-only bytes in the executable's text, room for the longest write below. */
static const char text_bytes[256] = "read-only bytes of the executable";

static gzFile gz_file(void) {
    char path[512];
    snprintf(path, sizeof path, "%s/Documents/lines.gz", getenv("HOME"));
    gzFile w = gzopen(path, "wb");
    gzputs(w, "first line\nsecond\n");
    gzclose(w);
    return gzopen(path, "rb");
}

static ALuint al_source(void) {
    ALCdevice *device = alcOpenDevice(NULL);
    alcMakeContextCurrent(alcCreateContext(device, NULL));
    ALuint source = 0;
    alGenSources(1, &source);
    return source;
}

/* Each writer writes through dst; setup that needs no bad memory runs before "before". */
static void run(const char *writer, void *dst) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSData *data = [NSData dataWithBytes:"abcdefgh" length:8];
    NSString *string = [NSString stringWithUTF8String:"abcd"];
    CFStringRef cf = CFSTR("abcd");
    struct in_addr address = {0x0100000A};
    static const Bytef plain[64] = "compress these bytes";
    uLongf packed = 64;
    gzFile gz = (!strcmp(writer, "gzread") || !strcmp(writer, "gzgets")) ? gz_file() : NULL;
    ALuint source = !strcmp(writer, "alGetSourcefv") ? al_source() : 0;
    printf("before\n");
    fflush(stdout);
    if (!strcmp(writer, "getBytes")) [data getBytes:dst length:4];
    else if (!strcmp(writer, "getCharacters")) [string getCharacters:dst range:NSMakeRange(0, 4)];
    else if (!strcmp(writer, "getCString")) [string getCString:dst maxLength:8 encoding:NSUTF8StringEncoding];
    else if (!strcmp(writer, "CFStringGetBytes"))
        CFStringGetBytes(cf, CFRangeMake(0, 4), kCFStringEncodingUTF8, 0, 0, dst, 8, NULL);
    else if (!strcmp(writer, "CFStringGetCharacters")) CFStringGetCharacters(cf, CFRangeMake(0, 4), dst);
    else if (!strcmp(writer, "CFStringGetCString")) CFStringGetCString(cf, dst, 8, kCFStringEncodingUTF8);
    else if (!strcmp(writer, "inet_ntop")) inet_ntop(AF_INET, &address, dst, 16);
    else if (!strcmp(writer, "inet_pton")) inet_pton(AF_INET, "10.0.0.1", dst);
    else if (!strcmp(writer, "sscanf_s")) sscanf("word", "%s", (char *)dst);
    else if (!strcmp(writer, "sscanf_4c")) sscanf("abcd", "%4c", (char *)dst);
    else if (!strcmp(writer, "gzread")) gzread(gz, dst, 4);
    else if (!strcmp(writer, "gzgets")) gzgets(gz, dst, 8);
    else if (!strcmp(writer, "gettimeofday")) gettimeofday(dst, NULL);
    else if (!strcmp(writer, "time")) time(dst);
    else if (!strcmp(writer, "getcwd")) getcwd(dst, 64);
    else if (!strcmp(writer, "uuid_generate")) uuid_generate(dst);
    else if (!strcmp(writer, "compress")) compress(dst, &packed, plain, sizeof plain);
    else if (!strcmp(writer, "pthread_rwlock_init")) pthread_rwlock_init(dst, NULL);
    else if (!strcmp(writer, "alGetSourcefv")) alGetSourcefv(source, AL_POSITION, dst);
    else if (!strcmp(writer, "external_append")) {
        CFMutableStringRef ext = CFStringCreateMutableWithExternalCharactersNoCopy(NULL, dst, 0, 8, kCFAllocatorNull);
        CFStringAppend(ext, CFSTR("ab"));
    } else
        printf("no writer %s\n", writer);
    printf("not reached\n");
    [pool release];
}

int main(int argc, char **argv) {
    (void)argc;
    /* The app's name ends "_<writer>_<target>"; the writer's own name may hold '_'. */
    const char *name = strrchr(argv[0], '/');
    name = name ? name + 1 : argv[0];
    if (strncmp(name, "CoreWriters_", strlen("CoreWriters_"))) return 1;
    char writer[64];
    snprintf(writer, sizeof writer, "%s", name + strlen("CoreWriters_"));
    char *target = strrchr(writer, '_');
    if (!target) return 1;
    *target++ = 0;
    void *dst = !strcmp(target, "text")         ? (void *)text_bytes
                : !strcmp(target, "trampoline") ? (void *)0x0F000000
                                                : (void *)&_DefaultRuneLocale.__runetype['a'];
    run(writer, dst);
    return 0;
}
