/* Exported constants: string cells holding interned strings, word and structure constants, and
   the permanent boolean, null and special-number objects. */
#include "cf_cases.h"
#include <CFNetwork/CFNetwork.h>
#include <objc/message.h>
#include <objc/runtime.h>

/* Reads the values behind imported data symbols and prints them as one line or a few per group.
   main works through string cells, version words, time structures, a float matrix, booleans, null
   and special numbers, then calls network_keys for a table of CFNetwork strings, the stream error
   domains and the system proxy settings. The groups do not depend on each other, so apart from the
   printed sequence their order is free. Two questions recur: what a cell holds, and whether two
   names or two strings lead to the same object. */
extern const CFStringRef NSFontAttributeName, NSErrorFailingURLStringKey, NSURLErrorFailingURLStringErrorKey,
    UIKeyboardWillChangeFrameNotification, kCFStreamPropertySOCKSProxyHost, kCFProxyTypeNone;
extern const double NSFoundationVersionNumber;
/* Declared as a plain 32-bit word, so the code prints the cell's content as a number and does not
   treat it as a reference to follow. */
extern const UInt32 kSecRandomDefault;
/* Mirrors the CMTime layout so that the constants can be read without the Core Media headers. The
   field order and widths must stay as they are: 8 + 4 + 4 + 8 bytes give 24 with no padding, and a
   changed width would shift each later field onto the wrong bytes. */
typedef struct { SInt64 value; SInt32 timescale; UInt32 flags; SInt64 epoch; } TestCMTime;
extern const TestCMTime kCMTimeZero, kCMTimeInvalid, kCMTimeIndefinite, kCMTimePositiveInfinity,
    kCMTimeNegativeInfinity;
/* Views the transform structure as a flat array, four floats per row. The element type has to
   match the platform's CGFloat, which is a float on 32-bit targets; 16 of them make 64 bytes. */
extern const float CATransform3DIdentity[16];

/* CFNetwork's keys: each name with the text its constant holds. */
static void network_keys(void) {
    /* Static initialisers must be constant expressions. The address of an imported cell is one,
       but the string reference stored in it is not, hence the table of addresses. */
    static const struct {
        const char *name;
        /* Points at the exported cell, not at the string, so one more dereference is needed to
           reach the string when a row is printed. */
        const CFStringRef *value;
    } keys[] = {
        {"kCFStreamSSLIsServer", &kCFStreamSSLIsServer},
        {"kCFStreamSSLLevel", &kCFStreamSSLLevel},
        {"kCFStreamPropertySocketSecurityLevel", &kCFStreamPropertySocketSecurityLevel},
        {"kCFStreamSocketSecurityLevelNone", &kCFStreamSocketSecurityLevelNone},
        {"kCFStreamSocketSecurityLevelSSLv2", &kCFStreamSocketSecurityLevelSSLv2},
        {"kCFStreamSocketSecurityLevelSSLv3", &kCFStreamSocketSecurityLevelSSLv3},
        {"kCFStreamSocketSecurityLevelTLSv1", &kCFStreamSocketSecurityLevelTLSv1},
        {"kCFStreamSocketSecurityLevelNegotiatedSSL", &kCFStreamSocketSecurityLevelNegotiatedSSL},
        {"kCFStreamPropertyShouldCloseNativeSocket", &kCFStreamPropertyShouldCloseNativeSocket},
        {"kCFStreamPropertySOCKSVersion", &kCFStreamPropertySOCKSVersion},
        {"kCFStreamSocketSOCKSVersion4", &kCFStreamSocketSOCKSVersion4},
        {"kCFStreamSocketSOCKSVersion5", &kCFStreamSocketSOCKSVersion5},
        {"kCFStreamPropertySOCKSUser", &kCFStreamPropertySOCKSUser},
        {"kCFStreamPropertySOCKSPassword", &kCFStreamPropertySOCKSPassword},
        {"kCFStreamNetworkServiceType", &kCFStreamNetworkServiceType},
        {"kCFStreamNetworkServiceTypeVoIP", &kCFStreamNetworkServiceTypeVoIP},
        {"kCFStreamNetworkServiceTypeVideo", &kCFStreamNetworkServiceTypeVideo},
        {"kCFStreamNetworkServiceTypeBackground", &kCFStreamNetworkServiceTypeBackground},
        {"kCFStreamNetworkServiceTypeVoice", &kCFStreamNetworkServiceTypeVoice},
        {"kCFStreamPropertyHTTPFinalURL", &kCFStreamPropertyHTTPFinalURL},
        {"kCFStreamPropertyHTTPFinalRequest", &kCFStreamPropertyHTTPFinalRequest},
        {"kCFHTTPAuthenticationSchemeNegotiate", &kCFHTTPAuthenticationSchemeNegotiate},
        {"kCFHTTPAuthenticationSchemeKerberos", &kCFHTTPAuthenticationSchemeKerberos},
        {"kCFHTTPAuthenticationSchemeXMobileMeAuthToken", &kCFHTTPAuthenticationSchemeXMobileMeAuthToken},
        {"kCFStreamPropertySSLPeerTrust", &kCFStreamPropertySSLPeerTrust},
        {"kCFStreamPropertySSLPeerCertificates", &kCFStreamPropertySSLPeerCertificates},
        {"kCFStreamPropertyFTPUserName", &kCFStreamPropertyFTPUserName},
        {"kCFStreamPropertyFTPPassword", &kCFStreamPropertyFTPPassword},
        {"kCFStreamPropertyFTPUsePassiveMode", &kCFStreamPropertyFTPUsePassiveMode},
        {"kCFStreamPropertyFTPResourceSize", &kCFStreamPropertyFTPResourceSize},
        {"kCFStreamPropertyFTPFetchResourceInfo", &kCFStreamPropertyFTPFetchResourceInfo},
        {"kCFStreamPropertyFTPFileTransferOffset", &kCFStreamPropertyFTPFileTransferOffset},
        {"kCFStreamPropertyFTPAttemptPersistentConnection", &kCFStreamPropertyFTPAttemptPersistentConnection},
        {"kCFStreamPropertyFTPProxy", &kCFStreamPropertyFTPProxy},
        {"kCFStreamPropertyFTPProxyHost", &kCFStreamPropertyFTPProxyHost},
        {"kCFStreamPropertyFTPProxyPort", &kCFStreamPropertyFTPProxyPort},
        {"kCFStreamPropertyFTPProxyUser", &kCFStreamPropertyFTPProxyUser},
        {"kCFStreamPropertyFTPProxyPassword", &kCFStreamPropertyFTPProxyPassword},
        {"kCFFTPStatusCodeKey", &kCFFTPStatusCodeKey},
        {"kCFProxyUsernameKey", &kCFProxyUsernameKey},
        {"kCFProxyPasswordKey", &kCFProxyPasswordKey},
        {"kCFProxyAutoConfigurationJavaScriptKey", &kCFProxyAutoConfigurationJavaScriptKey},
        {"kCFProxyTypeFTP", &kCFProxyTypeFTP},
        {"kCFProxyTypeAutoConfigurationJavaScript", &kCFProxyTypeAutoConfigurationJavaScript},
        {"kCFNetworkProxiesHTTPEnable", &kCFNetworkProxiesHTTPEnable},
        {"kCFNetworkProxiesHTTPProxy", &kCFNetworkProxiesHTTPProxy},
        {"kCFNetworkProxiesHTTPPort", &kCFNetworkProxiesHTTPPort},
        {"kCFNetworkProxiesProxyAutoConfigEnable", &kCFNetworkProxiesProxyAutoConfigEnable},
        {"kCFNetworkProxiesProxyAutoConfigURLString", &kCFNetworkProxiesProxyAutoConfigURLString},
        {"kCFNetworkProxiesProxyAutoConfigJavaScript", &kCFNetworkProxiesProxyAutoConfigJavaScript},
        {"kCFSOCKSStatusCodeKey", &kCFSOCKSStatusCodeKey},
        {"kCFSOCKSVersionKey", &kCFSOCKSVersionKey},
        {"kCFSOCKSNegotiationMethodKey", &kCFSOCKSNegotiationMethodKey},
        {"kCFDNSServiceFailureKey", &kCFDNSServiceFailureKey},
        {"kCFURLErrorFailingURLErrorKey", &kCFURLErrorFailingURLErrorKey},
        {"kCFURLErrorFailingURLStringErrorKey", &kCFURLErrorFailingURLStringErrorKey},
    };
    /* The row count comes from the array itself, so a key can be added or removed without touching
       the loop. The cell is read here, at run time, after the loader has bound the symbols. */
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; i++) printf("%s: %s\n", keys[i].name, TEXT(*keys[i].value));
    /* The casts give each argument the int that %d expects, whatever integer type the header
       declares for that domain. */
    printf("stream error domains: SSL %d, SOCKS %d, FTP %d, net services %d, NetDB %d, system configuration %d\n",
           (int)kCFStreamErrorDomainSSL, (int)kCFStreamErrorDomainSOCKS, (int)kCFStreamErrorDomainFTP,
           (int)kCFStreamErrorDomainNetServices, (int)kCFStreamErrorDomainNetDB,
           (int)kCFStreamErrorDomainSystemConfiguration);
    /* A Copy function hands over ownership, so this dictionary must be released once. The values
       looked up in it are borrowed and last only as long as the dictionary keeps them. */
    CFDictionaryRef settings = CFNetworkCopySystemProxySettings();
    CFNumberRef enabled = CFDictionaryGetValue(settings, kCFNetworkProxiesHTTPEnable);
    /* Stays -1 when the dictionary has no HTTP enable key, which keeps "absent" apart from a
       stored 0 or 1 in the printed line. */
    int flag = -1;
    if (enabled) CFNumberGetValue(enabled, kCFNumberIntType, &flag);
    /* The last two columns test for the presence of a key, not its value: an autoconfig entry
       holding the number 0 still prints "set". */
    printf("system proxy settings: HTTP enabled %d, HTTP proxy %s, autoconfig %s\n", flag,
           CFDictionaryGetValue(settings, kCFNetworkProxiesHTTPProxy) ? "set" : "none",
           CFDictionaryGetValue(settings, kCFNetworkProxiesProxyAutoConfigEnable) ? "set" : "none");
    /* Has to come after the last lookup, since the enabled number belongs to the dictionary. */
    CFRelease(settings);
}

int main(void) {
    printf("NSFontAttributeName: %s\n", TEXT(NSFontAttributeName));
    printf("UIKeyboardWillChangeFrameNotification: %s\n", TEXT(UIKeyboardWillChangeFrameNotification));
    /* Compares on two levels. The & operands are the addresses of the exported variables, which
       differ for two symbols; the plain operands are the references stored there, which are equal
       when both variables point at one shared string. */
    printf("NSErrorFailingURLStringKey and NSURLErrorFailingURLStringErrorKey: two cells %d, one object %d, text %s\n",
           &NSErrorFailingURLStringKey != &NSURLErrorFailingURLStringErrorKey,
           NSErrorFailingURLStringKey == NSURLErrorFailingURLStringErrorKey, TEXT(NSURLErrorFailingURLStringErrorKey));
    printf("kCFRunLoopDefaultMode: %s, kCFPreferencesCurrentApplication: %s\n", TEXT(kCFRunLoopDefaultMode),
           TEXT(kCFPreferencesCurrentApplication));
    printf("kCFBundleIdentifierKey: %s, kCFErrorDescriptionKey: %s\n", TEXT(kCFBundleIdentifierKey),
           TEXT(kCFErrorDescriptionKey));
    printf("NSFoundationVersionNumber %.1f, kCFCoreFoundationVersionNumber %.1f, kSecRandomDefault %u\n",
           NSFoundationVersionNumber, kCFCoreFoundationVersionNumber, (unsigned)kSecRandomDefault);
    /* Keeps pointers to the constants instead of copies, so the loop reads the exported storage
       directly through the TestCMTime layout. */
    struct { const char *name; const TestCMTime *time; } times[] = {
        {"kCMTimeZero", &kCMTimeZero}, {"kCMTimeInvalid", &kCMTimeInvalid}, {"kCMTimeIndefinite", &kCMTimeIndefinite},
        {"kCMTimePositiveInfinity", &kCMTimePositiveInfinity}, {"kCMTimeNegativeInfinity", &kCMTimeNegativeInfinity}};
    for (unsigned i = 0; i < sizeof times / sizeof times[0]; i++)
        printf("%s: value %lld, timescale %d, flags %u, epoch %lld\n", times[i].name, times[i].time->value,
               (int)times[i].time->timescale, (unsigned)times[i].time->flags, times[i].time->epoch);
    printf("CATransform3DIdentity:");
    /* In an identity matrix the ones sit where row equals column, at indices 0, 5, 10 and 15. A
       wrong element size would move them, so the printed pattern also checks the declaration. */
    for (int i = 0; i < 16; i++) printf(" %g", CATransform3DIdentity[i]);
    printf("\n");

    printf("kCFHTTPVersion1_0 %s, kCFHTTPVersion1_1 %s, kCFHTTPAuthenticationUsername %s\n", TEXT(kCFHTTPVersion1_0),
           TEXT(kCFHTTPVersion1_1), TEXT(kCFHTTPAuthenticationUsername));
    printf("kCFStreamPropertyHTTPProxyHost %s, kCFStreamPropertySOCKSProxyHost %s, kCFProxyTypeNone %s\n",
           TEXT(kCFStreamPropertyHTTPProxyHost), TEXT(kCFStreamPropertySOCKSProxyHost), TEXT(kCFProxyTypeNone));
    printf("kCFStreamErrorDomainHTTP: %ld\n", kCFStreamErrorDomainHTTP);

    /* Built from separate UTF-16 units at run time, not from a literal, so it cannot be merged
       with a constant string. The count 8 is the number of units in HTTP/1.1; the array has no
       terminator. */
    CFStringRef made = CFStringCreateWithCharacters(NULL, (const UniChar[]){'H', 'T', 'T', 'P', '/', '1', '.', '1'}, 8);
    /* A compare result of 0 means equal text, while the pointer test asks about identity. Both
       should hold together: same content, different objects. */
    printf("kCFHTTPVersion1_1 equals a made string %d, is another object %d\n",
           CFStringCompare(kCFHTTPVersion1_1, made, 0) == 0, (const void *)kCFHTTPVersion1_1 != (const void *)made);

    printf("kCFBooleanTrue: type %lu, value %d; kCFBooleanFalse: type %lu, value %d\n", CFGetTypeID(kCFBooleanTrue),
           CFBooleanGetValue(kCFBooleanTrue), CFGetTypeID(kCFBooleanFalse), CFBooleanGetValue(kCFBooleanFalse));
    /* These releases match no retain. They are allowed because the boolean constants are permanent
       and not governed by a retain count; an ordinary object would be deallocated, and the reads
       that follow would touch freed memory. */
    for (int i = 0; i < 5; i++) CFRelease(kCFBooleanTrue);
    printf("kCFBooleanTrue after five releases: value %d, type %lu\n", CFBooleanGetValue(kCFBooleanTrue),
           CFGetTypeID(kCFBooleanTrue));
    /* The null object is bridged between CF and Foundation, so the constant and the NSNull
       singleton should be the same pointer. The class and selector are looked up by name because
       plain C has no message syntax. */
    printf("kCFNull: type %lu, is [NSNull null] %d\n", CFGetTypeID(kCFNull),
           (id)kCFNull == objc_msgSend((id)objc_getClass("NSNull"), sel_registerName("null")));
    double v = 0;
    /* A double can represent infinity, so the conversion loses nothing and v receives negative
       infinity. */
    CFNumberGetValue(kCFNumberNegativeInfinity, kCFNumberDoubleType, &v);
    printf("special numbers: types %ld %ld %ld, -inf %g, NaN self-equal %d\n", CFNumberGetType(kCFNumberNaN),
           CFNumberGetType(kCFNumberPositiveInfinity), CFNumberGetType(kCFNumberNegativeInfinity), v,
           CFNumberGetValue(kCFNumberNaN, kCFNumberDoubleType, &v) && v == v);
    network_keys();
    return 0;
}
