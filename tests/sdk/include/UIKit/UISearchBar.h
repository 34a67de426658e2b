// The search bar and its delegate.
#pragma once

// Declares a search bar with an editable text, optional cancel and bookmark buttons and a row of
// scope buttons, plus the delegate that follows the editing. There are no includes here, so UIView
// and the keyboard and spell-checking types, which UITextField.h defines, must already be
// declared. Editing runs from a should-begin question through text changes to a should-end
// question, with the search button reported separately.
@class UISearchBar;
// The methods returning BOOL are questions asked before something happens, and NO refuses it; the
// void ones report what has already happened. All are optional, so each needs a
// respondsToSelector: test.
@protocol UISearchBarDelegate <NSObject>
@optional
- (BOOL)searchBarShouldBeginEditing:(UISearchBar *)searchBar;
- (void)searchBarTextDidBeginEditing:(UISearchBar *)searchBar;
- (BOOL)searchBarShouldEndEditing:(UISearchBar *)searchBar;
- (void)searchBarTextDidEndEditing:(UISearchBar *)searchBar;
- (void)searchBar:(UISearchBar *)searchBar textDidChange:(NSString *)searchText;
- (BOOL)searchBar:(UISearchBar *)searchBar shouldChangeTextInRange:(NSRange)range replacementText:(NSString *)text;
- (void)searchBarSearchButtonClicked:(UISearchBar *)searchBar;
@end

@interface UISearchBar : UIView
@property(nonatomic, assign) id<UISearchBarDelegate> delegate;
// Copy semantics keep a snapshot, so later edits to an NSMutableString passed in do not reach the
// bar.
@property(nonatomic, copy) NSString *text;
@property(nonatomic, copy) NSString *placeholder;
@property(nonatomic, copy) NSString *prompt;
@property(nonatomic, retain) UIColor *tintColor;
// Declared as a bare NSInteger because this header defines no enum for bar styles.
@property(nonatomic) NSInteger barStyle;
// The property already implies setShowsCancelButton:; the animated: method below is a separate
// selector, and overriding one does not cover the other.
@property(nonatomic) BOOL showsCancelButton;
@property(nonatomic) UIKeyboardType keyboardType;
@property(nonatomic) UITextAutocorrectionType autocorrectionType;
@property(nonatomic) UITextAutocapitalizationType autocapitalizationType;
- (void)setShowsCancelButton:(BOOL)shows animated:(BOOL)animated;
- (BOOL)isFirstResponder;
- (UIImage *)backgroundImage;
- (void)setBackgroundImage:(UIImage *)image;
- (UIImage *)imageForSearchBarIcon:(NSInteger)icon state:(UIControlState)state;
- (void)setImage:(UIImage *)image forSearchBarIcon:(NSInteger)icon state:(UIControlState)state;
- (UIOffset)positionAdjustmentForSearchBarIcon:(NSInteger)icon;
- (void)setPositionAdjustment:(UIOffset)adjustment forSearchBarIcon:(NSInteger)icon;
- (NSDictionary *)scopeBarButtonTitleTextAttributesForState:(UIControlState)state;
- (void)setScopeBarButtonTitleTextAttributes:(NSDictionary *)attributes forState:(UIControlState)state;
- (UIOffset)searchTextPositionAdjustment;
- (void)setSearchTextPositionAdjustment:(UIOffset)adjustment;
- (NSArray *)scopeButtonTitles;
- (void)setScopeButtonTitles:(NSArray *)titles;
- (NSInteger)selectedScopeButtonIndex;
- (void)setSelectedScopeButtonIndex:(NSInteger)index;
- (BOOL)showsScopeBar;
- (void)setShowsScopeBar:(BOOL)shows;
- (BOOL)showsBookmarkButton;
- (void)setShowsBookmarkButton:(BOOL)shows;
- (BOOL)isTranslucent;
- (void)setTranslucent:(BOOL)translucent;
- (UIView *)inputAccessoryView;
- (void)setInputAccessoryView:(UIView *)view;
- (UITextSpellCheckingType)spellCheckingType;
- (void)setSpellCheckingType:(UITextSpellCheckingType)type;
@end
