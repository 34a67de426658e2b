/* Guest SDK: table views, their cells, and NSIndexPath's table-view rows. */
#ifndef _VH_UITABLEVIEW_H
#define _VH_UITABLEVIEW_H

/* Declares a table that asks its data source for counts and cells and its delegate for heights,
   header views and selection decisions. Positions travel as NSIndexPath objects carrying a section
   and a row. Cells are recycled: the data source asks the table for a spare one by identifier,
   creates one if it gets nil, fills it and returns it. No header is included, so UIView,
   UIScrollView and UIScrollViewDelegate must be declared beforehand. */
@class UIImage, UIImageView, UILabel, UIColor, UIFont, UITableView, NSIndexSet;

/* Table positions are ordinary two-element index paths with the section first, the reverse of the
   argument order: indexPathForRow:3 inSection:1 holds the indexes 1, 3. Sorting with compare:
   therefore orders by section, then by row. */
@interface NSIndexPath (UITableView)
+ (NSIndexPath *)indexPathForRow:(NSUInteger)row inSection:(NSUInteger)section;
@property(nonatomic, readonly) NSUInteger section;
/* Section and row are unsigned here, while the table's own methods take NSInteger. Subtracting 1
   from row 0 wraps to a huge number instead of giving -1, so cast or test before subtracting. */
@property(nonatomic, readonly) NSUInteger row;
@end

typedef NSInteger UITableViewCellStyle;
/* Numbered from 0 in order, so Default is 0 and Subtitle is 3. The style is passed to the
   initialiser and has no property, so it cannot be switched on an existing cell. */
enum { UITableViewCellStyleDefault, UITableViewCellStyleValue1, UITableViewCellStyleValue2,
       UITableViewCellStyleSubtitle };
typedef NSInteger UITableViewCellAccessoryType;
/* None is 0 and Checkmark is 3; both accessoryType and editingAccessoryType take these values. */
enum { UITableViewCellAccessoryNone, UITableViewCellAccessoryDisclosureIndicator,
       UITableViewCellAccessoryDetailDisclosureButton, UITableViewCellAccessoryCheckmark };
typedef NSInteger UITableViewCellSelectionStyle;
/* None is 0, so a zeroed value means no highlight at all, not the blue one. */
enum { UITableViewCellSelectionStyleNone, UITableViewCellSelectionStyleBlue, UITableViewCellSelectionStyleGray };

/* A cell is created once with a style and a reuse identifier and then shown for many rows in turn.
   UIKit sends prepareForReuse before handing a dequeued cell back, and what the data source does
   not set again stays from the previous row. */
@interface UITableViewCell : UIView
- (id)initWithStyle:(UITableViewCellStyle)style reuseIdentifier:(NSString *)reuseIdentifier;
- (id)initWithFrame:(CGRect)frame reuseIdentifier:(NSString *)reuseIdentifier;
/* The labels and the image view are readonly because the cell owns them: change the text or image
   on the returned object rather than replacing it. */
@property(nonatomic, readonly) UILabel *textLabel;
@property(nonatomic, readonly) UILabel *detailTextLabel;
@property(nonatomic, readonly) UIImageView *imageView;
/* Subviews added by callers belong in this view, not in the cell itself, so that they move along
   when the cell makes room for accessories or editing controls. */
@property(nonatomic, readonly) UIView *contentView;
/* There is no setter: the identifier is fixed at creation, and it must match the string given to
   dequeueReusableCellWithIdentifier: for the cell to be found again. */
@property(nonatomic, readonly) NSString *reuseIdentifier;
@property(nonatomic) UITableViewCellAccessoryType accessoryType;
/* In UIKit a non-nil view here takes precedence over accessoryType; set it back to nil on reuse,
   or the custom view reappears on another row. */
@property(nonatomic, retain) UIView *accessoryView;
@property(nonatomic) UITableViewCellSelectionStyle selectionStyle;
@property(nonatomic, retain) UIView *backgroundView;
@property(nonatomic, retain) UIView *selectedBackgroundView;
/* The getter is isSelected but the setter remains setSelected:. The animated: methods below are
   separate selectors for the same state. */
@property(nonatomic, getter=isSelected) BOOL selected;
@property(nonatomic, getter=isHighlighted) BOOL highlighted;
- (void)setSelected:(BOOL)selected animated:(BOOL)animated;
- (void)setHighlighted:(BOOL)highlighted animated:(BOOL)animated;
- (void)prepareForReuse;
/* From here to selectedImage the content is set on the cell itself, the older style that stands
   beside textLabel and imageView. */
@property(nonatomic, copy) NSString *text;
@property(nonatomic, retain) UIFont *font;
@property(nonatomic, retain) UIColor *textColor;
@property(nonatomic, retain) UIColor *selectedTextColor;
@property(nonatomic, retain) UIImage *image;
@property(nonatomic, retain) UIImage *selectedImage;
@property(nonatomic, retain) UIView *multipleSelectionBackgroundView;
/* The editing accessories stand in for accessoryType and accessoryView while the cell is in
   editing mode. */
@property(nonatomic) UITableViewCellAccessoryType editingAccessoryType;
@property(nonatomic, retain) UIView *editingAccessoryView;
/* UIKit indents the content by level times width: level 2 with a width of 10 shifts it by 20
   points. */
@property(nonatomic) NSInteger indentationLevel;
@property(nonatomic) CGFloat indentationWidth;
@property(nonatomic) BOOL showsReorderControl;
@property(nonatomic) BOOL shouldIndentWhileEditing;
@property(nonatomic, getter=isEditing) BOOL editing;
- (void)setEditing:(BOOL)editing animated:(BOOL)animated;
/* Readonly and typed as a bare NSInteger, since no enum of editing styles is declared here. */
@property(nonatomic, readonly) NSInteger editingStyle;
@property(nonatomic, readonly) BOOL showingDeleteConfirmation;
- (void)willTransitionToState:(NSUInteger)state;
- (void)didTransitionToState:(NSUInteger)state;
@end

typedef NSInteger UITableViewStyle;
/* Plain is 0 and Grouped is 1. The choice is made in initWithFrame:style:, as the table's style
   property is readonly. */
enum { UITableViewStylePlain, UITableViewStyleGrouped };
typedef NSInteger UITableViewScrollPosition;
/* None is 0, then Top 1, Middle 2 and Bottom 3. */
enum { UITableViewScrollPositionNone, UITableViewScrollPositionTop, UITableViewScrollPositionMiddle,
       UITableViewScrollPositionBottom };
typedef NSInteger UITableViewRowAnimation;
/* Fade is 0 and None is 5, so passing 0 or NO as the animation fades the rows instead of changing
   them at once. */
enum { UITableViewRowAnimationFade, UITableViewRowAnimationRight, UITableViewRowAnimationLeft,
       UITableViewRowAnimationTop, UITableViewRowAnimationBottom, UITableViewRowAnimationNone };
typedef NSInteger UITableViewCellSeparatorStyle;
enum { UITableViewCellSeparatorStyleNone, UITableViewCellSeparatorStyleSingleLine };

/* The row count and the cell are required. The counts must agree with the data at the moment a
   cell is requested, since the index path is then used to look into that data. */
@protocol UITableViewDataSource <NSObject>
- (NSInteger)tableView:(UITableView *)tableView numberOfRowsInSection:(NSInteger)section;
- (UITableViewCell *)tableView:(UITableView *)tableView cellForRowAtIndexPath:(NSIndexPath *)indexPath;
/* Without numberOfSectionsInTableView: UIKit assumes a single section. */
@optional
- (NSInteger)numberOfSectionsInTableView:(UITableView *)tableView;
- (NSString *)tableView:(UITableView *)tableView titleForHeaderInSection:(NSInteger)section;
@end

@protocol UITableViewDelegate <UIScrollViewDelegate>
@optional
- (CGFloat)tableView:(UITableView *)tableView heightForRowAtIndexPath:(NSIndexPath *)indexPath;
- (CGFloat)tableView:(UITableView *)tableView heightForHeaderInSection:(NSInteger)section;
- (CGFloat)tableView:(UITableView *)tableView heightForFooterInSection:(NSInteger)section;
- (UIView *)tableView:(UITableView *)tableView viewForHeaderInSection:(NSInteger)section;
- (void)tableView:(UITableView *)tableView willDisplayCell:(UITableViewCell *)cell forRowAtIndexPath:(NSIndexPath *)indexPath;
- (NSIndexPath *)tableView:(UITableView *)tableView willSelectRowAtIndexPath:(NSIndexPath *)indexPath;
- (NSIndexPath *)tableView:(UITableView *)tableView willDeselectRowAtIndexPath:(NSIndexPath *)indexPath;
- (void)tableView:(UITableView *)tableView didSelectRowAtIndexPath:(NSIndexPath *)indexPath;
- (void)tableView:(UITableView *)tableView didDeselectRowAtIndexPath:(NSIndexPath *)indexPath;
@end

@class UINib;
/* Inherits scrolling from UIScrollView, and its delegate protocol extends the scrolling one, so
   one object serves both. Inserts and deletes between beginUpdates and endUpdates form one batch,
   and UIKit expects the data source to report the new counts by the end: a section of 5 rows with
   2 inserted and 1 deleted must then report 6. */
@interface UITableView : UIScrollView
- (id)initWithFrame:(CGRect)frame style:(UITableViewStyle)style;
@property(nonatomic, readonly) UITableViewStyle style;
/* Neither this nor the delegate is retained. An owner that goes away before the table has to set
   both to nil, or the table will message a freed object. */
@property(nonatomic, assign) id dataSource;
@property(nonatomic, assign) id delegate;
/* One height for all rows, which UIKit uses when the delegate does not implement
   tableView:heightForRowAtIndexPath:. */
@property(nonatomic) CGFloat rowHeight;
@property(nonatomic) CGFloat sectionHeaderHeight;
@property(nonatomic) CGFloat sectionFooterHeight;
@property(nonatomic) UITableViewCellSeparatorStyle separatorStyle;
@property(nonatomic, retain) UIColor *separatorColor;
/* This view heads the whole table and scrolls with it; the headers of single sections come from
   the delegate or from the data source's titles. */
@property(nonatomic, retain) UIView *tableHeaderView;
@property(nonatomic, retain) UIView *tableFooterView;
@property(nonatomic, getter=isEditing) BOOL editing;
- (void)setEditing:(BOOL)editing animated:(BOOL)animated;
@property(nonatomic) BOOL allowsSelection;
- (NSInteger)numberOfSections;
- (NSInteger)numberOfRowsInSection:(NSInteger)section;
- (void)reloadData;
- (void)beginUpdates;
- (void)endUpdates;
- (void)reloadSections:(NSIndexSet *)sections withRowAnimation:(UITableViewRowAnimation)animation;
- (void)reloadRowsAtIndexPaths:(NSArray *)paths withRowAnimation:(UITableViewRowAnimation)animation;
- (void)insertRowsAtIndexPaths:(NSArray *)paths withRowAnimation:(UITableViewRowAnimation)animation;
- (void)deleteRowsAtIndexPaths:(NSArray *)paths withRowAnimation:(UITableViewRowAnimation)animation;
- (void)insertSections:(NSIndexSet *)sections withRowAnimation:(UITableViewRowAnimation)animation;
- (void)deleteSections:(NSIndexSet *)sections withRowAnimation:(UITableViewRowAnimation)animation;
- (UITableViewCell *)dequeueReusableCellWithIdentifier:(NSString *)identifier;
- (UITableViewCell *)cellForRowAtIndexPath:(NSIndexPath *)indexPath;
- (NSIndexPath *)indexPathForCell:(UITableViewCell *)cell;
- (NSIndexPath *)indexPathForRowAtPoint:(CGPoint)point;
- (NSArray *)visibleCells;
- (NSArray *)indexPathsForVisibleRows;
- (CGRect)rectForRowAtIndexPath:(NSIndexPath *)indexPath;
- (void)scrollToRowAtIndexPath:(NSIndexPath *)indexPath atScrollPosition:(UITableViewScrollPosition)position
                      animated:(BOOL)animated;
- (NSIndexPath *)indexPathForSelectedRow;
- (void)selectRowAtIndexPath:(NSIndexPath *)indexPath animated:(BOOL)animated
              scrollPosition:(UITableViewScrollPosition)position;
- (void)deselectRowAtIndexPath:(NSIndexPath *)indexPath animated:(BOOL)animated;
- (CGRect)rectForSection:(NSInteger)section;
- (CGRect)rectForHeaderInSection:(NSInteger)section;
- (CGRect)rectForFooterInSection:(NSInteger)section;
- (NSArray *)indexPathsForRowsInRect:(CGRect)rect;
- (NSArray *)indexPathsForSelectedRows;
- (void)scrollToNearestSelectedRowAtScrollPosition:(UITableViewScrollPosition)position animated:(BOOL)animated;
- (void)moveSection:(NSInteger)section toSection:(NSInteger)newSection;
- (void)moveRowAtIndexPath:(NSIndexPath *)indexPath toIndexPath:(NSIndexPath *)newIndexPath;
- (void)reloadSectionIndexTitles;
@property(nonatomic, retain) UIView *backgroundView;
/* Selection is governed separately in and out of editing mode, so allowsSelection alone does not
   enable it during editing. */
@property(nonatomic) BOOL allowsSelectionDuringEditing;
/* With several rows selected, read indexPathsForSelectedRows, as indexPathForSelectedRow can
   return only one path. */
@property(nonatomic) BOOL allowsMultipleSelection;
@property(nonatomic) BOOL allowsMultipleSelectionDuringEditing;
@property(nonatomic) NSInteger sectionIndexMinimumDisplayRowCount;
- (void)registerNib:(UINib *)nib forCellReuseIdentifier:(NSString *)identifier;
@end

#endif
