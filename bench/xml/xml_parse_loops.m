/* The parsers' timed loops, run as guest code over a document the driver placed in guest
 * memory: xmlReadMemory building the whole guest tree, and NSXMLParser with a delegate that
 * implements the element and character methods. */
#import <Foundation/Foundation.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

@interface BenchCounter : NSObject <NSXMLParserDelegate> {
 @public
  unsigned elements, characters;
}
@end

@implementation BenchCounter
- (void)parser:(NSXMLParser *)p didStartElement:(NSString *)name namespaceURI:(NSString *)uri
    qualifiedName:(NSString *)qname attributes:(NSDictionary *)attrs {
  elements++;
}
- (void)parser:(NSXMLParser *)p didEndElement:(NSString *)name namespaceURI:(NSString *)uri
    qualifiedName:(NSString *)qname {
}
- (void)parser:(NSXMLParser *)p foundCharacters:(NSString *)text {
  characters += (unsigned)[text length];
}
@end

xmlDocPtr bench_read_memory(const char *buffer, int size) { return xmlReadMemory(buffer, size, NULL, NULL, 0); }

void bench_free_doc(xmlDocPtr doc) { xmlFreeDoc(doc); }

unsigned bench_nsxmlparser(const char *buffer, int size) {
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  NSData *data = [NSData dataWithBytesNoCopy:(void *)buffer length:(NSUInteger)size freeWhenDone:NO];
  NSXMLParser *parser = [[NSXMLParser alloc] initWithData:data];
  BenchCounter *counter = [[BenchCounter alloc] init];
  [parser setDelegate:counter];
  BOOL ok = [parser parse];
  unsigned seen = ok ? counter->elements : 0;
  [parser release];
  [counter release];
  [pool drain];
  return seen;
}
int main(void) { return 0; }
