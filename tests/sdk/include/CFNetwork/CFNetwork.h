/* Guest header: HTTP messages, HTTP authentication and CF read streams for HTTP requests (the
   stream functions themselves are CoreFoundation's, CoreFoundation/CFStream.h). */
#ifndef VH_CFNETWORK_H
#define VH_CFNETWORK_H
#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares HTTP messages and authentication, plus the host, network service, FTP and proxy calls
   built on CoreFoundation streams and run loops. An HTTP exchange builds a request message, turns
   it into a read stream and reads the response header back as a stream property; a 401 or 407
   reply yields an authentication object that adds credentials to a new attempt. Hosts, services,
   browsers and monitors share another pattern: set a client callback, schedule on a run loop,
   start, then stop and unschedule. Results of functions with Create or Copy in their names belong
   to the caller, while Get results are borrowed. */
typedef struct __CFHTTPMessage *CFHTTPMessageRef;
/* Holds the challenge parsed from a response. Keep it across requests to the same realm so that
   later ones can be authorized without another refused round trip. */
typedef struct __CFHTTPAuthentication *CFHTTPAuthenticationRef;

/* The message starts with its request line only; headers and body are added afterwards. The
   version is one of the CFHTTP version strings, such as HTTP/1.1. */
CFHTTPMessageRef CFHTTPMessageCreateRequest(CFAllocatorRef alloc, CFStringRef requestMethod, CFURLRef url,
                                            CFStringRef httpVersion);
/* Replaces the value of a field that is already present; a null value removes the field. */
void CFHTTPMessageSetHeaderFieldValue(CFHTTPMessageRef message, CFStringRef headerField, CFStringRef value);
/* Header names are matched without regard to case. The result is null when the field is absent, so
   check it before releasing. */
CFStringRef CFHTTPMessageCopyHeaderFieldValue(CFHTTPMessageRef message, CFStringRef headerField);
CFDictionaryRef CFHTTPMessageCopyAllHeaderFields(CFHTTPMessageRef message);
CFStringRef CFHTTPMessageCopyRequestMethod(CFHTTPMessageRef request);
CFURLRef CFHTTPMessageCopyRequestURL(CFHTTPMessageRef request);
CFStringRef CFHTTPMessageCopyVersion(CFHTTPMessageRef message);
/* Sets the body bytes alone. Setting a matching Content-Length is a separate step when the message
   is serialized by hand. */
void CFHTTPMessageSetBody(CFHTTPMessageRef message, CFDataRef bodyData);
/* Meaningful for a response whose status line has been parsed; on a message fed in pieces, wait
   for CFHTTPMessageIsHeaderComplete. */
CFIndex CFHTTPMessageGetResponseStatusCode(CFHTTPMessageRef response);
CFStringRef CFHTTPMessageCopyResponseStatusLine(CFHTTPMessageRef response);
Boolean CFHTTPMessageIsHeaderComplete(CFHTTPMessageRef message);
/* Produces the wire form: start line, header fields, an empty line and then the body. */
CFDataRef CFHTTPMessageCopySerializedMessage(CFHTTPMessageRef message);
CFTypeID CFHTTPMessageGetTypeID(void);
CFHTTPMessageRef CFHTTPMessageCreateResponse(CFAllocatorRef alloc, CFIndex statusCode, CFStringRef statusDescription,
                                             CFStringRef httpVersion);
/* The starting point for parsing. isRequest decides whether the first line is read as a request
   line or as a status line, and CFHTTPMessageAppendBytes then supplies the data. */
CFHTTPMessageRef CFHTTPMessageCreateEmpty(CFAllocatorRef alloc, Boolean isRequest);
CFHTTPMessageRef CFHTTPMessageCreateCopy(CFAllocatorRef alloc, CFHTTPMessageRef message);
Boolean CFHTTPMessageIsRequest(CFHTTPMessageRef message);
/* May be called repeatedly with whatever arrived from a socket. False means the bytes could not be
   parsed, after which the message should be dropped. */
Boolean CFHTTPMessageAppendBytes(CFHTTPMessageRef message, const UInt8 *newBytes, CFIndex numBytes);
CFDataRef CFHTTPMessageCopyBody(CFHTTPMessageRef message);

/* Expects a 401 or 407 response, whose authenticate header supplies the scheme and realm. */
CFHTTPAuthenticationRef CFHTTPAuthenticationCreateFromResponse(CFAllocatorRef alloc, CFHTTPMessageRef response);
/* An object can become invalid after its credentials are refused. Release it then and create
   another from the newest response; error tells whether the cause was a bad user name or password. */
Boolean CFHTTPAuthenticationIsValid(CFHTTPAuthenticationRef auth, CFStreamError *error);
CFStringRef CFHTTPAuthenticationCopyRealm(CFHTTPAuthenticationRef auth);
CFStringRef CFHTTPAuthenticationCopyMethod(CFHTTPAuthenticationRef auth);
Boolean CFHTTPAuthenticationRequiresUserNameAndPassword(CFHTTPAuthenticationRef auth);
/* True for schemes such as NTLM, where a domain goes with the name. That needs the dictionary form
   of applying credentials, as the plain form takes just a name and password. */
Boolean CFHTTPAuthenticationRequiresAccountDomain(CFHTTPAuthenticationRef auth);
/* Takes the credentials under the kCFHTTPAuthentication keys, for example
   kCFHTTPAuthenticationPassword. On false, error holds the reason and the request should not be
   sent as authorized. */
Boolean CFHTTPMessageApplyCredentialDictionary(CFHTTPMessageRef request, CFHTTPAuthenticationRef auth,
                                               CFDictionaryRef dict, CFStreamError *error);
/* forProxy picks the header: true writes Proxy-Authorization in answer to a 407, false writes
   Authorization in answer to a 401. With a null scheme, the strongest one offered and supported is
   used. */
Boolean CFHTTPMessageAddAuthentication(CFHTTPMessageRef request, CFHTTPMessageRef authenticationFailureResponse,
                                       CFStringRef username, CFStringRef password, CFStringRef authenticationScheme,
                                       Boolean forProxy);
/* Works on an existing authentication object, so the same object can serve several requests,
   unlike CFHTTPMessageAddAuthentication, which starts from the failure response. */
Boolean CFHTTPMessageApplyCredentials(CFHTTPMessageRef request, CFHTTPAuthenticationRef auth, CFStringRef username,
                                      CFStringRef password, CFStreamError *error);
CFTypeID CFHTTPAuthenticationGetTypeID(void);
/* Check this before reusing an authentication object, because a challenge covers a certain
   protection space and not every URL. */
Boolean CFHTTPAuthenticationAppliesToRequest(CFHTTPAuthenticationRef auth, CFHTTPMessageRef request);
/* When true, requests must be sent one after another, each waiting for the previous one, or the
   server may refuse them. */
Boolean CFHTTPAuthenticationRequiresOrderedRequests(CFHTTPAuthenticationRef auth);
CFArrayRef CFHTTPAuthenticationCopyDomains(CFHTTPAuthenticationRef auth);
extern const CFStringRef kCFHTTPAuthenticationPassword;
extern const CFStringRef kCFHTTPAuthenticationSchemeBasic;

/* Sends nothing yet: the request goes out when the stream is opened, and the body is the one
   stored in the message. */
CFReadStreamRef CFReadStreamCreateForHTTPRequest(CFAllocatorRef alloc, CFHTTPMessageRef request);
/* Takes the body from requestBody while sending, which avoids holding a large upload in memory. A
   consumed body stream cannot be replayed, so a retry needs a new one. */
CFReadStreamRef CFReadStreamCreateForStreamedHTTPRequest(CFAllocatorRef alloc, CFHTTPMessageRef requestHeaders,
                                                         CFReadStreamRef requestBody);
/* Read this property after the first bytes or the end of the stream have arrived. The value is a
   response message and can be null before then. */
extern const CFStringRef kCFStreamPropertyHTTPResponseHeader;

/* Stream, SSL, proxy and error keys, and the stream error domains CFNetwork adds. */
extern const CFStringRef kCFStreamSSLIsServer;
/* A key for the SSL settings dictionary; its value is one of the kCFStreamSocketSecurityLevel
   strings below. */
extern const CFStringRef kCFStreamSSLLevel;
extern const CFStringRef kCFStreamPropertySocketSecurityLevel;
extern const CFStringRef kCFStreamSocketSecurityLevelNone;
extern const CFStringRef kCFStreamSocketSecurityLevelSSLv2;
extern const CFStringRef kCFStreamSocketSecurityLevelSSLv3;
extern const CFStringRef kCFStreamSocketSecurityLevelTLSv1;
extern const CFStringRef kCFStreamSocketSecurityLevelNegotiatedSSL;
/* The value is a boolean. With true, closing the stream also closes the underlying socket, so the
   code that created the descriptor must not close it again. */
extern const CFStringRef kCFStreamPropertyShouldCloseNativeSocket;
extern const CFStringRef kCFStreamPropertySOCKSVersion;
extern const CFStringRef kCFStreamSocketSOCKSVersion4;
extern const CFStringRef kCFStreamSocketSOCKSVersion5;
extern const CFStringRef kCFStreamPropertySOCKSUser;
extern const CFStringRef kCFStreamPropertySOCKSPassword;
/* Set before the stream is opened; the kCFStreamNetworkServiceType values that follow are its
   possible values. */
extern const CFStringRef kCFStreamNetworkServiceType;
extern const CFStringRef kCFStreamNetworkServiceTypeVoIP;
extern const CFStringRef kCFStreamNetworkServiceTypeVideo;
extern const CFStringRef kCFStreamNetworkServiceTypeBackground;
extern const CFStringRef kCFStreamNetworkServiceTypeVoice;
/* After redirects this differs from the URL originally requested, so resolve relative links
   against this one. */
extern const CFStringRef kCFStreamPropertyHTTPFinalURL;
extern const CFStringRef kCFStreamPropertyHTTPFinalRequest;
extern const CFStringRef kCFHTTPAuthenticationSchemeNegotiate;
extern const CFStringRef kCFStreamPropertyFTPUserName;
extern const CFStringRef kCFStreamPropertyFTPPassword;
extern const CFStringRef kCFStreamPropertyFTPUsePassiveMode;
extern const CFStringRef kCFStreamPropertyFTPResourceSize;
extern const CFStringRef kCFStreamPropertyFTPFetchResourceInfo;
/* The byte position at which a transfer starts, used to resume one: with 1000 bytes already
   stored, an offset of 1000 continues with the next byte. */
extern const CFStringRef kCFStreamPropertyFTPFileTransferOffset;
extern const CFStringRef kCFStreamPropertyFTPAttemptPersistentConnection;
extern const CFStringRef kCFStreamPropertyFTPProxy;
extern const CFStringRef kCFStreamPropertyFTPProxyHost;
extern const CFStringRef kCFStreamPropertyFTPProxyPort;
extern const CFStringRef kCFStreamPropertyFTPProxyUser;
extern const CFStringRef kCFStreamPropertyFTPProxyPassword;
extern const CFStringRef kCFFTPStatusCodeKey;
extern const CFStringRef kCFProxyUsernameKey;
extern const CFStringRef kCFProxyPasswordKey;
extern const CFStringRef kCFProxyAutoConfigurationJavaScriptKey;
extern const CFStringRef kCFProxyTypeFTP;
extern const CFStringRef kCFProxyTypeAutoConfigurationJavaScript;
extern const CFStringRef kCFNetworkProxiesHTTPEnable;
extern const CFStringRef kCFNetworkProxiesHTTPProxy;
extern const CFStringRef kCFNetworkProxiesHTTPPort;
extern const CFStringRef kCFNetworkProxiesProxyAutoConfigEnable;
extern const CFStringRef kCFNetworkProxiesProxyAutoConfigURLString;
extern const CFStringRef kCFNetworkProxiesProxyAutoConfigJavaScript;
extern const CFStringRef kCFSOCKSStatusCodeKey;
extern const CFStringRef kCFSOCKSVersionKey;
extern const CFStringRef kCFSOCKSNegotiationMethodKey;
extern const CFStringRef kCFDNSServiceFailureKey;
extern const CFStringRef kCFURLErrorFailingURLErrorKey;
extern const CFStringRef kCFURLErrorFailingURLStringErrorKey;
/* A stream error is a pair of domain and code. Compare the domain first, because the same code
   number means different things in different domains. */
extern const SInt32 kCFStreamErrorDomainSSL;
extern const SInt32 kCFStreamErrorDomainSOCKS;
extern const SInt32 kCFStreamErrorDomainFTP;
extern const SInt32 kCFStreamErrorDomainNetServices;
extern const SInt32 kCFStreamErrorDomainNetDB;
extern const SInt32 kCFStreamErrorDomainSystemConfiguration;

/* Hosts beyond their addresses (CFHostCreateWithName and the addresses: CoreFoundation/CFRunLoop.h). */
typedef struct {
    /* Set this to 0, the structure version CoreFoundation defines. */
    CFIndex version;
    void *info;
    /* retain and release may be null, in which case the caller must keep info alive for as long as
       the client is set. */
    const void *(*retain)(const void *info);
    void (*release)(const void *info);
    CFStringRef (*copyDescription)(const void *info);
} CFHostClientContext;
/* Runs on the run loop where the host is scheduled. typeInfo tells which resolution finished, and
   an error with a nonzero code means it failed. */
typedef void (*CFHostClientCallBack)(CFHostRef theHost, CFHostInfoType typeInfo, const CFStreamError *error, void *info);
CFTypeID CFHostGetTypeID(void);
CFHostRef CFHostCreateWithAddress(CFAllocatorRef allocator, CFDataRef addr);
CFHostRef CFHostCreateCopy(CFAllocatorRef alloc, CFHostRef host);
/* Takes the same info type that was given when the resolution was started, since a host can have
   several kinds in progress. */
void CFHostCancelInfoResolution(CFHostRef theHost, CFHostInfoType info);
/* Borrowed from the host, so retain it to keep it. hasBeenResolved separates a null result meaning
   not looked up yet from one meaning looked up and not found. */
CFArrayRef CFHostGetNames(CFHostRef theHost, Boolean *hasBeenResolved);
/* The data wraps SCNetworkReachabilityFlags; copy the bytes into such a variable before testing
   bits. */
CFDataRef CFHostGetReachability(CFHostRef theHost, Boolean *hasBeenResolved);
/* A client makes resolution asynchronous; without one, starting a resolution blocks the calling
   thread. Pass a null callback to remove the client before info is freed. */
Boolean CFHostSetClient(CFHostRef theHost, CFHostClientCallBack clientCB, CFHostClientContext *clientContext);
void CFHostScheduleWithRunLoop(CFHostRef theHost, CFRunLoopRef runLoop, CFStringRef runLoopMode);
/* The run loop and mode must be the pair used for scheduling, or the host stays scheduled there. */
void CFHostUnscheduleFromRunLoop(CFHostRef theHost, CFRunLoopRef runLoop, CFStringRef runLoopMode);

/* Net services and browsers. */
typedef struct __CFNetService *CFNetServiceRef;
typedef struct __CFNetServiceBrowser *CFNetServiceBrowserRef;
/* The same structure as for hosts, so the rules on version and on the lifetime of info carry over
   to services, browsers and monitors. */
typedef CFHostClientContext CFNetServiceClientContext;
typedef void (*CFNetServiceClientCallBack)(CFNetServiceRef theService, CFStreamError *error, void *info);
/* domainOrService is a string when the flags mark a domain and a CFNetServiceRef otherwise. The
   flags also tell a removal from an arrival and whether more calls follow at once, so a display
   can be refreshed after the last one. */
typedef void (*CFNetServiceBrowserClientCallBack)(CFNetServiceBrowserRef browser, CFOptionFlags flags,
                                                  CFTypeRef domainOrService, CFStreamError *error, void *info);
enum {
    kCFNetServicesErrorUnknown = -72000,
    /* Reported when the name is already registered on the network; choose another name and
       register again. */
    kCFNetServicesErrorCollision = -72001,
    kCFNetServicesErrorNotFound = -72002,
    /* A search or resolution is already running on the object, so stop it before starting the
       next. */
    kCFNetServicesErrorInProgress = -72003,
};
CFTypeID CFNetServiceGetTypeID(void);
CFTypeID CFNetServiceBrowserGetTypeID(void);
/* Serves both directions. To publish, pass the listening port; to look up a known service, pass 0
   and resolve it. The type has the form _http._tcp. */
CFNetServiceRef CFNetServiceCreate(CFAllocatorRef alloc, CFStringRef domain, CFStringRef serviceType, CFStringRef name,
                                   SInt32 port);
CFNetServiceRef CFNetServiceCreateCopy(CFAllocatorRef alloc, CFNetServiceRef service);
CFStringRef CFNetServiceGetDomain(CFNetServiceRef theService);
CFStringRef CFNetServiceGetType(CFNetServiceRef theService);
CFStringRef CFNetServiceGetName(CFNetServiceRef theService);
SInt32 CFNetServiceGetPortNumber(CFNetServiceRef theService);
/* An array of CFData, each wrapping a sockaddr. It is null until the service has been resolved,
   and one service can list both IPv4 and IPv6 addresses. */
CFArrayRef CFNetServiceGetAddressing(CFNetServiceRef theService);
CFStringRef CFNetServiceGetTargetHost(CFNetServiceRef theService);
CFDataRef CFNetServiceGetTXTData(CFNetServiceRef theService);
/* Expects data in the DNS TXT layout, as made by CFNetServiceCreateTXTDataWithDictionary, not
   arbitrary bytes. */
Boolean CFNetServiceSetTXTData(CFNetServiceRef theService, CFDataRef txtRecord);
Boolean CFNetServiceRegisterWithOptions(CFNetServiceRef theService, CFOptionFlags options, CFStreamError *error);
/* Without a client this blocks until an answer or the timeout. With a client and a run loop it
   returns at once and the outcome arrives in the callback. A timeout of zero or less sets no
   limit. */
Boolean CFNetServiceResolveWithTimeout(CFNetServiceRef theService, CFTimeInterval timeout, CFStreamError *error);
/* Ends a registration or a resolution. For teardown, also unschedule the service and clear its
   client before the last release, so that no callback reaches freed data. */
void CFNetServiceCancel(CFNetServiceRef theService);
Boolean CFNetServiceSetClient(CFNetServiceRef theService, CFNetServiceClientCallBack clientCB,
                              CFNetServiceClientContext *clientContext);
void CFNetServiceScheduleWithRunLoop(CFNetServiceRef theService, CFRunLoopRef runLoop, CFStringRef runLoopMode);
void CFNetServiceUnscheduleFromRunLoop(CFNetServiceRef theService, CFRunLoopRef runLoop, CFStringRef runLoopMode);
/* The values come back as CFData, even where strings were encoded, so convert them before use. */
CFDictionaryRef CFNetServiceCreateDictionaryWithTXTData(CFAllocatorRef alloc, CFDataRef txtRecord);
CFDataRef CFNetServiceCreateTXTDataWithDictionary(CFAllocatorRef alloc, CFDictionaryRef keyValuePairs);
CFNetServiceBrowserRef CFNetServiceBrowserCreate(CFAllocatorRef alloc, CFNetServiceBrowserClientCallBack clientCB,
                                                 CFNetServiceClientContext *clientContext);
/* Final: an invalidated browser cannot search again. To start another search on the same browser,
   use CFNetServiceBrowserStopSearch instead. */
void CFNetServiceBrowserInvalidate(CFNetServiceBrowserRef browser);
void CFNetServiceBrowserScheduleWithRunLoop(CFNetServiceBrowserRef browser, CFRunLoopRef runLoop,
                                            CFStringRef runLoopMode);
void CFNetServiceBrowserUnscheduleFromRunLoop(CFNetServiceBrowserRef browser, CFRunLoopRef runLoop,
                                              CFStringRef runLoopMode);
/* registrationDomains true looks for domains in which services can be registered, false for
   domains that can be browsed. */
Boolean CFNetServiceBrowserSearchForDomains(CFNetServiceBrowserRef browser, Boolean registrationDomains,
                                            CFStreamError *error);
/* One search runs at a time per browser, so looking for two service types in parallel takes two
   browsers. An empty domain string stands for the default domains. */
Boolean CFNetServiceBrowserSearchForServices(CFNetServiceBrowserRef browser, CFStringRef domain,
                                             CFStringRef serviceType, CFStreamError *error);
void CFNetServiceBrowserStopSearch(CFNetServiceBrowserRef browser, CFStreamError *error);

typedef struct __CFNetServiceMonitor *CFNetServiceMonitorRef;
/* rdata holds the raw record contents; for a TXT record it can be passed to
   CFNetServiceCreateDictionaryWithTXTData. */
typedef void (*CFNetServiceMonitorClientCallBack)(CFNetServiceMonitorRef theMonitor, CFNetServiceRef theService,
                                                  int typeInfo, CFDataRef rdata, CFStreamError *error, void *info);
/* The value to pass as recordType to CFNetServiceMonitorStart, and the one to expect back as
   typeInfo. */
enum { kCFNetServiceMonitorTXT = 1 };
CFTypeID CFNetServiceMonitorGetTypeID(void);
/* Watches a record for changes over time, where resolving a service gives its state once. */
CFNetServiceMonitorRef CFNetServiceMonitorCreate(CFAllocatorRef alloc, CFNetServiceRef theService,
                                                 CFNetServiceMonitorClientCallBack clientCB,
                                                 CFNetServiceClientContext *clientContext);
void CFNetServiceMonitorInvalidate(CFNetServiceMonitorRef monitor);
Boolean CFNetServiceMonitorStart(CFNetServiceMonitorRef monitor, int recordType, CFStreamError *error);
void CFNetServiceMonitorStop(CFNetServiceMonitorRef monitor, CFStreamError *error);
void CFNetServiceMonitorScheduleWithRunLoop(CFNetServiceMonitorRef monitor, CFRunLoopRef runLoop,
                                            CFStringRef runLoopMode);
void CFNetServiceMonitorUnscheduleFromRunLoop(CFNetServiceMonitorRef monitor, CFRunLoopRef runLoop,
                                              CFStringRef runLoopMode);
/* Check that the error's domain is kCFStreamErrorDomainSOCKS first. The subdomain then tells which
   stage or protocol version the code from CFSocketStreamSOCKSGetError belongs to. */
SInt32 CFSocketStreamSOCKSGetErrorSubdomain(const CFStreamError *error);
SInt32 CFSocketStreamSOCKSGetError(const CFStreamError *error);
extern const CFStringRef kCFHTTPAuthenticationSchemeKerberos;
extern const CFStringRef kCFHTTPAuthenticationSchemeXMobileMeAuthToken;
extern const CFStringRef kCFStreamPropertySSLPeerTrust;
extern const CFStringRef kCFStreamPropertySSLPeerCertificates;

/* Socket streams to hosts and services, FTP streams, proxy auto-configuration. */
void CFStreamCreatePairWithSocketToCFHost(CFAllocatorRef alloc, CFHostRef host, SInt32 port,
                                          CFReadStreamRef *readStream, CFWriteStreamRef *writeStream);
/* Both streams are returned unopened and owned by the caller. Pass null for a direction that is
   not needed. */
void CFStreamCreatePairWithSocketToNetService(CFAllocatorRef alloc, CFNetServiceRef service,
                                              CFReadStreamRef *readStream, CFWriteStreamRef *writeStream);
/* For a URL that names a directory, the stream delivers listing text, which
   CFFTPCreateParsedResourceListing breaks into entries. */
CFReadStreamRef CFReadStreamCreateWithFTPURL(CFAllocatorRef alloc, CFURLRef ftpURL);
CFWriteStreamRef CFWriteStreamCreateWithFTPURL(CFAllocatorRef alloc, CFURLRef ftpURL);
/* Parses one entry per call and returns the bytes consumed, 0 if more data is needed, or a
   negative value on failure. If 200 bytes are buffered and it returns 65, call again with the
   remaining 135. A positive result can still leave parsed null, for a line that describes no
   resource; otherwise release the dictionary. */
CFIndex CFFTPCreateParsedResourceListing(CFAllocatorRef alloc, const UInt8 *buffer, CFIndex bufferLength,
                                         CFDictionaryRef *parsed);
/* This and the other kCFFTPResource strings are the keys of a parsed listing entry. */
extern const CFStringRef kCFFTPResourceMode;
extern const CFStringRef kCFFTPResourceName;
extern const CFStringRef kCFFTPResourceOwner;
extern const CFStringRef kCFFTPResourceGroup;
extern const CFStringRef kCFFTPResourceLink;
extern const CFStringRef kCFFTPResourceSize;
extern const CFStringRef kCFFTPResourceType;
extern const CFStringRef kCFFTPResourceModDate;
/* proxyList is null when the script failed, with the cause in error. Neither belongs to the
   callback, so retain what is kept. */
typedef void (*CFProxyAutoConfigurationResultCallback)(void *client, CFArrayRef proxyList, CFErrorRef error);
/* Nothing runs until the returned source is added to a run loop. The callback should stop the loop
   or invalidate the source, and the caller releases the source afterwards. */
CFRunLoopSourceRef CFNetworkExecuteProxyAutoConfigurationScript(CFStringRef proxyAutoConfigurationScript,
                                                                CFURLRef targetURL,
                                                                CFProxyAutoConfigurationResultCallback cb,
                                                                CFStreamClientContext *clientContext);
/* Like the function above, except that the script is first downloaded from proxyAutoConfigURL. */
CFRunLoopSourceRef CFNetworkExecuteProxyAutoConfigurationURL(CFURLRef proxyAutoConfigURL, CFURLRef targetURL,
                                                             CFProxyAutoConfigurationResultCallback cb,
                                                             CFStreamClientContext *clientContext);

#ifdef __cplusplus
}
#endif
#endif
