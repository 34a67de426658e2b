/* Guest SDK: table views, their cells, and NSIndexPath's table-view rows. */
#ifndef _VH_UITABLEVIEW_H
#define _VH_UITABLEVIEW_H

@class UIImage, UIImageView, UILabel, UIColor, UIFont, UITableView;

@interface NSIndexPath (UITableView)
+ (NSIndexPath *)indexPathForRow:(NSUInteger)row inSection:(NSUInteger)section;
@property(nonatomic, readonly) NSUInteger section;
@property(nonatomic, readonly) NSUInteger row;
@end

typedef NSInteger UITableViewCellStyle;
enum { UITableViewCellStyleDefault, UITableViewCellStyleValue1, UITableViewCellStyleValue2,
       UITableViewCellStyleSubtitle };
typedef NSInteger UITableViewCellAccessoryType;
enum { UITableViewCellAccessoryNone, UITableViewCellAccessoryDisclosureIndicator,
       UITableViewCellAccessoryDetailDisclosureButton, UITableViewCellAccessoryCheckmark };
typedef NSInteger UITableViewCellSelectionStyle;
enum { UITableViewCellSelectionStyleNone, UITableViewCellSelectionStyleBlue, UITableViewCellSelectionStyleGray };

@interface UITableViewCell : UIView
- (id)initWithStyle:(UITableViewCellStyle)style reuseIdentifier:(NSString *)reuseIdentifier;
- (id)initWithFrame:(CGRect)frame reuseIdentifier:(NSString *)reuseIdentifier;
@property(nonatomic, readonly) UILabel *textLabel;
@property(nonatomic, readonly) UILabel *detailTextLabel;
@property(nonatomic, readonly) UIImageView *imageView;
@property(nonatomic, readonly) UIView *contentView;
@property(nonatomic, readonly) NSString *reuseIdentifier;
@property(nonatomic) UITableViewCellAccessoryType accessoryType;
@property(nonatomic, retain) UIView *accessoryView;
@property(nonatomic) UITableViewCellSelectionStyle selectionStyle;
@property(nonatomic, retain) UIView *backgroundView;
@property(nonatomic, retain) UIView *selectedBackgroundView;
@property(nonatomic, getter=isSelected) BOOL selected;
@property(nonatomic, getter=isHighlighted) BOOL highlighted;
- (void)setSelected:(BOOL)selected animated:(BOOL)animated;
- (void)setHighlighted:(BOOL)highlighted animated:(BOOL)animated;
- (void)prepareForReuse;
@property(nonatomic, copy) NSString *text;
@property(nonatomic, retain) UIFont *font;
@property(nonatomic, retain) UIColor *textColor;
@property(nonatomic, retain) UIColor *selectedTextColor;
@property(nonatomic, retain) UIImage *image;
@property(nonatomic, retain) UIImage *selectedImage;
@end

#endif
