// Uniform type identifiers, filename extensions and MIME types.
#pragma once
#include <CoreFoundation/CoreFoundation.h>

extern const CFStringRef kUTTagClassFilenameExtension;
extern const CFStringRef kUTTagClassMIMEType;

// Keys of a type declaration (UTTypeCopyDeclaration, an Info.plist's declarations).
extern const CFStringRef kUTExportedTypeDeclarationsKey;
extern const CFStringRef kUTImportedTypeDeclarationsKey;
extern const CFStringRef kUTTypeIdentifierKey;
extern const CFStringRef kUTTypeTagSpecificationKey;
extern const CFStringRef kUTTypeConformsToKey;
extern const CFStringRef kUTTypeDescriptionKey;
extern const CFStringRef kUTTypeIconFileKey;
extern const CFStringRef kUTTypeReferenceURLKey;
extern const CFStringRef kUTTypeVersionKey;

// The system's type identifiers.
extern const CFStringRef kUTTypeItem;
extern const CFStringRef kUTTypeContent;
extern const CFStringRef kUTTypeData;
extern const CFStringRef kUTTypeFolder;
extern const CFStringRef kUTTypeApplication;
extern const CFStringRef kUTTypeURL;
extern const CFStringRef kUTTypeFileURL;
extern const CFStringRef kUTTypeText;
extern const CFStringRef kUTTypePlainText;
extern const CFStringRef kUTTypeUTF8PlainText;
extern const CFStringRef kUTTypeRTF;
extern const CFStringRef kUTTypeHTML;
extern const CFStringRef kUTTypeXML;
extern const CFStringRef kUTTypeVCard;
extern const CFStringRef kUTTypePDF;
extern const CFStringRef kUTTypeImage;
extern const CFStringRef kUTTypeJPEG;
extern const CFStringRef kUTTypePNG;
extern const CFStringRef kUTTypeGIF;
extern const CFStringRef kUTTypeTIFF;
extern const CFStringRef kUTTypeAudio;
extern const CFStringRef kUTTypeMP3;
extern const CFStringRef kUTTypeMPEG4Audio;
extern const CFStringRef kUTTypeMovie;
extern const CFStringRef kUTTypeVideo;
extern const CFStringRef kUTTypeMPEG;
extern const CFStringRef kUTTypeMPEG4;
extern const CFStringRef kUTTypeQuickTimeMovie;

CFStringRef UTTypeCopyPreferredTagWithClass(CFStringRef inUTI, CFStringRef inTagClass);
CFStringRef UTTypeCreatePreferredIdentifierForTag(CFStringRef inTagClass, CFStringRef inTag,
                                                  CFStringRef inConformingToUTI);
CFArrayRef UTTypeCreateAllIdentifiersForTag(CFStringRef inTagClass, CFStringRef inTag,
                                            CFStringRef inConformingToUTI);
Boolean UTTypeEqual(CFStringRef inUTI1, CFStringRef inUTI2);
Boolean UTTypeConformsTo(CFStringRef inUTI, CFStringRef inConformsToUTI);
CFStringRef UTTypeCopyDescription(CFStringRef inUTI);
CFDictionaryRef UTTypeCopyDeclaration(CFStringRef inUTI);
CFURLRef UTTypeCopyDeclaringBundleURL(CFStringRef inUTI);
