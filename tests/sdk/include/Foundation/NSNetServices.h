/* Guest SDK: Bonjour network services and their browser. */
#import <Foundation/Foundation.h>

/* Declares publishing, resolving and browsing of Bonjour network services. A service or browser
   works through a run loop: the starting call returns at once and the outcome arrives later at the
   delegate. Set the delegate before starting, and keep the run loop running until the answer
   comes. A service found by a browser still has to be resolved before its host name, port and
   addresses can be used. */
extern NSString *const NSNetServicesErrorCode;
extern NSString *const NSNetServicesErrorDomain;

/* These codes reach the delegate inside errorDict, under NSNetServicesErrorCode. They count
   downwards from -72000 to -72007, so read them as signed numbers. */
enum {
    NSNetServicesUnknownError = -72000,
    NSNetServicesCollisionError = -72001,
    NSNetServicesNotFoundError = -72002,
    NSNetServicesActivityInProgress = -72003,
    NSNetServicesBadArgumentError = -72004,
    NSNetServicesCancelledError = -72005,
    NSNetServicesInvalidError = -72006,
    NSNetServicesTimeoutError = -72007,
};
typedef NSInteger NSNetServicesError;
typedef NSUInteger NSNetServiceOptions;

/* The delegate protocols name both network classes before their interfaces appear, so forward
   declarations are needed. */
@class NSNetService, NSNetServiceBrowser, NSRunLoop;

/* Every method is optional, so a delegate implements just the outcomes it cares about. A resolve
   can report netServiceDidResolveAddress: more than once as further addresses arrive, so handlers
   should tolerate repeats. */
@protocol NSNetServiceDelegate <NSObject>
@optional
- (void)netServiceWillPublish:(NSNetService *)sender;
- (void)netServiceDidPublish:(NSNetService *)sender;
- (void)netService:(NSNetService *)sender didNotPublish:(NSDictionary *)errorDict;
- (void)netServiceWillResolve:(NSNetService *)sender;
- (void)netServiceDidResolveAddress:(NSNetService *)sender;
- (void)netService:(NSNetService *)sender didNotResolve:(NSDictionary *)errorDict;
- (void)netServiceDidStop:(NSNetService *)sender;
@end

@protocol NSNetServiceBrowserDelegate <NSObject>
@optional
- (void)netServiceBrowserWillSearch:(NSNetServiceBrowser *)browser;
- (void)netServiceBrowserDidStopSearch:(NSNetServiceBrowser *)browser;
- (void)netServiceBrowser:(NSNetServiceBrowser *)browser didNotSearch:(NSDictionary *)errorDict;
- (void)netServiceBrowser:(NSNetServiceBrowser *)browser didFindService:(NSNetService *)service moreComing:(BOOL)more;
@end

@interface NSNetService : NSObject
- (id)initWithDomain:(NSString *)domain type:(NSString *)type name:(NSString *)name port:(int)port;
- (id)initWithDomain:(NSString *)domain type:(NSString *)type name:(NSString *)name;
- (NSString *)domain;
- (NSString *)type;
- (NSString *)name;
- (NSInteger)port;
- (NSString *)hostName;
- (NSArray *)addresses;
- (id<NSNetServiceDelegate>)delegate;
- (void)setDelegate:(id<NSNetServiceDelegate>)delegate;
- (NSData *)TXTRecordData;
- (BOOL)setTXTRecordData:(NSData *)data;
- (void)scheduleInRunLoop:(NSRunLoop *)runLoop forMode:(NSString *)mode;
- (void)removeFromRunLoop:(NSRunLoop *)runLoop forMode:(NSString *)mode;
- (void)publish;
- (void)publishWithOptions:(NSNetServiceOptions)options;
- (void)resolveWithTimeout:(NSTimeInterval)timeout;
- (void)resolve;
- (void)stop;
- (void)startMonitoring;
- (void)stopMonitoring;
- (BOOL)getInputStream:(NSInputStream **)inputStream outputStream:(NSOutputStream **)outputStream;
+ (NSData *)dataFromTXTRecordDictionary:(NSDictionary *)txtDictionary;
+ (NSDictionary *)dictionaryFromTXTRecordData:(NSData *)txtData;
@end

@interface NSNetServiceBrowser : NSObject
- (id<NSNetServiceBrowserDelegate>)delegate;
- (void)setDelegate:(id<NSNetServiceBrowserDelegate>)delegate;
- (void)scheduleInRunLoop:(NSRunLoop *)runLoop forMode:(NSString *)mode;
- (void)removeFromRunLoop:(NSRunLoop *)runLoop forMode:(NSString *)mode;
- (void)searchForServicesOfType:(NSString *)type inDomain:(NSString *)domain;
- (void)searchForBrowsableDomains;
- (void)searchForRegistrationDomains;
- (void)stop;
@end
