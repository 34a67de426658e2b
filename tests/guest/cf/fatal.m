/* Programming errors end the emulation with their text and status 101; FATAL_<name> picks one. */
#import <Foundation/Foundation.h>
#include "cf_cases.h"
#include <CFNetwork/CFNetwork.h>

@interface Unknown : NSObject
@end
@implementation Unknown
@end

int main(void) {
    printf("before\n");
    fflush(stdout);
#if defined(FATAL_typeid_null)
    CFGetTypeID(NULL);
#elif defined(FATAL_typeid_unknown)
    CFGetTypeID([[Unknown alloc] init]);
#elif defined(FATAL_retain_null)
    CFRetain(NULL);
#elif defined(FATAL_release_null)
    CFRelease(NULL);
#elif defined(FATAL_equal_null)
    CFEqual(CFSTR("a"), NULL);
#elif defined(FATAL_array_replace_range)
    CFMutableArrayRef a = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    CFArrayReplaceValues(a, CFRangeMake(0, 1), NULL, 0);
#elif defined(FATAL_number_type_0)
    int v = 1;
    CFNumberCreate(NULL, 0, &v);
#elif defined(FATAL_number_type_17)
    int v = 1;
    CFNumberCreate(NULL, 17, &v);
#elif defined(FATAL_boolean_array)
    CFBooleanGetValue((CFBooleanRef)[NSArray array]);
#elif defined(FATAL_dictionary_null_callbacks)
    /* With both callback constants imported, NULL callbacks are custom ones. */
    const void *volatile imported[] = {&kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks};
    (void)imported;
    CFDictionaryCreateMutable(NULL, 0, NULL, NULL);
#elif defined(FATAL_dictionary_custom)
    static CFDictionaryKeyCallBacks mine;
    CFDictionaryCreate(NULL, NULL, NULL, 0, &mine, &kCFTypeDictionaryValueCallBacks);
#elif defined(FATAL_array_custom)
    static CFArrayCallBacks mine;
    CFArrayCreate(NULL, NULL, 0, &mine);
#elif defined(FATAL_array_mutable_custom)
    static CFArrayCallBacks mine;
    CFArrayCreateMutable(NULL, 0, &mine);
#elif defined(FATAL_characters_range)
    UniChar buf[8];
    CFStringGetCharacters(CFSTR("abc"), CFRangeMake(1, 3), buf);
#elif defined(FATAL_characters_negative)
    UniChar buf[8];
    CFStringGetCharacters(CFSTR("abc"), CFRangeMake(-1, 2), buf);
#elif defined(FATAL_get_bytes_encoding_1)
    char ok[8];
    CFStringGetCString(CFSTR("abc"), ok, 8, 1); /* C strings take 1 as ASCII */
    CFStringGetBytes(CFSTR("abc"), CFRangeMake(0, 3), 1, 0, 0, NULL, 0, NULL);
#elif defined(FATAL_bytes_shift_jis)
    CFStringCreateWithBytes(NULL, (const UInt8 *)"a", 1, 0x0A01, 0);
#elif defined(FATAL_get_bytes_range)
    CFStringGetBytes(CFSTR("abc"), CFRangeMake(2, 2), kCFStringEncodingUTF8, 0, 0, NULL, 0, NULL);
#elif defined(FATAL_stub_binder)
    extern void dyld_stub_binder(void) __asm__("dyld_stub_binder");
    dyld_stub_binder();
#elif defined(FATAL_add_timer_invalid)
    CFRunLoopAddTimer((CFRunLoopRef)[NSArray array], NULL, kCFRunLoopDefaultMode);
#elif defined(FATAL_preferences_any_user)
    CFPreferencesSetValue(CFSTR("k"), CFSTR("v"), kCFPreferencesCurrentApplication, kCFPreferencesAnyUser,
                          kCFPreferencesAnyHost);
#elif defined(FATAL_host_info_type)
    CFHostStartInfoResolution(CFHostCreateWithName(NULL, CFSTR("localhost")), (CFHostInfoType)3, NULL);
#elif defined(FATAL_path_style)
    CFURLCreateWithFileSystemPath(NULL, CFSTR("/a"), kCFURLWindowsPathStyle, 0);
#elif defined(FATAL_uuid_bytes)
    CFUUIDGetUUIDBytes((CFUUIDRef)[NSArray array]);
#elif defined(FATAL_source_version)
    CFRunLoopSourceContext c = {1};
    CFRunLoopSourceCreate(NULL, 0, &c);
#elif defined(FATAL_http_not_message)
    /* The app's only constant string, at a fixed address of its data. */
    CFHTTPMessageCopyVersion((CFHTTPMessageRef)CFSTR("GET"));
#elif defined(FATAL_http_null_message)
    CFHTTPMessageSetHeaderFieldValue(NULL, CFSTR("A"), CFSTR("b"));
#elif defined(FATAL_set_immutable)
    CFSetRef s = CFSetCreate(NULL, NULL, 0, NULL);
    CFSetAddValue((CFMutableSetRef)s, (const void *)1);
#elif defined(FATAL_bag_immutable)
    CFBagRef b = CFBagCreate(NULL, NULL, 0, &kCFTypeBagCallBacks);
    CFBagRemoveAllValues((CFMutableBagRef)b);
#elif defined(FATAL_tree_two_parents) || defined(FATAL_tree_own_descendant)
    CFTreeContext context = {0, NULL, NULL, NULL, NULL};
    CFTreeRef root = CFTreeCreate(NULL, &context), child = CFTreeCreate(NULL, &context);
    CFTreeAppendChild(root, child);
#if defined(FATAL_tree_two_parents)
    CFTreeAppendChild(CFTreeCreate(NULL, &context), child);
#else
    CFTreeAppendChild(child, root);
#endif
#elif defined(FATAL_charset_immutable)
    CFCharacterSetAddCharactersInRange((CFMutableCharacterSetRef)CFCharacterSetGetPredefined(kCFCharacterSetLetter),
                                       CFRangeMake('0', 10));
#elif defined(FATAL_http_apply_negotiate) || defined(FATAL_http_add_negotiate)
    CFHTTPMessageRef m = CFHTTPMessageCreateRequest(NULL, CFSTR("GET"), NULL, NULL);
    CFHTTPMessageRef r = CFHTTPMessageCreateRequest(NULL, CFSTR("GET"), NULL, NULL);
    CFHTTPMessageSetHeaderFieldValue(r, CFSTR("WWW-Authenticate"), CFSTR("Negotiate abc"));
#if defined(FATAL_http_apply_negotiate)
    CFHTTPMessageApplyCredentialDictionary(m, CFHTTPAuthenticationCreateFromResponse(NULL, r), NULL, NULL);
#else
    CFHTTPMessageAddAuthentication(m, r, CFSTR("u"), CFSTR("p"), NULL, 0);
#endif
#endif
    return 0;
}
