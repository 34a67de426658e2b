/* Guest SDK: URL loading without a network: responses, the URL cache, URL protocols, cookies,
   credentials, protection spaces and authentication challenges. Imported on its own (not by
   Foundation.h), so that its getters such as -value do not clash with other programs' sends to id. */
#ifndef _VH_NSURLLOADING_H
#define _VH_NSURLLOADING_H
#include <Foundation/Foundation.h>
#include <Foundation/NSURL.h>

/* Declares the pieces around a URL load: the response, the cache, pluggable protocol handlers,
   cookies and authentication. A registered NSURLProtocol subclass that accepts a request loads it
   and reports to its client, which passes on responses, data, errors and challenges. A challenge
   pairs a protection space with a proposed credential, and credentials can be kept per space in
   the credential storage. The cache, cookie storage and credential storage each have a shared
   instance, so a change made through it is seen across the program. */
@class NSDate, NSURLCredential, NSURLProtectionSpace, NSURLAuthenticationChallenge, NSCachedURLResponse;

@interface NSURLResponse : NSObject <NSCopying, NSCoding>
- (id)initWithURL:(NSURL *)URL MIMEType:(NSString *)MIMEType expectedContentLength:(NSInteger)length
    textEncodingName:(NSString *)name;
- (NSURL *)URL;
- (NSString *)MIMEType;
- (long long)expectedContentLength;
- (NSString *)textEncodingName;
- (NSString *)suggestedFilename;
/* expectedContentLength is negative when the length is unknown, so test it before sizing a buffer
   or computing progress. The getter is long long while the initializer takes NSInteger, which is
   narrower on a 32-bit target. */
@end

@interface NSHTTPURLResponse : NSURLResponse
+ (NSString *)localizedStringForStatusCode:(NSInteger)statusCode;
- (NSInteger)statusCode;
- (NSDictionary *)allHeaderFields;
- (id)initWithURL:(NSURL *)url statusCode:(NSInteger)statusCode HTTPVersion:(NSString *)version
     headerFields:(NSDictionary *)headerFields;
/* An HTTP failure such as 404 arrives as an ordinary response with that statusCode, not as an
   NSError, so callers have to check both. Responses for other schemes are plain NSURLResponse
   objects without a statusCode, so check the class before asking. */
@end

enum { NSURLCacheStorageAllowed = 0, NSURLCacheStorageAllowedInMemoryOnly = 1, NSURLCacheStorageNotAllowed = 2 };
/* An unsigned integer carries the policy through method calls; the unnamed enum above supplies its
   values. */
typedef NSUInteger NSURLCacheStoragePolicy;

@interface NSCachedURLResponse : NSObject <NSCopying, NSCoding>
- (id)initWithResponse:(NSURLResponse *)response data:(NSData *)data;
- (id)initWithResponse:(NSURLResponse *)response data:(NSData *)data userInfo:(NSDictionary *)userInfo
         storagePolicy:(NSURLCacheStoragePolicy)storagePolicy;
- (NSURLResponse *)response;
- (NSData *)data;
- (NSDictionary *)userInfo;
- (NSURLCacheStoragePolicy)storagePolicy;
/* The two-argument initializer leaves userInfo nil and uses NSURLCacheStorageAllowed, so pass a
   policy explicitly to keep sensitive data off the disk. */
@end

@interface NSURLCache : NSObject
+ (NSURLCache *)sharedURLCache;
+ (void)setSharedURLCache:(NSURLCache *)cache;
- (id)initWithMemoryCapacity:(NSUInteger)memoryCapacity diskCapacity:(NSUInteger)diskCapacity
                    diskPath:(NSString *)path;
- (NSCachedURLResponse *)cachedResponseForRequest:(NSURLRequest *)request;
- (void)storeCachedResponse:(NSCachedURLResponse *)cachedResponse forRequest:(NSURLRequest *)request;
- (void)removeCachedResponseForRequest:(NSURLRequest *)request;
- (void)removeAllCachedResponses;
- (NSUInteger)memoryCapacity;
- (NSUInteger)diskCapacity;
- (void)setMemoryCapacity:(NSUInteger)memoryCapacity;
- (void)setDiskCapacity:(NSUInteger)diskCapacity;
- (NSUInteger)currentMemoryUsage;
- (NSUInteger)currentDiskUsage;
/* Capacities and usage are in bytes: 4 * 1024 * 1024 gives a 4 MB memory cache. A stored entry may
   be evicted, so code has to cope with cachedResponseForRequest: returning nil. */
@end

@class NSURLProtocol;

/* The loading system's side of a protocol handler: the handler calls these methods to report
   progress, and does not implement them itself. */
@protocol NSURLProtocolClient <NSObject>
- (void)URLProtocol:(NSURLProtocol *)protocol wasRedirectedToRequest:(NSURLRequest *)request
    redirectResponse:(NSURLResponse *)redirectResponse;
- (void)URLProtocol:(NSURLProtocol *)protocol cachedResponseIsValid:(NSCachedURLResponse *)cachedResponse;
- (void)URLProtocol:(NSURLProtocol *)protocol didReceiveResponse:(NSURLResponse *)response
    cacheStoragePolicy:(NSURLCacheStoragePolicy)policy;
- (void)URLProtocol:(NSURLProtocol *)protocol didLoadData:(NSData *)data;
- (void)URLProtocolDidFinishLoading:(NSURLProtocol *)protocol;
- (void)URLProtocol:(NSURLProtocol *)protocol didFailWithError:(NSError *)error;
- (void)URLProtocol:(NSURLProtocol *)protocol didReceiveAuthenticationChallenge:(NSURLAuthenticationChallenge *)c;
- (void)URLProtocol:(NSURLProtocol *)protocol didCancelAuthenticationChallenge:(NSURLAuthenticationChallenge *)c;
/* A normal load reports didReceiveResponse once, then didLoadData any number of times, then
   URLProtocolDidFinishLoading. A failed load ends with didFailWithError instead, so the client
   gets one ending or the other. */
@end

@interface NSURLProtocol : NSObject
+ (BOOL)registerClass:(Class)protocolClass;
+ (void)unregisterClass:(Class)protocolClass;
+ (BOOL)canInitWithRequest:(NSURLRequest *)request;
+ (NSURLRequest *)canonicalRequestForRequest:(NSURLRequest *)request;
+ (BOOL)requestIsCacheEquivalent:(NSURLRequest *)a toRequest:(NSURLRequest *)b;
+ (id)propertyForKey:(NSString *)key inRequest:(NSURLRequest *)request;
+ (void)setProperty:(id)value forKey:(NSString *)key inRequest:(NSMutableURLRequest *)request;
+ (void)removePropertyForKey:(NSString *)key inRequest:(NSMutableURLRequest *)request;
- (id)initWithRequest:(NSURLRequest *)request cachedResponse:(NSCachedURLResponse *)cachedResponse
               client:(id<NSURLProtocolClient>)client;
- (NSURLRequest *)request;
- (NSCachedURLResponse *)cachedResponse;
- (id<NSURLProtocolClient>)client;
- (void)startLoading;
- (void)stopLoading;
/* Classes are asked through canInitWithRequest: in reverse order of registration, so the latest
   one that accepts wins. A handler that starts its own load of the same request would be asked
   again and recurse; marking the request with setProperty:forKey:inRequest: and refusing marked
   requests breaks the cycle. After stopLoading, the handler should send its client nothing more. */
@end

extern NSString *const NSHTTPCookieName;
/* These strings are keys of the properties dictionary from which an NSHTTPCookie is built. */
extern NSString *const NSHTTPCookieValue;
extern NSString *const NSHTTPCookieDomain;
extern NSString *const NSHTTPCookiePath;
extern NSString *const NSHTTPCookieExpires;
extern NSString *const NSHTTPCookieSecure;
extern NSString *const NSHTTPCookieVersion;
extern NSString *const NSHTTPCookieComment;
extern NSString *const NSHTTPCookieCommentURL;
extern NSString *const NSHTTPCookieDiscard;
/* Holds a lifetime in seconds as a string, whereas NSHTTPCookieExpires holds a point in time. */
extern NSString *const NSHTTPCookieMaximumAge;
extern NSString *const NSHTTPCookieOriginURL;
extern NSString *const NSHTTPCookiePort;
/* Posted for a change in the stored cookies; a change of policy has its own notification below. */
extern NSString *const NSHTTPCookieManagerCookiesChangedNotification;
extern NSString *const NSHTTPCookieManagerAcceptPolicyChangedNotification;

@interface NSHTTPCookie : NSObject
+ (id)cookieWithProperties:(NSDictionary *)properties;
+ (NSArray *)cookiesWithResponseHeaderFields:(NSDictionary *)headerFields forURL:(NSURL *)URL;
+ (NSDictionary *)requestHeaderFieldsWithCookies:(NSArray *)cookies;
- (id)initWithProperties:(NSDictionary *)properties;
- (NSString *)name;
- (NSString *)value;
- (NSString *)domain;
- (NSString *)path;
- (NSDate *)expiresDate;
- (BOOL)isSecure;
- (BOOL)isHTTPOnly;
- (BOOL)isSessionOnly;
- (NSUInteger)version;
- (NSString *)comment;
- (NSURL *)commentURL;
- (NSArray *)portList;
- (NSDictionary *)properties;
/* Creation gives nil when the name, the value, the path, or both the domain and the origin URL are
   missing. requestHeaderFieldsWithCookies: folds the cookies into a single Cookie header: a=1 and
   b=2 become "a=1; b=2". expiresDate is nil for a cookie that lasts just for the session. */
@end

enum {
    NSHTTPCookieAcceptPolicyAlways = 0, NSHTTPCookieAcceptPolicyNever = 1,
    /* Needs the main document's URL to judge a cookie, which is why
       setCookies:forURL:mainDocumentURL: takes it as an argument. */
    NSHTTPCookieAcceptPolicyOnlyFromMainDocumentDomain = 2
};
typedef NSUInteger NSHTTPCookieAcceptPolicy;

@interface NSHTTPCookieStorage : NSObject
+ (NSHTTPCookieStorage *)sharedHTTPCookieStorage;
- (NSArray *)cookies;
- (NSArray *)cookiesForURL:(NSURL *)URL;
- (void)setCookie:(NSHTTPCookie *)cookie;
- (void)setCookies:(NSArray *)cookies forURL:(NSURL *)URL mainDocumentURL:(NSURL *)mainDocumentURL;
- (void)deleteCookie:(NSHTTPCookie *)cookie;
- (NSHTTPCookieAcceptPolicy)cookieAcceptPolicy;
- (void)setCookieAcceptPolicy:(NSHTTPCookieAcceptPolicy)policy;
/* A cookie is identified by name, domain and path together, so setCookie: replaces a stored one
   that matches in these three and otherwise adds another. */
@end

extern NSString *const NSURLAuthenticationMethodDefault;
/* The method names are string objects, so compare them with isEqualToString: rather than by
   pointer. */
extern NSString *const NSURLAuthenticationMethodHTTPBasic;
extern NSString *const NSURLAuthenticationMethodHTTPDigest;
extern NSString *const NSURLAuthenticationMethodHTMLForm;
extern NSString *const NSURLAuthenticationMethodNTLM;
extern NSString *const NSURLAuthenticationMethodNegotiate;
extern NSString *const NSURLAuthenticationMethodClientCertificate;
extern NSString *const NSURLAuthenticationMethodServerTrust;
/* The proxy constants go into the type argument of initWithProxyHost and come back from proxyType;
   they are not authentication methods. */
extern NSString *const NSURLProtectionSpaceHTTPProxy;
extern NSString *const NSURLProtectionSpaceHTTPSProxy;
extern NSString *const NSURLProtectionSpaceFTPProxy;
extern NSString *const NSURLProtectionSpaceSOCKSProxy;
extern NSString *const NSURLCredentialStorageChangedNotification;

/* Persistence decides how long the storage keeps a credential: not at all, until the process ends,
   or beyond it. */
enum { NSURLCredentialPersistenceNone = 0, NSURLCredentialPersistenceForSession = 1, NSURLCredentialPersistencePermanent = 2 };
typedef NSUInteger NSURLCredentialPersistence;

@interface NSURLCredential : NSObject <NSCopying, NSCoding>
+ (NSURLCredential *)credentialWithUser:(NSString *)user password:(NSString *)password
                            persistence:(NSURLCredentialPersistence)persistence;
+ (NSURLCredential *)credentialForTrust:(void *)trust;
- (id)initWithUser:(NSString *)user password:(NSString *)password persistence:(NSURLCredentialPersistence)persistence;
- (NSString *)user;
- (NSString *)password;
- (BOOL)hasPassword;
- (NSURLCredentialPersistence)persistence;
/* The trust argument is an untyped pointer, so the compiler does not check what is passed.
   hasPassword answers without fetching the password, which can matter when reading it would prompt
   the user. */
@end

@interface NSURLProtectionSpace : NSObject <NSCopying, NSCoding>
- (id)initWithHost:(NSString *)host port:(NSInteger)port protocol:(NSString *)protocol realm:(NSString *)realm
    authenticationMethod:(NSString *)method;
- (id)initWithProxyHost:(NSString *)host port:(NSInteger)port type:(NSString *)type realm:(NSString *)realm
    authenticationMethod:(NSString *)method;
- (NSString *)host;
- (NSInteger)port;
- (NSString *)protocol;
- (NSString *)realm;
- (NSString *)authenticationMethod;
- (BOOL)isProxy;
- (NSString *)proxyType;
- (BOOL)receivesCredentialSecurely;
- (NSArray *)distinguishedNames;
- (void *)serverTrust;
/* The initializer chosen decides isProxy: a space made with a proxy host has a proxyType, while
   one made with a plain host has nil there. serverTrust is meaningful just for the server trust
   method, and is NULL for the others. */
@end

@interface NSURLCredentialStorage : NSObject
+ (NSURLCredentialStorage *)sharedCredentialStorage;
- (NSDictionary *)credentialsForProtectionSpace:(NSURLProtectionSpace *)space;
- (NSDictionary *)allCredentials;
- (void)setCredential:(NSURLCredential *)credential forProtectionSpace:(NSURLProtectionSpace *)space;
- (void)removeCredential:(NSURLCredential *)credential forProtectionSpace:(NSURLProtectionSpace *)space;
- (NSURLCredential *)defaultCredentialForProtectionSpace:(NSURLProtectionSpace *)space;
- (void)setDefaultCredential:(NSURLCredential *)credential forProtectionSpace:(NSURLProtectionSpace *)space;
/* Credentials are filed by space and then by user name, so allCredentials is a dictionary of
   dictionaries and credentialsForProtectionSpace: gives one inner dictionary. A space can
   therefore hold several users, of which one may be the default. */
@end

@interface NSURLAuthenticationChallenge : NSObject <NSCoding>
- (id)initWithProtectionSpace:(NSURLProtectionSpace *)space proposedCredential:(NSURLCredential *)credential
         previousFailureCount:(NSInteger)count failureResponse:(NSURLResponse *)response error:(NSError *)error
                       sender:(id)sender;
- (id)initWithAuthenticationChallenge:(NSURLAuthenticationChallenge *)challenge sender:(id)sender;
- (NSURLProtectionSpace *)protectionSpace;
- (NSURLCredential *)proposedCredential;
- (NSInteger)previousFailureCount;
- (NSURLResponse *)failureResponse;
- (NSError *)error;
- (id)sender;
/* previousFailureCount is 0 on the first attempt; giving the same credential again without looking
   at it can loop on a wrong password. The answer goes to sender, and the second initializer keeps
   the details of a challenge but replaces that sender, which lets a protocol handler forward it. */
@end

#endif
