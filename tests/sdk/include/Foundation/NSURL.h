/* Guest SDK: URLs, URL requests and connections. */
#ifndef _VH_NSURL_H
#define _VH_NSURL_H
#include <Foundation/Foundation.h>

/* Declares the path of a web load: an NSURL names the resource, an NSURLRequest adds method,
   headers, body and timeout, and an NSURLConnection carries it out. The connection either blocks
   and returns the data, hands it to a block on a queue, or reports step by step to a delegate.
   File URLs share the NSURL class and can also read and write attributes of the file through
   resource keys. */
@class NSData, NSError, NSInputStream, NSOperationQueue, NSRunLoop, NSURLResponse;

extern NSString *const NSURLErrorDomain;
/* The resource keys decide the type of object that getResourceValue:forKey:error: hands back: a
   string for the name, an NSNumber for the size and for the flags. */
extern NSString *const NSURLNameKey;
extern NSString *const NSURLFileSizeKey;
extern NSString *const NSURLIsDirectoryKey;
extern NSString *const NSURLIsRegularFileKey;
/* Can be written as well as read, with a boolean NSNumber, once the item exists on disk. */
extern NSString *const NSURLIsExcludedFromBackupKey;

/* Compare this with an error's code only after checking that its domain is NSURLErrorDomain, since
   other domains number their errors independently. */
enum { NSURLErrorNotConnectedToInternet = -1009 };

@interface NSURL : NSObject <NSCopying>
+ (id)URLWithString:(NSString *)string;
+ (id)URLWithString:(NSString *)string relativeToURL:(NSURL *)base;
+ (id)fileURLWithPath:(NSString *)path;
+ (id)fileURLWithPath:(NSString *)path isDirectory:(BOOL)isDir;
- (id)initWithString:(NSString *)string;
- (id)initFileURLWithPath:(NSString *)path;
- (id)initFileURLWithPath:(NSString *)path isDirectory:(BOOL)isDir;
- (NSURL *)absoluteURL;
- (NSURL *)baseURL;
- (NSString *)absoluteString;
- (NSString *)relativeString;
- (NSString *)scheme;
- (NSString *)host;
- (NSString *)path;
- (NSString *)relativePath;
- (NSString *)query;
- (NSString *)fragment;
- (NSString *)lastPathComponent;
- (BOOL)isFileURL;
- (NSURL *)URLByAppendingPathComponent:(NSString *)component;
- (BOOL)getResourceValue:(id *)value forKey:(NSString *)key error:(NSError **)error;
- (BOOL)setResourceValue:(id)value forKey:(NSString *)key error:(NSError **)error;
+ (NSURL *)fileURLWithPathComponents:(NSArray *)components;
- (NSURL *)URLByAppendingPathComponent:(NSString *)component isDirectory:(BOOL)isDirectory;
- (NSURL *)URLByDeletingLastPathComponent;
- (NSURL *)URLByStandardizingPath;
- (NSNumber *)port;
- (NSString *)user;
- (NSString *)password;
- (NSString *)parameterString;
- (NSString *)resourceSpecifier;
- (BOOL)checkResourceIsReachableAndReturnError:(NSError **)error;
/* A URL made against a base keeps both parts: with base path /a/ and the string b.png,
   relativePath is b.png and path is /a/b.png. port is nil, not zero, when the URL names none. */
@end

enum { NSURLRequestUseProtocolCachePolicy = 0, NSURLRequestReloadIgnoringLocalCacheData = 1 };
/* The constants sit in an unnamed enum, so this typedef is what fixes the width and sign used in
   method signatures. */
typedef NSUInteger NSURLRequestCachePolicy;

@interface NSURLRequest : NSObject <NSCopying, NSMutableCopying, NSCoding>
+ (id)requestWithURL:(NSURL *)url;
+ (id)requestWithURL:(NSURL *)url cachePolicy:(NSURLRequestCachePolicy)policy timeoutInterval:(NSTimeInterval)t;
- (id)initWithURL:(NSURL *)url;
- (id)initWithURL:(NSURL *)url cachePolicy:(NSURLRequestCachePolicy)policy timeoutInterval:(NSTimeInterval)t;
- (NSURL *)URL;
- (NSString *)HTTPMethod;
- (NSData *)HTTPBody;
- (NSInputStream *)HTTPBodyStream;
- (NSDictionary *)allHTTPHeaderFields;
- (NSString *)valueForHTTPHeaderField:(NSString *)field;
- (NSURLRequestCachePolicy)cachePolicy;
- (NSTimeInterval)timeoutInterval;
- (BOOL)HTTPShouldHandleCookies;
- (BOOL)HTTPShouldUsePipelining;
- (NSUInteger)networkServiceType;
- (NSURL *)mainDocumentURL;
/* Has no setters; to change a request, take a mutableCopy and edit the resulting
   NSMutableURLRequest. */
@end

@interface NSMutableURLRequest : NSURLRequest
- (void)setURL:(NSURL *)url;
- (void)setMainDocumentURL:(NSURL *)url;
- (void)setHTTPMethod:(NSString *)method;
- (void)setHTTPBody:(NSData *)body;
- (void)setHTTPBodyStream:(NSInputStream *)stream;
- (void)setValue:(NSString *)value forHTTPHeaderField:(NSString *)field;
- (void)addValue:(NSString *)value forHTTPHeaderField:(NSString *)field;
- (void)setAllHTTPHeaderFields:(NSDictionary *)fields;
- (void)setTimeoutInterval:(NSTimeInterval)t;
- (void)setCachePolicy:(NSURLRequestCachePolicy)policy;
- (void)setNetworkServiceType:(NSUInteger)type;
- (void)setHTTPShouldHandleCookies:(BOOL)flag;
- (void)setHTTPShouldUsePipelining:(BOOL)flag;
/* setValue replaces a header and addValue appends with a comma: adding b to a field that holds a
   gives a,b. The body is either data or a stream, and setting one drops the other. */
@end

@interface NSURLConnection : NSObject
+ (NSURLConnection *)connectionWithRequest:(NSURLRequest *)request delegate:(id)delegate;
+ (BOOL)canHandleRequest:(NSURLRequest *)request;
+ (NSData *)sendSynchronousRequest:(NSURLRequest *)request returningResponse:(NSURLResponse **)response
                             error:(NSError **)error;
+ (void)sendAsynchronousRequest:(NSURLRequest *)request queue:(NSOperationQueue *)queue
              completionHandler:(void (^)(NSURLResponse *response, NSData *data, NSError *error))handler;
- (id)initWithRequest:(NSURLRequest *)request delegate:(id)delegate;
- (id)initWithRequest:(NSURLRequest *)request delegate:(id)delegate startImmediately:(BOOL)start;
- (void)start;
- (void)cancel;
- (void)scheduleInRunLoop:(NSRunLoop *)loop forMode:(NSString *)mode;
- (void)unscheduleFromRunLoop:(NSRunLoop *)loop forMode:(NSString *)mode;
- (void)setDelegateQueue:(NSOperationQueue *)queue;
- (NSURLRequest *)originalRequest;
- (NSURLRequest *)currentRequest;
/* With startImmediately:NO the connection waits for start, which leaves time to choose a run loop
   mode or delegate queue first. sendSynchronousRequest blocks the calling thread until the load
   ends, so on the main thread it freezes the interface. */
@end
#endif
