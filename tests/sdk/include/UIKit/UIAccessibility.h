/* Guest SDK: the accessibility informal protocol, its traits, notifications and functions. */
#ifndef _VH_UIKIT_UIACCESSIBILITY_H
#define _VH_UIKIT_UIACCESSIBILITY_H
#include <Foundation/Foundation.h>
#include <CoreGraphics/CoreGraphics.h>

typedef uint64_t UIAccessibilityTraits;
typedef uint32_t UIAccessibilityNotifications;
typedef NSInteger UIAccessibilityScrollDirection;

__BEGIN_DECLS
extern UIAccessibilityTraits UIAccessibilityTraitNone;
extern UIAccessibilityTraits UIAccessibilityTraitButton;
extern UIAccessibilityTraits UIAccessibilityTraitLink;
extern UIAccessibilityTraits UIAccessibilityTraitHeader;
extern UIAccessibilityTraits UIAccessibilityTraitSearchField;
extern UIAccessibilityTraits UIAccessibilityTraitImage;
extern UIAccessibilityTraits UIAccessibilityTraitSelected;
extern UIAccessibilityTraits UIAccessibilityTraitPlaysSound;
extern UIAccessibilityTraits UIAccessibilityTraitKeyboardKey;
extern UIAccessibilityTraits UIAccessibilityTraitStaticText;
extern UIAccessibilityTraits UIAccessibilityTraitSummaryElement;
extern UIAccessibilityTraits UIAccessibilityTraitNotEnabled;
extern UIAccessibilityTraits UIAccessibilityTraitUpdatesFrequently;
extern UIAccessibilityTraits UIAccessibilityTraitStartsMediaSession;
extern UIAccessibilityTraits UIAccessibilityTraitAdjustable;
extern UIAccessibilityTraits UIAccessibilityTraitAllowsDirectInteraction;
extern UIAccessibilityTraits UIAccessibilityTraitCausesPageTurn;
extern UIAccessibilityNotifications UIAccessibilityScreenChangedNotification;
extern UIAccessibilityNotifications UIAccessibilityLayoutChangedNotification;
extern UIAccessibilityNotifications UIAccessibilityAnnouncementNotification;
extern UIAccessibilityNotifications UIAccessibilityPageScrolledNotification;
extern NSString *const UIAccessibilityVoiceOverStatusChanged;
extern NSString *const UIAccessibilityMonoAudioStatusDidChangeNotification;
extern NSString *const UIAccessibilityClosedCaptioningStatusDidChangeNotification;
void UIAccessibilityPostNotification(UIAccessibilityNotifications notification, id argument);
BOOL UIAccessibilityIsVoiceOverRunning(void);
BOOL UIAccessibilityIsMonoAudioEnabled(void);
BOOL UIAccessibilityIsClosedCaptioningEnabled(void);
__END_DECLS

@interface NSObject (UIAccessibility)
- (BOOL)isAccessibilityElement;
- (void)setIsAccessibilityElement:(BOOL)flag;
- (NSString *)accessibilityLabel;
- (void)setAccessibilityLabel:(NSString *)label;
- (NSString *)accessibilityHint;
- (void)setAccessibilityHint:(NSString *)hint;
- (NSString *)accessibilityValue;
- (void)setAccessibilityValue:(NSString *)value;
- (UIAccessibilityTraits)accessibilityTraits;
- (void)setAccessibilityTraits:(UIAccessibilityTraits)traits;
- (CGRect)accessibilityFrame;
- (void)setAccessibilityFrame:(CGRect)frame;
- (NSString *)accessibilityLanguage;
- (void)setAccessibilityLanguage:(NSString *)language;
- (BOOL)accessibilityElementsHidden;
- (void)setAccessibilityElementsHidden:(BOOL)hidden;
- (BOOL)accessibilityViewIsModal;
- (void)setAccessibilityViewIsModal:(BOOL)modal;
@end

@interface NSObject (UIAccessibilityContainer)
- (NSInteger)accessibilityElementCount;
- (id)accessibilityElementAtIndex:(NSInteger)index;
- (NSInteger)indexOfAccessibilityElement:(id)element;
@end

@interface NSObject (UIAccessibilityFocus)
- (void)accessibilityElementDidBecomeFocused;
- (void)accessibilityElementDidLoseFocus;
- (BOOL)accessibilityElementIsFocused;
@end

@interface NSObject (UIAccessibilityAction)
- (void)accessibilityIncrement;
- (void)accessibilityDecrement;
- (BOOL)accessibilityScroll:(UIAccessibilityScrollDirection)direction;
- (BOOL)accessibilityPerformEscape;
@end

#endif
