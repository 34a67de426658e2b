/* Guest SDK: message sending. Cast objc_msgSend to the method's own type before calling it. */
#ifndef _VH_OBJC_MESSAGE_H
#define _VH_OBJC_MESSAGE_H
#include <objc/objc.h>
__BEGIN_DECLS
struct objc_super { id receiver; Class super_class; };
id objc_msgSend(id, SEL, ...);
id objc_msgSendSuper(struct objc_super *, SEL, ...);
void objc_msgSend_stret(void *, id, SEL, ...);
void objc_msgSendSuper_stret(void *, struct objc_super *, SEL, ...);
__END_DECLS
#endif
