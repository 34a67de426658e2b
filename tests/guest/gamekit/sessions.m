/* GKSession on a device that never finds a peer, and the voice chat service that is never
   available. */
#import <GameKit/GameKit.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* One pass of the main run loop. */
static void pass(void) {
    [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
}

static void print_error(const char *label, NSError *e) {
    printf("%s: %s %d \"%s\"\n", label, [[e domain] UTF8String], (int)[e code],
           [[e localizedDescription] UTF8String]);
}

@interface Listener : NSObject <GKSessionDelegate> {
@public
    int calls;
    GKSession *session;
    NSString *peer;
    NSError *error;
}
@end
@implementation Listener
- (void)session:(GKSession *)s connectionWithPeerFailed:(NSString *)p withError:(NSError *)e {
    calls++;
    session = s;
    peer = p;
    error = [e retain];
}
@end

@interface Deaf : NSObject
@end
@implementation Deaf
@end

static BOOL all_digits(NSString *s) {
    const char *t = [s UTF8String];
    if (!*t || *t == '0') return NO;
    for (; *t; t++)
        if (*t < '0' || *t > '9') return NO;
    return YES;
}

static void identity_cases(void) {
    GKSession *a = [[GKSession alloc] initWithSessionID:@"game" displayName:@"Ann" sessionMode:GKSessionModeServer];
    NSString *peer = [a peerID];
    long long n = [peer longLongValue];
    printf("peer ID: digits %d, in range %d\n", all_digits(peer), n >= 1 && n <= 1000000000LL);
    printf("ids: %s %s mode %d\n", [[a sessionID] UTF8String], [[a displayName] UTF8String], [a sessionMode]);
    NSMutableString *name = [NSMutableString stringWithString:@"Bob"];
    GKSession *b = [[GKSession alloc] initWithSessionID:@"game" displayName:name sessionMode:GKSessionModePeer];
    [name appendString:@"by"];
    printf("display name copied: %s; peers differ %d\n", [[b displayName] UTF8String],
           ![[a peerID] isEqualToString:[b peerID]]);
    NSString *equal = [NSString stringWithFormat:@"%@", peer];
    printf("name for peer: same %s, equal %s (distinct %d), other %p, nil %p, other session's %p\n",
           [[a displayNameForPeer:peer] UTF8String], [[a displayNameForPeer:equal] UTF8String], equal != peer,
           (void *)[a displayNameForPeer:@"12"], (void *)[a displayNameForPeer:nil],
           (void *)[a displayNameForPeer:[b peerID]]);
    [a release];
    [b release];
}

static void default_cases(void) {
    GKSession *s = [[GKSession alloc] init];
    printf("init: %p %p %p timeout %.1f available %d mode %d delegate %p\n", (void *)[s sessionID],
           (void *)[s displayName], (void *)[s peerID], [s disconnectTimeout], [s isAvailable], [s sessionMode],
           (void *)[s delegate]);
    NSArray *p1 = [s peersWithConnectionState:GKPeerStateAvailable];
    NSArray *p2 = [s peersWithConnectionState:GKPeerStateAvailable];
    NSArray *p3 = [s peersWithConnectionState:GKPeerStateConnected];
    printf("peers: %u %u %u, new every time %d\n", (unsigned)[p1 count], (unsigned)[p2 count], (unsigned)[p3 count],
           p1 != p2 && p2 != p3);
    [s setDisconnectTimeout:5.5];
    [s setAvailable:YES];
    printf("set: timeout %.1f available %d %d\n", [s disconnectTimeout], [s isAvailable], [s available]);
    [s setDisconnectTimeout:-1.0 / 0.0];
    printf("timeout kept unchanged: %f\n", [s disconnectTimeout]);
    [s release];
    GKSession *bare = [GKSession alloc];
    printf("alloc alone: %p timeout %.1f\n", (void *)[bare peerID], [bare disconnectTimeout]);
    [bare release];
}

static void connect_cases(void) {
    Listener *l = [[Listener alloc] init];
    GKSession *s = [[GKSession alloc] initWithSessionID:@"game" displayName:@"Ann" sessionMode:GKSessionModePeer];
    [s setDelegate:l];
    NSString *peer = [NSString stringWithFormat:@"%d", 42];
    [s connectToPeer:peer withTimeout:3.0];
    printf("connect: %d calls during the call\n", l->calls);
    pass();
    printf("connect: %d call after a pass, session %d, peer same %d\n", l->calls, l->session == s, l->peer == peer);
    print_error("connect error", l->error);
    pass();
    printf("connect: still %d call\n", l->calls);

    Deaf *d = [[Deaf alloc] init];
    [s setDelegate:(id)d];
    [s connectToPeer:peer withTimeout:3.0];
    [s setDelegate:nil];
    [s connectToPeer:peer withTimeout:3.0];
    pass();
    printf("connect without the callback or delegate: nothing arrives (%d)\n", l->calls);
    [d release];
    [l->error release];
    [l release];
    [s release];
}

static void send_cases(void) {
    GKSession *s = [[GKSession alloc] initWithSessionID:@"game" displayName:@"Ann" sessionMode:GKSessionModePeer];
    NSData *data = [NSData dataWithBytes:"hi" length:2];
    NSError *e = (NSError *)0x1;
    printf("send to nil: %d, error untouched %d\n", [s sendData:data toPeers:nil withDataMode:0 error:&e],
           e == (NSError *)0x1);
    printf("send to none: %d, error untouched %d\n", [s sendData:data toPeers:[NSArray array] withDataMode:0 error:&e],
           e == (NSError *)0x1);
    e = nil;
    BOOL ok = [s sendData:data toPeers:[NSArray arrayWithObject:@"42"] withDataMode:GKSendDataReliable error:&e];
    printf("send to one: %d\n", ok);
    print_error("send error", e);
    printf("send to one, NULL error: %d\n", [s sendData:data toPeers:[NSArray arrayWithObject:@"42"]
                                                withDataMode:GKSendDataUnreliable error:NULL]);
    e = (NSError *)0x1;
    printf("send to all: %d, error untouched %d\n", [s sendDataToAllPeers:data withDataMode:0 error:&e],
           e == (NSError *)0x1);
    e = nil;
    printf("accept: %d\n", [s acceptConnectionFromPeer:@"42" error:&e]);
    print_error("accept error", e);
    printf("accept, NULL error: %d\n", [s acceptConnectionFromPeer:@"42" error:NULL]);
    @try {
        [s sendData:data toPeers:(NSArray *)[[[NSObject alloc] init] autorelease] withDataMode:0 error:NULL];
        printf("peers without count: no exception\n");
    } @catch (NSException *x) {
        printf("peers without count: %s\n", [[x name] UTF8String]);
    }
    [s release];
}

static void voice_cases(void) {
    GKVoiceChatService *v = [GKVoiceChatService defaultVoiceChatService];
    printf("voice: same %d, class %s, retain count %#x\n", v == [GKVoiceChatService defaultVoiceChatService],
           [NSStringFromClass([v class]) UTF8String], (unsigned)[v retainCount]);
    for (int i = 0; i < 5; i++) [v release];
    printf("voice after releases: volume %.2f muted %d client %p\n", [v remoteParticipantVolume],
           [v isMicrophoneMuted], (void *)[v client]);
    float volumes[] = {1.5f, -0.2f, 0.25f, NAN};
    for (int i = 0; i < 4; i++) {
        [v setRemoteParticipantVolume:volumes[i]];
        printf("volume %g gives %g\n", volumes[i], [v remoteParticipantVolume]);
    }
    [v setMicrophoneMuted:YES];
    printf("muted: %d, VoIP allowed %d\n", [v isMicrophoneMuted], [GKVoiceChatService isVoIPAllowed]);
    printf("metering: %d %d", [v isInputMeteringEnabled], [v isOutputMeteringEnabled]);
    [v setInputMeteringEnabled:YES];
    [v setOutputMeteringEnabled:(BOOL)0x100];
    printf(" set %d %d levels %.1f %.1f\n", [v isInputMeteringEnabled], [v isOutputMeteringEnabled], [v inputMeterLevel],
           [v outputMeterLevel]);
    NSError *e = nil;
    printf("start: %d\n", [v startVoiceChatWithParticipantID:@"42" error:&e]);
    print_error("start error", e);
    NSError *e2 = nil;
    printf("accept call: %d\n", [v acceptCallID:7 error:&e2]);
    print_error("accept call error", e2);
    printf("NULL errors: %d %d\n", [v startVoiceChatWithParticipantID:nil error:NULL], [v acceptCallID:0 error:NULL]);
    printf("domains: by text %d %d, new objects %d, constants stable %d\n",
           [[e domain] isEqualToString:GKVoiceChatServiceErrorDomain],
           [GKSessionErrorDomain isEqualToString:@"com.apple.gamekit.GKSessionErrorDomain"],
           [e domain] != GKVoiceChatServiceErrorDomain, GKSessionErrorDomain == [GKSessionErrorDomain self]);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    identity_cases();
    default_cases();
    connect_cases();
    send_cases();
    voice_cases();
    [pool release];
    return 0;
}
