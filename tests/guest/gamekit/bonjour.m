/* Bonjour services and browsers on a network without other services: every outcome reaches the
   delegate one pass later, failures with the error dictionary. */
#import <Foundation/Foundation.h>
#include <stdio.h>

/* One pass of the main run loop. */
static void pass(void) {
    [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
}

static NSMutableArray *events;

/* "code/domain", looked up with the exported constants; "keys same" when the dictionary's keys
   are the constants' very objects. */
static NSString *describe(NSDictionary *d) {
    NSArray *keys = [d allKeys];
    BOOL same = [keys count] == 2 && [keys containsObject:NSNetServicesErrorCode] &&
                ([keys objectAtIndex:0] == NSNetServicesErrorCode || [keys objectAtIndex:1] == NSNetServicesErrorCode) &&
                ([keys objectAtIndex:0] == NSNetServicesErrorDomain || [keys objectAtIndex:1] == NSNetServicesErrorDomain);
    return [NSString stringWithFormat:@"%@/%@%@", [d objectForKey:NSNetServicesErrorCode],
                                      [d objectForKey:NSNetServicesErrorDomain], same ? @" (keys same)" : @""];
}

static void note(NSString *what) { [events addObject:what]; }

/* What arrived since the last take. */
static void take(const char *label) {
    printf("%s: %s\n", label, [events count] ? [[events componentsJoinedByString:@", "] UTF8String] : "nothing");
    [events removeAllObjects];
}

@interface Everything : NSObject <NSNetServiceDelegate, NSNetServiceBrowserDelegate>
@end
@implementation Everything
- (void)netServiceWillPublish:(NSNetService *)s { note([NSString stringWithFormat:@"will publish %@", [s name]]); }
- (void)netService:(NSNetService *)s didNotPublish:(NSDictionary *)d {
    note([NSString stringWithFormat:@"did not publish %@ %@", [s name], describe(d)]);
}
- (void)netService:(NSNetService *)s didNotResolve:(NSDictionary *)d {
    note([NSString stringWithFormat:@"did not resolve %@ %@", [s name], describe(d)]);
}
- (void)netServiceDidStop:(NSNetService *)s { note([NSString stringWithFormat:@"did stop %@", [s name]]); }
- (void)netServiceBrowserWillSearch:(NSNetServiceBrowser *)b { note(@"will search"); }
- (void)netServiceBrowserDidStopSearch:(NSNetServiceBrowser *)b { note(@"did stop search"); }
- (void)netServiceBrowser:(NSNetServiceBrowser *)b didNotSearch:(NSDictionary *)d {
    note([NSString stringWithFormat:@"did not search %@", describe(d)]);
}
@end

@interface FailureOnly : NSObject
@end
@implementation FailureOnly
- (void)netService:(NSNetService *)s didNotPublish:(NSDictionary *)d {
    note([NSString stringWithFormat:@"did not publish %@", describe(d)]);
}
@end

static void service_cases(Everything *all) {
    NSMutableString *name = [NSMutableString stringWithString:@"Duel"];
    NSNetService *s = [[NSNetService alloc] initWithDomain:@"local." type:@"_duel._tcp." name:name];
    [name appendString:@"!"];
    printf("service: %s %s %s port %d host %p addresses %u\n", [[s domain] UTF8String], [[s type] UTF8String],
           [[s name] UTF8String], (int)[s port], (void *)[s hostName], (unsigned)[[s addresses] count]);
    NSNetService *p = [[NSNetService alloc] initWithDomain:@"" type:@"_duel._tcp." name:@"P" port:-5];
    printf("port given: %d\n", (int)[p port]);
    [p release];
    NSNetService *bare = [NSNetService alloc];
    printf("alloc alone: port %d name %p delegate %p\n", (int)[bare port], (void *)[bare name], (void *)[bare delegate]);
    [bare release];

    [s setDelegate:all];
    [s publish];
    take("publish, during the call");
    pass();
    take("publish, after a pass");
    [s publishWithOptions:0xFFFF];
    pass();
    take("publish with options");
    [s resolveWithTimeout:5.0];
    pass();
    take("resolve");
    printf("after resolve: host %p addresses %u\n", (void *)[s hostName], (unsigned)[[s addresses] count]);
    [s stop];
    pass();
    take("stop");

    FailureOnly *f = [[FailureOnly alloc] init];
    [s setDelegate:(id)f];
    [s publish];
    [s resolveWithTimeout:1.0];
    [s stop];
    pass();
    take("failure-only delegate");
    [s setDelegate:nil];
    [s publish];
    [s resolveWithTimeout:1.0];
    [s stop];
    pass();
    take("nil delegate");
    [f release];

    NSData *data = [[NSData alloc] initWithBytes:"\x03k=v" length:4];
    printf("TXT set: %d, kept %u bytes, data count %u\n", [s setTXTRecordData:data], (unsigned)[[s TXTRecordData] length],
           (unsigned)[data retainCount]);
    printf("TXT nil: %d, now %p, data count %u\n", [s setTXTRecordData:nil], (void *)[s TXTRecordData],
           (unsigned)[data retainCount]);
    [data release];

    [s setDelegate:all];
    [s resolve];
    [s startMonitoring];
    [s stopMonitoring];
    pass();
    take("resolve, monitoring");
    NSInputStream *in = (NSInputStream *)s;
    NSOutputStream *out = (NSOutputStream *)s;
    BOOL made = [s getInputStream:&in outputStream:&out];
    printf("getInputStream:outputStream: %d, input %p, output %p, NULL pointers %d\n", made, (void *)in, (void *)out,
           [s getInputStream:NULL outputStream:NULL]);
    [s release];

    NSDictionary *txt = [NSDictionary dictionaryWithObject:[NSData dataWithBytes:"1.0" length:3] forKey:@"txtvers"];
    NSData *record = [NSNetService dataFromTXTRecordDictionary:txt];
    printf("dataFromTXTRecordDictionary: %u bytes, length byte %u, \"%.*s\"\n", (unsigned)[record length],
           ((const unsigned char *)[record bytes])[0], (int)[record length] - 1, (const char *)[record bytes] + 1);
    printf("refused keys: empty %p, with = %p, a number value %p\n",
           [NSNetService dataFromTXTRecordDictionary:[NSDictionary dictionaryWithObject:[NSData data] forKey:@""]],
           [NSNetService dataFromTXTRecordDictionary:[NSDictionary dictionaryWithObject:[NSData data] forKey:@"a=b"]],
           [NSNetService dataFromTXTRecordDictionary:[NSDictionary dictionaryWithObject:[NSNumber numberWithInt:1]
                                                                                 forKey:@"n"]]);
    NSDictionary *parsed = [NSNetService dictionaryFromTXTRecordData:
        [NSData dataWithBytes:"\x05" "a=one" "\x05" "a=two" "\x04" "flag" "\x00" "\x03" "=zz" "\x02" "b=" length:25]];
    NSData *one = [parsed objectForKey:@"a"];
    printf("dictionaryFromTXTRecordData: %u entries, a \"%.*s\", flag %u bytes, b %u bytes\n", (unsigned)[parsed count],
           (int)[one length], (const char *)[one bytes], (unsigned)[[parsed objectForKey:@"flag"] length],
           (unsigned)[[parsed objectForKey:@"b"] length]);
    printf("cut short %p; round trip equal %d\n",
           [NSNetService dictionaryFromTXTRecordData:[NSData dataWithBytes:"\x05" "ab" length:3]],
           [[NSNetService dictionaryFromTXTRecordData:record] isEqual:txt]);
}

static void browser_cases(Everything *all) {
    NSNetServiceBrowser *b = [[NSNetServiceBrowser alloc] init];
    [b setDelegate:all];
    [b searchForServicesOfType:@"_duel._tcp." inDomain:@"local."];
    take("search, during the call");
    pass();
    take("search");
    [b searchForServicesOfType:@"_other._tcp." inDomain:@""];
    pass();
    take("second search");
    [b stop];
    pass();
    take("stop");
    [b searchForServicesOfType:@"_duel._tcp." inDomain:@"local."];
    [b stop];
    [b stop];
    pass();
    take("search, stop, stop");
    [b searchForBrowsableDomains];
    [b searchForRegistrationDomains];
    [b searchForServicesOfType:@"_duel._tcp." inDomain:@"local."];
    pass();
    take("domain searches, then a service search");
    [b stop];
    [b setDelegate:nil];
    [b searchForServicesOfType:@"_duel._tcp." inDomain:@"local."];
    [b setDelegate:all];
    [b searchForServicesOfType:@"_duel._tcp." inDomain:@"local."];
    pass();
    take("a search without delegate still starts");
    [b release];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    events = [[NSMutableArray alloc] init];
    Everything *all = [[Everything alloc] init];
    printf("constants: %s %s\n", [NSNetServicesErrorCode UTF8String], [NSNetServicesErrorDomain UTF8String]);
    service_cases(all);
    browser_cases(all);
    [all release];
    [pool release];
    return 0;
}
