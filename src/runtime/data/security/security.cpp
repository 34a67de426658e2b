// The Security module's name tables: the four keychain item functions and SecRandomCopyBytes, and
// apart from them MobileCoreServices' type-identifier functions, each with their constants as data symbols (a
// 4-byte cell of the static data region made on first use, holding an interned NSString or, for
// kSecRandomDefault, 0).
#include "runtime/data/security/security.h"

#include <array>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_constants.h"
#include "runtime/data/security/internal.h"

namespace vh {

namespace {

struct TextConstant {
  std::string_view symbol;
  std::string_view text;
};

constexpr TextConstant kConstants[] = {
    {"_kSecClass", "class"},
    {"_kSecClassGenericPassword", "genp"},
    {"_kSecClassInternetPassword", "inet"},
    {"_kSecAttrAccount", "acct"},
    {"_kSecAttrService", "svce"},
    {"_kSecAttrGeneric", "gena"},
    {"_kSecAttrLabel", "labl"},
    {"_kSecAttrDescription", "desc"},
    {"_kSecAttrComment", "icmt"},
    {"_kSecAttrAccessGroup", "agrp"},
    {"_kSecAttrAccessible", "pdmn"},
    {"_kSecAttrAccessibleAlways", "dk"},
    {"_kSecAttrAccessibleWhenUnlocked", "ak"},
    {"_kSecAttrAccessibleAfterFirstUnlock", "ck"},
    {"_kSecAttrAccessibleAlwaysThisDeviceOnly", "dku"},
    {"_kSecAttrAccessibleWhenUnlockedThisDeviceOnly", "aku"},
    {"_kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly", "cku"},
    {"_kSecAttrCreator", "crtr"},
    {"_kSecAttrCreationDate", "cdat"},
    {"_kSecAttrModificationDate", "mdat"},
    {"_kSecMatchLimit", "m_Limit"},
    {"_kSecMatchLimitOne", "m_LimitOne"},
    {"_kSecMatchLimitAll", "m_LimitAll"},
    {"_kSecReturnData", "r_Data"},
    {"_kSecReturnAttributes", "r_Attributes"},
    {"_kSecReturnRef", "r_Ref"},
    {"_kSecReturnPersistentRef", "r_PersistentRef"},
    {"_kSecValueData", "v_Data"},
    {"_kSecValueRef", "v_Ref"},
    {"_kSecValuePersistentRef", "v_PersistentRef"},
    {"_kSecAttrServer", "srvr"},
    {"_kSecAttrProtocol", "ptcl"},
    {"_kSecAttrAuthenticationType", "atyp"},
    {"_kSecAttrAuthenticationTypeDefault", "dflt"},
    {"_kSecAttrSecurityDomain", "sdmn"},
    {"_kSecAttrType", "type"},
    {"_kSecAttrPort", "port"},
    {"_kSecAttrPath", "path"},
    {"_kSecAttrIsInvisible", "invi"},
    {"_kSecAttrIsNegative", "nega"},
    // The certificate, key and identity classes with their attributes.
    {"_kSecClassCertificate", "cert"},
    {"_kSecClassKey", "keys"},
    {"_kSecClassIdentity", "idnt"},
    {"_kSecAttrCertificateType", "ctyp"},
    {"_kSecAttrCertificateEncoding", "cenc"},
    {"_kSecAttrSubject", "subj"},
    {"_kSecAttrIssuer", "issr"},
    {"_kSecAttrSerialNumber", "slnr"},
    {"_kSecAttrSubjectKeyID", "skid"},
    {"_kSecAttrPublicKeyHash", "pkhh"},
    {"_kSecAttrKeyClass", "kcls"},
    {"_kSecAttrKeyClassPublic", "0"},
    {"_kSecAttrKeyClassPrivate", "1"},
    {"_kSecAttrKeyClassSymmetric", "2"},
    {"_kSecAttrApplicationLabel", "klbl"},
    {"_kSecAttrIsPermanent", "perm"},
    {"_kSecAttrApplicationTag", "atag"},
    {"_kSecAttrKeyType", "type"},
    {"_kSecAttrKeyTypeRSA", "42"},
    {"_kSecAttrKeySizeInBits", "bsiz"},
    {"_kSecAttrEffectiveKeySize", "esiz"},
    {"_kSecAttrCanEncrypt", "encr"},
    {"_kSecAttrCanDecrypt", "decr"},
    {"_kSecAttrCanDerive", "drve"},
    {"_kSecAttrCanSign", "sign"},
    {"_kSecAttrCanVerify", "vrfy"},
    {"_kSecAttrCanWrap", "wrap"},
    {"_kSecAttrCanUnwrap", "unwp"},
    // Search keys: control keys ("m_", "u_"), which steer a call and are never stored.
    {"_kSecMatchPolicy", "m_Policy"},
    {"_kSecMatchItemList", "m_ItemList"},
    {"_kSecMatchSearchList", "m_SearchList"},
    {"_kSecMatchIssuers", "m_Issuers"},
    {"_kSecMatchEmailAddressIfPresent", "m_EmailAddressIfPresent"},
    {"_kSecMatchSubjectContains", "m_SubjectContains"},
    {"_kSecMatchCaseInsensitive", "m_CaseInsensitive"},
    {"_kSecMatchTrustedOnly", "m_TrustedOnly"},
    {"_kSecMatchValidOnDate", "m_ValidOnDate"},
    {"_kSecUseItemList", "u_ItemList"},
    // The attribute dictionaries of a generated key pair and the keys of an import's options and
    // results.
    {"_kSecPrivateKeyAttrs", "private"},
    {"_kSecPublicKeyAttrs", "public"},
    {"_kSecImportExportPassphrase", "passphrase"},
    {"_kSecImportItemLabel", "label"},
    {"_kSecImportItemKeyID", "keyid"},
    {"_kSecImportItemTrust", "trust"},
    {"_kSecImportItemCertChain", "chain"},
    {"_kSecImportItemIdentity", "identity"},
};

// The type-identifier tag classes, the declaration keys and the system's type identifiers,
// answered for MobileCoreServices.
constexpr TextConstant kMobileCoreServicesConstants[] = {
    {"_kUTTagClassFilenameExtension", "public.filename-extension"},
    {"_kUTTagClassMIMEType", "public.mime-type"},
    {"_kUTTypeTagSpecificationKey", "UTTypeTagSpecification"},
    {"_kUTExportedTypeDeclarationsKey", "UTExportedTypeDeclarations"},
    {"_kUTImportedTypeDeclarationsKey", "UTImportedTypeDeclarations"},
    {"_kUTTypeIdentifierKey", "UTTypeIdentifier"},
    {"_kUTTypeConformsToKey", "UTTypeConformsTo"},
    {"_kUTTypeDescriptionKey", "UTTypeDescription"},
    {"_kUTTypeIconFileKey", "UTTypeIconFile"},
    {"_kUTTypeReferenceURLKey", "UTTypeReferenceURL"},
    {"_kUTTypeVersionKey", "UTTypeVersion"},
    {"_kUTTypeItem", "public.item"},
    {"_kUTTypeContent", "public.content"},
    {"_kUTTypeData", "public.data"},
    {"_kUTTypeFolder", "public.folder"},
    {"_kUTTypeApplication", "com.apple.application"},
    {"_kUTTypeURL", "public.url"},
    {"_kUTTypeFileURL", "public.file-url"},
    {"_kUTTypeText", "public.text"},
    {"_kUTTypePlainText", "public.plain-text"},
    {"_kUTTypeUTF8PlainText", "public.utf8-plain-text"},
    {"_kUTTypeRTF", "public.rtf"},
    {"_kUTTypeHTML", "public.html"},
    {"_kUTTypeXML", "public.xml"},
    {"_kUTTypeVCard", "public.vcard"},
    {"_kUTTypePDF", "com.adobe.pdf"},
    {"_kUTTypeImage", "public.image"},
    {"_kUTTypeJPEG", "public.jpeg"},
    {"_kUTTypePNG", "public.png"},
    {"_kUTTypeGIF", "com.compuserve.gif"},
    {"_kUTTypeTIFF", "public.tiff"},
    {"_kUTTypeAudio", "public.audio"},
    {"_kUTTypeMP3", "public.mp3"},
    {"_kUTTypeMPEG4Audio", "public.mpeg-4-audio"},
    {"_kUTTypeMovie", "public.movie"},
    {"_kUTTypeVideo", "public.video"},
    {"_kUTTypeMPEG", "public.mpeg"},
    {"_kUTTypeMPEG4", "public.mpeg-4"},
    {"_kUTTypeQuickTimeMovie", "com.apple.quicktime-movie"},
};

template <const auto& kTable, size_t I>
GuestAddr build_string(Environment& env) {
  return mem_static_word(env, ns_string_intern(env, kTable[I].text));
}

GuestAddr build_random_default(Environment& env) { return mem_static_word(env, 0); }

template <size_t... I>
constexpr auto make_table(std::index_sequence<I...>) {
  return std::array<DataSymbolEntry, sizeof...(I) + 1>{{
      {kConstants[I].symbol, &build_string<kConstants, I>}...,
      {"_kSecRandomDefault", &build_random_default},
  }};
}
constexpr auto kDataSymbols = make_table(std::make_index_sequence<std::size(kConstants)>());

constexpr auto kMobileCoreServicesDataSymbols = string_constant_symbols<kMobileCoreServicesConstants>();

constexpr HostFunctionEntry kSecurityFunctions[] = {
    {"_SecItemAdd", host_fn<&sec_item_add>},
    {"_SecItemCopyMatching", host_fn<&sec_item_copy_matching>},
    {"_SecItemUpdate", host_fn<&sec_item_update>},
    {"_SecItemDelete", host_fn<&sec_item_delete>},
    {"_SecRandomCopyBytes", host_fn<&sec_random_copy_bytes>},
};

constexpr HostFunctionEntry kMobileCoreServicesFunctions[] = {
    {"_UTTypeCopyPreferredTagWithClass", host_fn<&ut_type_copy_preferred_tag>},
    {"_UTTypeCreatePreferredIdentifierForTag", host_fn<&ut_type_create_preferred_identifier>},
    {"_UTTypeCreateAllIdentifiersForTag", host_fn<&ut_type_create_all_identifiers>},
    {"_UTTypeConformsTo", host_fn<&ut_type_conforms_to>},
    {"_UTTypeEqual", host_fn<&ut_type_equal>},
    {"_UTTypeCopyDescription", host_fn<&ut_type_copy_description>},
    {"_UTTypeCopyDeclaration", host_fn<&ut_type_copy_declaration>},
    {"_UTTypeCopyDeclaringBundleURL", host_fn<&ut_type_copy_declaring_bundle_url>},
};

}  // namespace

std::span<const HostFunctionEntry> security_functions() { return kSecurityFunctions; }
std::span<const DataSymbolEntry> security_data_symbols() { return kDataSymbols; }
std::span<const HostFunctionEntry> mobilecoreservices_functions() { return kMobileCoreServicesFunctions; }
std::span<const DataSymbolEntry> mobilecoreservices_data_symbols() { return kMobileCoreServicesDataSymbols; }

}  // namespace vh
