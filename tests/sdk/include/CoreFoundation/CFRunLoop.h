/* Guest SDK: CF run loops, timers, sources and notification centers; preferences, errors, UUIDs,
   URLs and bundles; CFHost and the proxy functions. */
#ifndef _VH_CF_CFRUNLOOP_H
#define _VH_CF_CFRUNLOOP_H
#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Event handling, settings and resource lookup are offered here as C calls on opaque references. A
   run loop belongs to a thread and works in modes: timers, sources and observers are created,
   added to a loop under a mode, and called back while the loop runs in that mode, until they are
   removed or invalidated. Preferences, errors, UUIDs, URLs and bundles can be used without running
   a loop. Ownership follows the names: objects from Create and Copy functions must be released by
   the caller, and those from Get functions are borrowed. */
typedef CFTypeRef CFPropertyListRef;
/* Seconds from Core Foundation's own reference date, not from the Unix epoch. */
typedef double CFAbsoluteTime;
typedef double CFTimeInterval;
typedef struct __CFRunLoop *CFRunLoopRef;
typedef struct __CFRunLoopTimer *CFRunLoopTimerRef;
typedef struct __CFRunLoopSource *CFRunLoopSourceRef;
typedef struct __CFNotificationCenter *CFNotificationCenterRef;
#ifndef _VH_CFURLREF_DEFINED
#define _VH_CFURLREF_DEFINED
/* Guarded because C before C11 rejects a repeated typedef; a header that defines the type first
   also defines the macro. */
typedef const struct __CFURL *CFURLRef;
#endif
typedef struct __CFBundle *CFBundleRef;
typedef struct __CFError *CFErrorRef;
typedef const struct __CFUUID *CFUUIDRef;
typedef CFStringRef CFRunLoopMode;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);
CFRunLoopRef CFRunLoopGetMain(void);
CFRunLoopRef CFRunLoopGetCurrent(void);
/* Runs the default mode until CFRunLoopStop is called or no sources or timers are left, so it
   returns at once on a loop with nothing attached. */
void CFRunLoopRun(void);
/* With seconds at 0 it makes one pass without waiting. returnAfterSourceHandled ends the run after
   one source is processed; a timer firing doesn't count as a source. */
SInt32 CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
void CFRunLoopStop(CFRunLoopRef rl);
/* Needed after signalling a source or queueing a block from another thread, because neither wakes
   a sleeping loop. */
void CFRunLoopWakeUp(CFRunLoopRef rl);
/* Finished means the mode had no sources or timers, not that work was completed. Code that simply
   runs again on this result spins without ever sleeping. */
enum { kCFRunLoopRunFinished = 1, kCFRunLoopRunStopped = 2, kCFRunLoopRunTimedOut = 3, kCFRunLoopRunHandledSource = 4 };

typedef struct {
    CFIndex version;
    void *info;
    /* retain and release manage info, not the timer. Leave them NULL and info must outlive the
       timer. */
    const void *(*retain)(const void *info);
    void (*release)(const void *info);
    CFStringRef (*copyDescription)(const void *info);
} CFRunLoopTimerContext;
typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void *info);
/* An interval of 0 or less gives a one-shot timer, which invalidates itself after firing. Repeats
   keep to the original schedule: with fireDate 100 and interval 10, a callout that runs from 100
   to 125 misses 110 and 120, and the next firing is at 130. */
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext *context);
/* A timer can be in several modes of one run loop, but not in two loops at once. */
void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopGetNextTimerFireDate(CFRunLoopRef rl, CFStringRef mode);
/* NULL when the loop isn't running. */
CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef rl);
CFArrayRef CFRunLoopCopyAllModes(CFRunLoopRef rl);
Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
/* Permanent: takes the timer out of its loop in every mode and releases info. CFRunLoopRemoveTimer
   only detaches it from one mode and leaves it usable. */
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
/* Reschedules a valid timer without recreating it. A one-shot timer must be moved before it fires,
   since firing invalidates it. */
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);

typedef struct {
    /* Version 0 is for sources that are signalled by hand, which is the layout given here. */
    CFIndex version;
    void *info;
    const void *(*retain)(const void *info);
    void (*release)(const void *info);
    CFStringRef (*copyDescription)(const void *info);
    Boolean (*equal)(const void *info1, const void *info2);
    CFHashCode (*hash)(const void *info);
    /* Called when the source is added to a mode, with cancel as its counterpart on removal. A
       producer can record the loop here so that it knows which one to wake. */
    void (*schedule)(void *info, CFRunLoopRef rl, CFStringRef mode);
    void (*cancel)(void *info, CFRunLoopRef rl, CFStringRef mode);
    void (*perform)(void *info);
} CFRunLoopSourceContext;
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order, CFRunLoopSourceContext *context);
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
/* Marks the source ready and returns; perform runs later on the loop's thread. Signals aren't
   counted: three before one pass give a single perform, so it must drain all the pending work. */
void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);
CFIndex CFRunLoopSourceGetOrder(CFRunLoopSourceRef source);
/* Set context->version before the call, because it selects which layout is filled in. */
void CFRunLoopSourceGetContext(CFRunLoopSourceRef source, CFRunLoopSourceContext *context);
CFTypeID CFRunLoopSourceGetTypeID(void);

typedef struct __CFRunLoopObserver *CFRunLoopObserverRef;
typedef CFOptionFlags CFRunLoopActivity;
enum {
    /* Activities are bits, so one observer can watch several: before-waiting and exit together are
       32 + 128 = 160. Bits 3 and 4 have no name here. */
    kCFRunLoopEntry = 1UL << 0,
    kCFRunLoopBeforeTimers = 1UL << 1,
    kCFRunLoopBeforeSources = 1UL << 2,
    kCFRunLoopBeforeWaiting = 1UL << 5,
    kCFRunLoopAfterWaiting = 1UL << 6,
    kCFRunLoopExit = 1UL << 7,
    /* Sets the low 28 bits, so it also covers bits without a named activity. */
    kCFRunLoopAllActivities = 0x0FFFFFFFU
};
typedef struct {
    CFIndex version;
    void *info;
    const void *(*retain)(const void *info);
    void (*release)(const void *info);
    CFStringRef (*copyDescription)(const void *info);
} CFRunLoopObserverContext;
typedef void (*CFRunLoopObserverCallBack)(CFRunLoopObserverRef observer, CFRunLoopActivity activity, void *info);
/* With repeats false the observer is invalidated after its first callout, even if activities names
   several stages. Lower order values are called first within a stage. */
CFRunLoopObserverRef CFRunLoopObserverCreate(CFAllocatorRef allocator, CFOptionFlags activities, Boolean repeats,
                                             CFIndex order, CFRunLoopObserverCallBack callout,
                                             CFRunLoopObserverContext *context);
#if __BLOCKS__
/* Declared only when the compiler supports blocks; other callers use the callback form. The
   observer keeps its own copy of the block, so captured objects stay alive with it. */
CFRunLoopObserverRef CFRunLoopObserverCreateWithHandler(CFAllocatorRef allocator, CFOptionFlags activities,
                                                        Boolean repeats, CFIndex order,
                                                        void (^block)(CFRunLoopObserverRef observer,
                                                                      CFRunLoopActivity activity));
#endif
void CFRunLoopAddObserver(CFRunLoopRef rl, CFRunLoopObserverRef observer, CFStringRef mode);
void CFRunLoopRemoveObserver(CFRunLoopRef rl, CFRunLoopObserverRef observer, CFStringRef mode);
Boolean CFRunLoopContainsObserver(CFRunLoopRef rl, CFRunLoopObserverRef observer, CFStringRef mode);
void CFRunLoopObserverInvalidate(CFRunLoopObserverRef observer);
Boolean CFRunLoopObserverIsValid(CFRunLoopObserverRef observer);
Boolean CFRunLoopObserverDoesRepeat(CFRunLoopObserverRef observer);
CFOptionFlags CFRunLoopObserverGetActivities(CFRunLoopObserverRef observer);
CFIndex CFRunLoopObserverGetOrder(CFRunLoopObserverRef observer);
void CFRunLoopObserverGetContext(CFRunLoopObserverRef observer, CFRunLoopObserverContext *context);
CFTypeID CFRunLoopObserverGetTypeID(void);

CFTypeID CFRunLoopGetTypeID(void);
CFTypeID CFRunLoopTimerGetTypeID(void);
#if __BLOCKS__
CFRunLoopTimerRef CFRunLoopTimerCreateWithHandler(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                                  CFTimeInterval interval, CFOptionFlags flags, CFIndex order,
                                                  void (^block)(CFRunLoopTimerRef timer));
#endif
CFIndex CFRunLoopTimerGetOrder(CFRunLoopTimerRef timer);
void CFRunLoopTimerGetContext(CFRunLoopTimerRef timer, CFRunLoopTimerContext *context);
/* Items registered for the common modes then take part in this mode too. A mode can't be taken out
   of the common set again. */
void CFRunLoopAddCommonMode(CFRunLoopRef rl, CFStringRef mode);
/* True only while the loop sleeps. Seen from another thread the answer may be stale by the time it
   is used. */
Boolean CFRunLoopIsWaiting(CFRunLoopRef rl);
#if __BLOCKS__
/* mode is a CFTypeRef because it may be one mode string or an array of them. The block is queued
   without waking the loop, so a call from another thread needs CFRunLoopWakeUp after it. */
void CFRunLoopPerformBlock(CFRunLoopRef rl, CFTypeRef mode, void (^block)(void));
#endif

typedef void (*CFNotificationCallback)(CFNotificationCenterRef center, void *observer, CFStringRef name,
                                       const void *object, CFDictionaryRef userInfo);
typedef CFIndex CFNotificationSuspensionBehavior;
/* Only matters for centers that can be suspended; the local center ignores it. */
enum { CFNotificationSuspensionBehaviorDeliverImmediately = 4 };
CFNotificationCenterRef CFNotificationCenterGetLocalCenter(void);
/* A NULL name or object matches any. The center doesn't retain observer, so remove it before the
   memory behind it is freed. */
void CFNotificationCenterAddObserver(CFNotificationCenterRef center, const void *observer,
                                     CFNotificationCallback callBack, CFStringRef name, const void *object,
                                     CFNotificationSuspensionBehavior suspensionBehavior);
void CFNotificationCenterRemoveEveryObserver(CFNotificationCenterRef center, const void *observer);
CFTypeID CFNotificationCenterGetTypeID(void);
/* Add this to a CFAbsoluteTime to get Unix time: its value is 978307200, so absolute time 0 is
   Unix time 978307200. */
extern const CFTimeInterval kCFAbsoluteTimeIntervalSince1970;
extern const CFTimeInterval kCFAbsoluteTimeIntervalSince1904;
void CFNotificationCenterRemoveObserver(CFNotificationCenterRef center, const void *observer, CFStringRef name,
                                        const void *object);
/* The local center calls matching observers on the posting thread before this returns, so a slow
   observer delays the poster. */
void CFNotificationCenterPostNotification(CFNotificationCenterRef center, CFStringRef name, const void *object,
                                          CFDictionaryRef userInfo, Boolean deliverImmediately);
void CFNotificationCenterPostNotificationWithOptions(CFNotificationCenterRef center, CFStringRef name,
                                                     const void *object, CFDictionaryRef userInfo, CFOptionFlags options);

extern const CFStringRef kCFPreferencesAnyHost;
extern const CFStringRef kCFPreferencesAnyUser;
extern const CFStringRef kCFPreferencesCurrentHost;
extern const CFStringRef kCFPreferencesCurrentUser;
/* Walks a search list of domains and returns the first match, unlike CFPreferencesCopyValue, which
   looks in exactly one combination of application, user and host. */
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
/* A NULL value removes the key. The change can sit in a cache until CFPreferencesSynchronize is
   called for the same application, user and host. */
void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID, CFStringRef userName,
                           CFStringRef hostName);
Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);
CFArrayRef CFPreferencesCopyKeyList(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);
extern const CFStringRef kCFPreferencesAnyApplication;
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);
CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef userName,
                                         CFStringRef hostName);
/* A missing key and a stored false both return false; keyExistsAndHasValidFormat tells them apart. */
Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID, Boolean *keyExistsAndHasValidFormat);
CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID, Boolean *keyExistsAndHasValidFormat);
/* True when a managed setting fixes the value, in which case the user can't change it and a
   control for it should be disabled. */
Boolean CFPreferencesAppValueIsForced(CFStringRef key, CFStringRef applicationID);
/* NULL keysToFetch asks for all the keys in the domain. */
CFDictionaryRef CFPreferencesCopyMultiple(CFArrayRef keysToFetch, CFStringRef applicationID, CFStringRef userName,
                                          CFStringRef hostName);
void CFPreferencesSetMultiple(CFDictionaryRef keysToSet, CFArrayRef keysToRemove, CFStringRef applicationID,
                              CFStringRef userName, CFStringRef hostName);
CFArrayRef CFPreferencesCopyApplicationList(CFStringRef userName, CFStringRef hostName);
/* Adds the suite to the application's search list, so CFPreferencesCopyAppValue can find values
   there that the application hasn't set itself. */
void CFPreferencesAddSuitePreferencesToApp(CFStringRef applicationID, CFStringRef suiteID);
void CFPreferencesRemoveSuitePreferencesFromApp(CFStringRef applicationID, CFStringRef suiteID);

/* The arrays run in parallel: userInfoKeys[i] belongs to userInfoValues[i], and both need
   numUserInfoValues entries. */
CFErrorRef CFErrorCreateWithUserInfoKeysAndValues(CFAllocatorRef allocator, CFStringRef domain, CFIndex code,
                                                  const void *const *userInfoKeys,
                                                  const void *const *userInfoValues, CFIndex numUserInfoValues);
/* Meaningful only together with the domain, since different domains reuse the same numbers. */
CFIndex CFErrorGetCode(CFErrorRef err);
CFStringRef CFErrorGetDomain(CFErrorRef err);
/* Falls back to text made from the domain and code when user info has no description, so it is for
   display; base decisions on domain and code. */
CFStringRef CFErrorCopyDescription(CFErrorRef err);
CFDictionaryRef CFErrorCopyUserInfo(CFErrorRef err);

typedef struct {
    /* byte0 is the first pair of hex digits in the string form, so the fields follow the order in
       which a UUID is written. */
    UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
} CFUUIDBytes;
CFUUIDRef CFUUIDCreate(CFAllocatorRef alloc);
CFStringRef CFUUIDCreateString(CFAllocatorRef alloc, CFUUIDRef uuid);
CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef alloc, CFStringRef uuidStr);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef alloc, CFUUIDBytes bytes);
CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef alloc, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3, UInt8 byte4,
                                UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14, UInt8 byte15);
/* The returned UUID is shared and lasts for the life of the process, so unlike the Create
   functions it must not be released. */
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef alloc, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                         UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9,
                                         UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14,
                                         UInt8 byte15);
CFTypeID CFUUIDGetTypeID(void);
CFErrorRef CFErrorCreate(CFAllocatorRef allocator, CFStringRef domain, CFIndex code, CFDictionaryRef userInfo);
/* Can be NULL, unlike the description, because no fallback text is made up. */
CFStringRef CFErrorCopyFailureReason(CFErrorRef err);
CFStringRef CFErrorCopyRecoverySuggestion(CFErrorRef err);
CFTypeID CFErrorGetTypeID(void);
extern const CFStringRef kCFErrorDomainPOSIX;
extern const CFStringRef kCFErrorDomainOSStatus;
extern const CFStringRef kCFErrorDomainMach;
extern const CFStringRef kCFErrorDomainCocoa;
extern const CFStringRef kCFErrorLocalizedDescriptionKey;
extern const CFStringRef kCFErrorLocalizedFailureReasonKey;
extern const CFStringRef kCFErrorLocalizedRecoverySuggestionKey;
extern const CFStringRef kCFErrorUnderlyingErrorKey;
typedef const struct __CFDate *CFDateRef;
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);
/* Positive when theDate is the later one: 150 against 100 gives 50. */
CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate);
/* context is unused and is there to match the comparator signature, so this can be passed to
   sorting functions. */
CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void *context);
CFTypeID CFDateGetTypeID(void);
CFLocaleRef CFLocaleCopyCurrent(void);
/* Ordered by the user's preference, with the most wanted language first. */
CFArrayRef CFLocaleCopyPreferredLanguages(void);
CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale);
CFTypeRef CFLocaleGetValue(CFLocaleRef locale, CFStringRef key);
CFTypeID CFLocaleGetTypeID(void);
CFTypeID CFNullGetTypeID(void);
CFStringRef CFCopyTypeIDDescription(CFTypeID type_id);
CFAllocatorRef CFGetAllocator(CFTypeRef cf);

typedef CFIndex CFURLPathStyle;
/* POSIX paths separate components with slashes, HFS paths with colons and Windows paths with
   backslashes. */
enum { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1, kCFURLWindowsPathStyle = 2 };
/* The string must already be percent-escaped; one that isn't a valid URL gives NULL. */
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL);
CFStringRef CFURLGetString(CFURLRef anURL);
CFStringRef CFURLCopyScheme(CFURLRef anURL);
/* isDirectory decides the trailing slash, which changes how relative URLs resolve: c against /a/b
   gives /a/c, but against /a/b/ it gives /a/b/c. */
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8 *buffer, CFIndex bufLen,
                                                 Boolean isDirectory);
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
/* False means the path couldn't be written, for instance because buffer is too small, so check the
   result before reading it. */
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8 *buffer, CFIndex maxBufLen);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
CFStringRef CFURLCopyPathExtension(CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory);
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
CFTypeID CFURLGetTypeID(void);
CFURLRef CFURLGetBaseURL(CFURLRef anURL);
/* Without a base the URL comes back unchanged, but still as a reference to release. */
CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);
Boolean CFURLCanBeDecomposed(CFURLRef anURL);
Boolean CFURLHasDirectoryPath(CFURLRef anURL);
CFStringRef CFURLCopyPath(CFURLRef anURL);
/* Leaves off the leading slash and reports it through isAbsolute, so /a/b comes back as a/b with
   true. */
CFStringRef CFURLCopyStrictPath(CFURLRef anURL, Boolean *isAbsolute);
CFStringRef CFURLCopyHostName(CFURLRef anURL);
CFStringRef CFURLCopyNetLocation(CFURLRef anURL);
/* Gives -1 when the URL names no port; the scheme's default isn't filled in. */
SInt32 CFURLGetPortNumber(CFURLRef anURL);
CFStringRef CFURLCopyUserName(CFURLRef anURL);
CFStringRef CFURLCopyPassword(CFURLRef anURL);
/* For this and the query and fragment calls, a NULL charactersToLeaveEscaped leaves the percent
   escapes untouched. */
CFStringRef CFURLCopyParameterString(CFURLRef anURL, CFStringRef charactersToLeaveEscaped);
CFStringRef CFURLCopyQueryString(CFURLRef anURL, CFStringRef charactersToLeaveEscaped);
CFStringRef CFURLCopyFragment(CFURLRef anURL, CFStringRef charactersToLeaveEscaped);
CFStringRef CFURLCopyResourceSpecifier(CFURLRef anURL);
CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef allocator, CFURLRef url, CFStringRef extension);
CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef allocator, CFURLRef url);
CFURLRef CFURLCreateWithBytes(CFAllocatorRef allocator, const UInt8 *URLBytes, CFIndex length,
                              CFStringEncoding encoding, CFURLRef baseURL);
CFURLRef CFURLCreateAbsoluteURLWithBytes(CFAllocatorRef alloc, const UInt8 *relativeURLBytes, CFIndex length,
                                         CFStringEncoding encoding, CFURLRef baseURL, Boolean useCompatibilityMode);
CFDataRef CFURLCreateData(CFAllocatorRef allocator, CFURLRef url, CFStringEncoding encoding,
                          Boolean escapeWhitespace);
/* A NULL buffer returns the length needed, and a buffer that is too small gives -1, so call twice
   to size it exactly. */
CFIndex CFURLGetBytes(CFURLRef url, UInt8 *buffer, CFIndex bufferLength);
CFURLRef CFURLCreateWithFileSystemPathRelativeToBase(CFAllocatorRef allocator, CFStringRef filePath,
                                                     CFURLPathStyle pathStyle, Boolean isDirectory, CFURLRef baseURL);
CFURLRef CFURLCreateFromFileSystemRepresentationRelativeToBase(CFAllocatorRef allocator, const UInt8 *buffer,
                                                               CFIndex bufLen, Boolean isDirectory, CFURLRef baseURL);
/* Assumes the escapes are UTF-8 and gives NULL if they don't convert; the variant below takes
   another encoding. */
CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef allocator, CFStringRef originalString,
                                                       CFStringRef charactersToLeaveEscaped);
CFStringRef CFURLCreateStringByReplacingPercentEscapesUsingEncoding(CFAllocatorRef allocator, CFStringRef origString,
                                                                    CFStringRef charsToLeaveEscaped,
                                                                    CFStringEncoding encoding);

CFBundleRef CFBundleGetMainBundle(void);
/* Finds a bundle already known to the process and gives NULL otherwise; it doesn't search the disk
   for one. */
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
/* Prefers a localized value where there is one, so the result can differ from the entry in
   CFBundleGetInfoDictionary. */
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFLocaleRef CFLocaleGetSystem(void);
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
UInt32 CFBundleGetVersionNumber(CFBundleRef bundle);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);
CFTypeID CFBundleGetTypeID(void);
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
CFArrayRef CFBundleGetAllBundles(void);
CFArrayRef CFBundleCreateBundlesFromDirectory(CFAllocatorRef allocator, CFURLRef directoryURL, CFStringRef bundleType);
CFStringRef CFBundleGetDevelopmentRegion(CFBundleRef bundle);
CFDictionaryRef CFBundleGetLocalInfoDictionary(CFBundleRef bundle);
CFDictionaryRef CFBundleCopyInfoDictionaryInDirectory(CFURLRef bundleURL);
CFDictionaryRef CFBundleCopyInfoDictionaryForURL(CFURLRef url);
CFArrayRef CFBundleCopyBundleLocalizations(CFBundleRef bundle);
CFArrayRef CFBundleCopyLocalizationsForURL(CFURLRef url);
/* Chooses by the current user's language settings, whereas the next function takes the preferences
   as an argument. */
CFArrayRef CFBundleCopyPreferredLocalizationsFromArray(CFArrayRef locArray);
CFArrayRef CFBundleCopyLocalizationsForPreferences(CFArrayRef locArray, CFArrayRef prefArray);
/* value is what comes back when the key isn't in the table, and a NULL tableName means the default
   Localizable table. */
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName);
/* The key doubles as the fallback text. It is expanded twice, so pass an expression without side
   effects; comment isn't expanded at all. The result is the caller's to release. */
#define CFCopyLocalizedString(key, comment) CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), NULL)
CFURLRef CFBundleCopyResourceURLInDirectory(CFURLRef bundleURL, CFStringRef resourceName, CFStringRef resourceType,
                                            CFStringRef subDirName);
CFURLRef CFBundleCopyResourceURLForLocalization(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                                CFStringRef subDirName, CFStringRef localizationName);
CFArrayRef CFBundleCopyResourceURLsOfType(CFBundleRef bundle, CFStringRef resourceType, CFStringRef subDirName);
CFArrayRef CFBundleCopyResourceURLsOfTypeForLocalization(CFBundleRef bundle, CFStringRef resourceType,
                                                         CFStringRef subDirName, CFStringRef localizationName);
CFArrayRef CFBundleCopyResourceURLsOfTypeInDirectory(CFURLRef bundleURL, CFStringRef resourceType,
                                                     CFStringRef subDirName);
CFURLRef CFBundleCopyAuxiliaryExecutableURL(CFBundleRef bundle, CFStringRef executableName);
CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle);
CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle);
CFURLRef CFBundleCopySharedFrameworksURL(CFBundleRef bundle);
CFURLRef CFBundleCopySharedSupportURL(CFBundleRef bundle);
CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle);
CFArrayRef CFBundleCopyExecutableArchitectures(CFBundleRef bundle);
CFArrayRef CFBundleCopyExecutableArchitecturesForURL(CFURLRef url);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
/* Checks whether the executable could be loaded without actually loading it, and reports the
   reason for a failure through error. */
Boolean CFBundlePreflightExecutable(CFBundleRef bundle, CFErrorRef *error);
Boolean CFBundleLoadExecutableAndReturnError(CFBundleRef bundle, CFErrorRef *error);
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
/* Function and data pointers obtained from the bundle must not be used after this. */
void CFBundleUnloadExecutable(CFBundleRef bundle);
void *CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
void *CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);
/* ftbl needs a slot for each name; slot i receives the pointer for functionNames[i], or NULL if it
   isn't found. */
void CFBundleGetFunctionPointersForNames(CFBundleRef bundle, CFArrayRef functionNames, void *ftbl[]);
void CFBundleGetDataPointersForNames(CFBundleRef bundle, CFArrayRef symbolNames, void *stbl[]);
void CFBundleGetPackageInfo(CFBundleRef bundle, UInt32 *packageType, UInt32 *packageCreator);
Boolean CFBundleGetPackageInfoInDirectory(CFURLRef url, UInt32 *packageType, UInt32 *packageCreator);
enum { kCFBundleExecutableArchitectureARM = 12 };
enum { kCFBundleExecutableNotFoundError = 4, kCFBundleExecutableNotLoadableError = 3584 };
extern const CFStringRef kCFBundleDevelopmentRegionKey;
extern const CFStringRef kCFBundleExecutableKey;
extern const CFStringRef kCFBundleInfoDictionaryVersionKey;
extern const CFStringRef kCFBundleLocalizationsKey;

typedef struct __CFHost *CFHostRef;
typedef enum { kCFHostAddresses = 0, kCFHostNames = 1, kCFHostReachability = 2 } CFHostInfoType;
typedef struct {
    /* Says how to read error, whose numbers mean different things in different domains. */
    CFIndex domain;
    SInt32 error;
} CFStreamError;
CFHostRef CFHostCreateWithName(CFAllocatorRef allocator, CFStringRef hostname);
/* Without a client callback on the host this blocks until the lookup ends, so avoid calling it on
   the main thread. */
Boolean CFHostStartInfoResolution(CFHostRef theHost, CFHostInfoType info, CFStreamError *error);
/* Elements are CFData objects that each hold a socket address. hasBeenResolved separates a lookup
   that hasn't run from one that found nothing. */
CFArrayRef CFHostGetAddressing(CFHostRef theHost, Boolean *hasBeenResolved);
CFDictionaryRef CFNetworkCopySystemProxySettings(void);
/* Proxies come in the order in which to try them. An entry whose kCFProxyTypeKey is
   kCFProxyTypeNone means connecting directly. */
CFArrayRef CFNetworkCopyProxiesForURL(CFURLRef url, CFDictionaryRef proxySettings);
/* Takes the text of the script itself, not the URL it came from. */
CFArrayRef CFNetworkCopyProxiesForAutoConfigurationScript(CFStringRef proxyAutoConfigurationScript, CFURLRef targetURL);
extern const CFStringRef kCFProxyTypeKey;
extern const CFStringRef kCFProxyTypeNone;

#ifdef __cplusplus
}
#endif
#include <CoreFoundation/CFText.h>
#include <CoreFoundation/CFStream.h>
#include <CoreFoundation/CFTimeZone.h>
#endif
