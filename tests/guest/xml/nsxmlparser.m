/* NSXMLParser: every delegate message with its arguments and the parser's line:column at it,
   the error table, abort, re-parse, the parser released by its delegate, and URLs. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>

static const char *s(NSString *t) { return t ? [t UTF8String] : "nil"; }

/* The base delegate has no parser:foundCDATA:, so CDATA arrives as characters. */
@interface Logger : NSObject <NSXMLParserDelegate> {
 @public
  int abortAt;       /* abort in the n-th element start (0: never) */
  BOOL abortAtEnd;   /* abort in the end of the root element a */
  BOOL releaseAtEnd; /* release the parser in parserDidEndDocument: */
  BOOL releaseAtError;
  int starts;
}
@end

@implementation Logger
- (void)at:(NSXMLParser *)p {
  printf(" @%d:%d\n", (int)[p lineNumber], (int)[p columnNumber]);
}
- (void)parserDidStartDocument:(NSXMLParser *)p {
  printf("  start document");
  [self at:p];
}
- (void)parserDidEndDocument:(NSXMLParser *)p {
  printf("  end document");
  [self at:p];
  if (releaseAtEnd) [p release];
}
- (void)parser:(NSXMLParser *)p didStartElement:(NSString *)name namespaceURI:(NSString *)uri
    qualifiedName:(NSString *)qname attributes:(NSDictionary *)attrs {
  printf("  start %s uri %s%s%s qname %s {", s(name), uri ? "\"" : "", s(uri), uri ? "\"" : "", s(qname));
  NSArray *keys = [[attrs allKeys] sortedArrayUsingSelector:@selector(compare:)];
  for (NSString *k in keys) printf("%s=\"%s\";", s(k), s([attrs objectForKey:k]));
  printf("}");
  [self at:p];
  if (++starts == abortAt) [p abortParsing];
}
- (void)parser:(NSXMLParser *)p didEndElement:(NSString *)name namespaceURI:(NSString *)uri
    qualifiedName:(NSString *)qname {
  printf("  end %s uri %s%s%s qname %s", s(name), uri ? "\"" : "", s(uri), uri ? "\"" : "", s(qname));
  [self at:p];
  if (abortAtEnd && [name isEqualToString:@"a"]) [p abortParsing];
}
- (void)parser:(NSXMLParser *)p foundCharacters:(NSString *)text {
  printf("  characters \"%s\"", s([[text stringByReplacingOccurrencesOfString:@"\n" withString:@"\\n"]
                                          stringByReplacingOccurrencesOfString:@"\r" withString:@"\\r"]));
  [self at:p];
}
- (void)parser:(NSXMLParser *)p foundComment:(NSString *)text {
  printf("  comment \"%s\"", s(text));
  [self at:p];
}
- (void)parser:(NSXMLParser *)p foundProcessingInstructionWithTarget:(NSString *)target data:(NSString *)data {
  printf("  pi \"%s\" \"%s\"", s(target), s(data));
  [self at:p];
}
- (void)parser:(NSXMLParser *)p parseErrorOccurred:(NSError *)error {
  printf("  error %s %d \"%s\"", s([error domain]), (int)[error code], s([error localizedDescription]));
  [self at:p];
  if (releaseAtError) [p release];
}
@end

@interface CdataLogger : Logger
@end
@implementation CdataLogger
- (void)parser:(NSXMLParser *)p foundCDATA:(NSData *)data {
  printf("  cdata %s %d \"%.*s\"", [NSStringFromClass([data class]) UTF8String], (int)[data length],
         (int)[data length], (const char *)[data bytes]);
  [self at:p];
}
@end

static NSXMLParser *parser_for(const char *text) {
  return [[NSXMLParser alloc] initWithData:[NSData dataWithBytes:text length:strlen(text)]];
}

static BOOL run(const char *label, NSXMLParser *p, Logger *d) {
  printf("%s:\n", label);
  d->starts = 0;
  [p setDelegate:d];
  BOOL ok = [p parse];
  printf("  -> %s\n", ok ? "YES" : "NO");
  return ok;
}

static void one(const char *label, const char *text, Logger *d) {
  NSXMLParser *p = parser_for(text);
  run(label, p, d);
  [p release];
}

int main(void) {
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  Logger *log = [[Logger alloc] init];
  CdataLogger *clog = [[CdataLogger alloc] init];

  NSXMLParser *plain = [[NSXMLParser alloc] init];
  run("plain init", plain, log);
  [plain release];
  one("empty data", "", log);
  one("one element", "<a>x</a>", log);
  one("empty-element tag", "<a k='v' j=\"w\"/>", log);
  one("white space inside and outside", " \n<a>\n  <b/>\n</a>\n\f ", log);
  one("extra content", "<a/>x", log);
  one("text before root", "x<a/>", log);
  one("second root", "<a/><b/>", log);
  one("mismatched end", "<a><b></a>", log);
  one("end tag without open", "<a/></b>", log);
  one("never closed", "<a>\n <b>\n", log);
  one("duplicated attribute", "<a k='1' k='2'/>", log);
  one("entities", "<a>&amp;&lt;&#65;</a>", log);
  one("undeclared entity", "<a>&nbsp;</a>", log);
  one("undeclared entity in value", "<a k='&nbsp;' j='&#65;'/>", log);
  one("bad utf-8 in text", "<a>x\xc3</a>", log);
  one("cdata with foundCDATA", "<a><![CDATA[<x>]]><![CDATA[]]></a>", clog);
  one("cdata without foundCDATA", "<a><![CDATA[<x>]]><![CDATA[]]></a>", log);
  one("pi trimming", "<a><?word   two words  ?><?alone?></a>", log);
  one("comment before root", "<?xml version='1.0'?><!-- c --><!DOCTYPE a [<!ENTITY e 'x'>]><a/>", log);
  one("unclosed comment", "<a><!-- x", log);
  one("crlf lines and two-byte columns", "<a>\r\n<b/>\r\n\xc3\xa9<c/></a>", log);
  one("bom", "\xef\xbb\xbf<a>\n<b/></a>", log);

  NSXMLParser *p = parser_for("<p:a xmlns:p='urn:p' p:k='v'><b/><c:/></p:a>");
  [p setShouldProcessNamespaces:YES];
  [p setShouldReportNamespacePrefixes:YES];
  [p setShouldResolveExternalEntities:YES];
  printf("shouldProcessNamespaces: %d\n", [p shouldProcessNamespaces]);
  run("namespaces", p, log);
  [p release];

  log->abortAt = 1;
  one("abort in first event", "<a><b/></a>", log);
  log->abortAt = 0;
  log->abortAtEnd = YES;
  one("abort in last event", "<a><b/></a>", log);
  log->abortAtEnd = NO;

  /* parserError: a new failure releases the old one; success keeps it. */
  p = parser_for("<a>");
  run("first failure", p, log);
  NSError *first = [[p parserError] retain];
  unsigned before = (unsigned)[first retainCount];
  [p parse];
  NSError *second = [p parserError];
  printf("second failure: new error %d first retainCount %u -> %u\n", second != first, before,
         (unsigned)[first retainCount]);
  [first release];
  [p release];
  p = parser_for("<a/>");
  [p parse];
  printf("success only: parserError %s\n", [p parserError] ? "set" : "nil");
  [p initWithData:[NSData dataWithBytes:"<a>" length:3]];
  [p parse];
  NSError *kept = [p parserError];
  [p initWithData:[NSData dataWithBytes:"<b/>" length:4]];
  printf("later success: %d keeps the error %d\n", [p parse], [p parserError] == kept);
  [p release];

  /* Re-parsing reads the document again; a success leaves the last error in place. */
  p = parser_for("<a/>");
  [p setDelegate:log];
  printf("reparse: %d %d delegate kept %d\n", [p parse], [p parse], [p delegate] == log);
  [p release];

  /* The delegate releases the parser from inside parse. */
  log->releaseAtEnd = YES;
  run("released in parserDidEndDocument:", parser_for("<a/>"), log);
  log->releaseAtEnd = NO;
  log->releaseAtError = YES;
  run("released in parser:parseErrorOccurred:", parser_for("<a>"), log);
  log->releaseAtError = NO;

  /* A nil delegate gets nothing, the outcome still shows. */
  p = parser_for("<a>");
  printf("nil delegate: %d code %d\n", [p parse], (int)[[p parserError] code]);
  [p release];

  NSURL *url = [[NSBundle mainBundle] URLForResource:@"feed" withExtension:@"xml"];
  p = [[NSXMLParser alloc] initWithContentsOfURL:url];
  run("bundle file", p, log);
  [p release];
  NSURL *missing = [NSURL fileURLWithPath:[[[NSBundle mainBundle] bundlePath] stringByAppendingPathComponent:@"none.xml"]];
  printf("missing file: %s\n", [[NSXMLParser alloc] initWithContentsOfURL:missing] ? "parser" : "nil");
  printf("non-file URL: %s\n",
         [[NSXMLParser alloc] initWithContentsOfURL:[NSURL URLWithString:@"http://example.com/feed.xml"]] ? "parser" : "nil");

  [log release];
  [clog release];
  [pool drain];
  return 0;
}
