/* CF streams: write streams to memory, to an app buffer and to files of the sandbox read back
   by read streams, a read stream over bytes, a bound pair, the offline socket pair, and the
   clients' events as the run loop delivers them. */
#include "cf_cases.h"

/* The names follow the numeric order of CFStreamStatus from 0 to 7. The unsigned cast turns a
   negative status into a large number, so it also falls through to "?". */
static const char *status_name(CFStreamStatus s) {
    static const char *names[] = {"NotOpen", "Opening", "Open", "Reading", "Writing", "AtEnd", "Closed", "Error"};
    return (unsigned)s < 8 ? names[s] : "?";
}

/* The caller owns the URL. The path lies in the app's Documents directory, inside the sandbox. */
static CFURLRef documents_url(const char *name) {
    char path[512];
    snprintf(path, sizeof path, "%s/Documents/%s", getenv("HOME"), name);
    return CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8 *)path, (CFIndex)strlen(path), 0);
}

/* Everything a read stream gives, as text. */
static const char *read_all(CFReadStreamRef r, char *out, size_t size) {
    size_t at = 0;
    CFIndex n;
    UInt8 chunk[4];
    /* A chunk of four bytes forces several reads even for short content. The size test leaves room
       for a whole chunk plus the terminator, so with 256 bytes the loop stops at 252 at the
       latest. A result of 0 (end) or below (error) ends it as well. */
    while (at + sizeof chunk < size && (n = CFReadStreamRead(r, chunk, sizeof chunk)) > 0) {
        memcpy(out + at, chunk, (size_t)n);
        at += (size_t)n;
    }
    out[at] = 0;
    return out;
}
/* The compound literal lives until the end of the enclosing block, so the returned text can be
   used directly as a printf argument. The 256 must match the array's size. */
#define READ_ALL(r) read_all((r), (char[256]){0}, 256)

/* Returns the stream's own result, which can be less than the length asked for, so callers can
   print short writes. */
static CFIndex write_text(CFWriteStreamRef w, const char *text) {
    return CFWriteStreamWrite(w, (const UInt8 *)text, (CFIndex)strlen(text));
}

static void memory_and_buffer(void) {
    CFWriteStreamRef w = CFWriteStreamCreateWithAllocatedBuffers(NULL, NULL);
    printf("memory: type %d, status %s, open %d, status %s\n", CFGetTypeID(w) == CFWriteStreamGetTypeID(),
           status_name(CFWriteStreamGetStatus(w)), CFWriteStreamOpen(w), status_name(CFWriteStreamGetStatus(w)));
    CFIndex a = write_text(w, "hello "), b = write_text(w, "world");
    /* The bytes written so far are collected from the stream as a property. It is a copy that the
       test releases. */
    CFDataRef data = CFWriteStreamCopyProperty(w, kCFStreamPropertyDataWritten);
    printf("memory: wrote %ld %ld, accepts %d, data '%.*s'\n", (long)a, (long)b, CFWriteStreamCanAcceptBytes(w),
           (int)CFDataGetLength(data), (const char *)CFDataGetBytePtr(data));
    CFRelease(data);
    CFWriteStreamClose(w);
    printf("memory: closed %s, write after close %ld\n", status_name(CFWriteStreamGetStatus(w)),
           (long)write_text(w, "x"));
    CFRelease(w);

    UInt8 buffer[8];
    /* The dots would show any position the stream left unwritten. No terminator is stored, hence
       the precision of 8 in the printf. */
    memset(buffer, '.', sizeof buffer);
    w = CFWriteStreamCreateWithBuffer(NULL, buffer, sizeof buffer);
    CFWriteStreamOpen(w);
    a = write_text(w, "abcde");
    /* Three of the eight bytes are left after "abcde", so just "fgh" fits of these five and the
       buffer reads "abcdefgh". */
    b = write_text(w, "fghij");
    printf("buffer: wrote %ld %ld, status %s, then %ld, buffer '%.8s'\n", (long)a, (long)b,
           status_name(CFWriteStreamGetStatus(w)), (long)write_text(w, "k"), (const char *)buffer);
    CFRelease(w);
    printf("negative capacity: %s\n", CFWriteStreamCreateWithBuffer(NULL, buffer, -1) ? "a stream" : "NULL");
}

static void files(void) {
    CFURLRef url = documents_url("stream.txt");
    CFWriteStreamRef w = CFWriteStreamCreateWithFile(NULL, url);
    CFWriteStreamOpen(w);
    write_text(w, "first line\n");
    CFWriteStreamClose(w);
    CFRelease(w);
    w = CFWriteStreamCreateWithFile(NULL, url);
    /* Must be set before the open, as it decides whether the existing first line is kept. The
       attempt further down, after the open, prints whether the stream still takes the change. */
    printf("file: append set %d\n", CFWriteStreamSetProperty(w, kCFStreamPropertyAppendToFile, kCFBooleanTrue));
    CFWriteStreamOpen(w);
    write_text(w, "second line\n");
    printf("file: append once open %d\n", CFWriteStreamSetProperty(w, kCFStreamPropertyAppendToFile, kCFBooleanFalse));
    CFWriteStreamClose(w);
    CFRelease(w);

    CFReadStreamRef r = CFReadStreamCreateWithFile(NULL, url);
    printf("file: read type %d, open %d\n", CFGetTypeID(r) == CFReadStreamGetTypeID(), CFReadStreamOpen(r));
    char text[64];
    /* Copies the text out so that it can be edited; both lines together are 11 + 12 = 23
       characters, well under 64. */
    snprintf(text, sizeof text, "%s", READ_ALL(r));
    /* Newlines become bars so that the result prints on one line: "first line|second line|". */
    for (char *c = text; *c; c++)
        if (*c == '\n') *c = '|';
    printf("file: read back '%s', status %s\n", text, status_name(CFReadStreamGetStatus(r)));
    CFRelease(r);
    CFRelease(url);

    /* Paths outside the sandbox do not open. */
    const char *outside = "/etc/vornhaven-stream-test";
    CFURLRef far = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8 *)outside, (CFIndex)strlen(outside), 0);
    w = CFWriteStreamCreateWithFile(NULL, far);
    /* Kept in a variable because the error calls below must come after the open for its failure to
       show up in them. */
    Boolean opened = CFWriteStreamOpen(w);
    CFStreamError e = CFWriteStreamGetError(w);
    CFErrorRef err = CFWriteStreamCopyError(w);
    printf("outside the sandbox: open %d, status %s, error domain %ld code %d, error object %d\n", opened,
           status_name(CFWriteStreamGetStatus(w)), (long)e.domain, (int)e.error, err != NULL);
    if (err) CFRelease(err);
    CFRelease(w);
    CFRelease(far);
    CFURLRef web = CFURLCreateWithString(NULL, CFSTR("http://example.com/x"), NULL);
    printf("web URL: %s\n", CFReadStreamCreateWithFile(NULL, web) ? "a stream" : "NULL");
    CFRelease(web);
}

static void bytes_and_pairs(void) {
    /* On the heap because kCFAllocatorDefault is passed as the deallocator: the stream frees the
       block when it goes away, so the test does not. */
    UInt8 *bytes = malloc(10);
    memcpy(bytes, "0123456789", 10);
    CFReadStreamRef r = CFReadStreamCreateWithBytesNoCopy(NULL, bytes, 10, kCFAllocatorDefault);
    CFReadStreamOpen(r);
    UInt8 got[16];
    CFIndex n1 = CFReadStreamRead(r, got, 4), n2 = CFReadStreamRead(r, got + 4, 16);
    /* -2 is neither a byte count nor the usual -1 for an error, so it would show that the call
       left the variable alone. */
    CFIndex read_now = -2;
    const UInt8 *lent = CFReadStreamGetBuffer(r, 4, &read_now);
    printf("bytes: %ld + %ld '%.10s', status %s, at end %ld, lent %s %ld\n", (long)n1, (long)n2, (const char *)got,
           status_name(CFReadStreamGetStatus(r)), (long)CFReadStreamRead(r, got, 4), lent ? "a buffer" : "NULL",
           (long)read_now);
    CFRelease(r);

    CFReadStreamRef in = NULL;
    CFWriteStreamRef out = NULL;
    CFStreamCreateBoundPair(NULL, &in, &out, 16);
    CFReadStreamOpen(in);
    CFWriteStreamOpen(out);
    /* The pair's buffer holds 16 bytes, so of these 20 characters the write can take a to p and
       leaves "qrst" for later. */
    CFIndex w1 = write_text(out, "abcdefghijklmnopqrst");
    printf("pair: wrote %ld of 20, accepts %d, has bytes %d\n", (long)w1, CFWriteStreamCanAcceptBytes(out),
           CFReadStreamHasBytesAvailable(in));
    /* Reading a to j leaves six bytes and makes room for the four written next, so the rest reads
       "klmnopqrst". */
    CFIndex r1 = CFReadStreamRead(in, got, 10);
    CFIndex w2 = write_text(out, "qrst");
    /* Closing the write end lets the reader reach its end once the buffer is empty; with it open,
       READ_ALL would wait for more bytes. */
    CFWriteStreamClose(out);
    printf("pair: read %ld '%.10s', wrote %ld more, rest '%s', status %s\n", (long)r1, (const char *)got, (long)w2,
           READ_ALL(in), status_name(CFReadStreamGetStatus(in)));
    CFRelease(in);
    CFRelease(out);
    in = NULL;
    /* Both pointers are cleared so that the output reflects this call and not the released
       streams. */
    out = NULL;
    CFStreamCreateBoundPair(NULL, &in, &out, 0);
    printf("pair of size 0: %s %s\n", in ? "a stream" : "NULL", out ? "a stream" : "NULL");
}

static int events_seen;
static char event_log[256];
/* Both clients append to one log, separated by spaces, so the memory stream's open event is logged
   as "memory:1". The third event stops the main loop, which lets the run in clients return before
   its time limit. */
static void log_event(const char *who, CFStreamEventType type) {
    size_t at = strlen(event_log);
    snprintf(event_log + at, sizeof event_log - at, "%s%s:%lu", at ? " " : "", who, (unsigned long)type);
    if (++events_seen >= 3) CFRunLoopStop(CFRunLoopGetMain());
}
static void write_client(CFWriteStreamRef s, CFStreamEventType type, void *info) {
    (void)s;
    log_event((const char *)info, type);
}
static void read_client(CFReadStreamRef s, CFStreamEventType type, void *info) {
    /* Logs first, so that the error's domain and code follow their own event in the text. Stopping
       the loop does not cut this callback short, so the log is complete before it is printed. */
    log_event((const char *)info, type);
    if (type == kCFStreamEventErrorOccurred) {
        CFStreamError e = CFReadStreamGetError(s);
        size_t at = strlen(event_log);
        snprintf(event_log + at, sizeof event_log - at, "(%ld,%d)", (long)e.domain, (int)e.error);
    }
}

static void clients(void) {
    CFWriteStreamRef w = CFWriteStreamCreateWithAllocatedBuffers(NULL, NULL);
    /* With no retain or release callbacks the info is borrowed; a string literal outlives the
       stream. */
    CFStreamClientContext wctx = {0, "memory", NULL, NULL, NULL};
    printf("client set: %d\n", CFWriteStreamSetClient(w, kCFStreamEventOpenCompleted | kCFStreamEventCanAcceptBytes,
                                                      write_client, &wctx));
    /* Client and schedule are both in place before the open, so the open event has somewhere to be
       delivered. */
    CFWriteStreamScheduleWithRunLoop(w, CFRunLoopGetMain(), kCFRunLoopDefaultMode);
    CFWriteStreamOpen(w);

    CFReadStreamRef r = NULL;
    CFWriteStreamRef sw = NULL;
    CFStreamCreatePairWithSocketToHost(NULL, CFSTR("example.com"), 80, &r, &sw);
    CFStreamClientContext rctx = {0, "socket", NULL, NULL, NULL};
    /* Only the read end gets a client; the write end is opened later and asked for its status
       directly. */
    CFReadStreamSetClient(r, kCFStreamEventOpenCompleted | kCFStreamEventErrorOccurred, read_client, &rctx);
    CFReadStreamScheduleWithRunLoop(r, CFRunLoopGetMain(), kCFRunLoopDefaultMode);
    Boolean opened = CFReadStreamOpen(r);
    CFStreamError e = CFReadStreamGetError(r);
    /* Printed before the loop runs, so it shows the state the open call itself left behind; the
       event for it is delivered later. */
    printf("socket to host: open %d, status %s, error %ld %d\n", opened, status_name(CFReadStreamGetStatus(r)),
           (long)e.domain, (int)e.error);
    CFWriteStreamOpen(sw);
    printf("socket write end: status %s, write %ld\n", status_name(CFWriteStreamGetStatus(sw)), (long)write_text(sw, "x"));
    /* The limit of five seconds keeps the test from hanging if fewer than three events arrive; the
       log then shows which ones did. */
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, 0);
    printf("events: %s\n", event_log);
    CFWriteStreamUnscheduleFromRunLoop(w, CFRunLoopGetMain(), kCFRunLoopDefaultMode);
    CFReadStreamUnscheduleFromRunLoop(r, CFRunLoopGetMain(), kCFRunLoopDefaultMode);
    /* No events and a NULL callback remove the client, so the stream no longer refers to wctx's
       info when it is released. */
    CFWriteStreamSetClient(w, 0, NULL, NULL);
    CFRelease(w);
    CFRelease(r);
    CFRelease(sw);
}

int main(void) {
    memory_and_buffer();
    files();
    bytes_and_pairs();
    clients();
    return 0;
}
