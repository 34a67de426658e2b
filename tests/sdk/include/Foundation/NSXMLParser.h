/* Our own guest header: event-driven XML parsing with a delegate. */
#pragma once
#include <Foundation/Foundation.h>

/* Declares a parser that walks an XML document once and reports what it meets to a delegate,
   building no tree. Set the delegate and the options first, then call parse, which makes the
   delegate calls before it returns. */
@class NSData, NSDictionary, NSError, NSString, NSURL, NSXMLParser;

@protocol NSXMLParserDelegate <NSObject>
@optional
- (void)parserDidStartDocument:(NSXMLParser *)parser;
- (void)parserDidEndDocument:(NSXMLParser *)parser;
- (void)parser:(NSXMLParser *)parser didStartElement:(NSString *)elementName namespaceURI:(NSString *)namespaceURI
    qualifiedName:(NSString *)qName attributes:(NSDictionary *)attributeDict;
- (void)parser:(NSXMLParser *)parser didEndElement:(NSString *)elementName namespaceURI:(NSString *)namespaceURI
    qualifiedName:(NSString *)qName;
- (void)parser:(NSXMLParser *)parser foundCharacters:(NSString *)string;
- (void)parser:(NSXMLParser *)parser foundCDATA:(NSData *)CDATABlock;
- (void)parser:(NSXMLParser *)parser foundComment:(NSString *)comment;
- (void)parser:(NSXMLParser *)parser foundProcessingInstructionWithTarget:(NSString *)target data:(NSString *)data;
- (void)parser:(NSXMLParser *)parser parseErrorOccurred:(NSError *)parseError;
/* The text of one element may arrive in several foundCharacters calls, so append the pieces and
   use them at didEndElement. CDATA comes as raw bytes, not as a string. */
@end

@interface NSXMLParser : NSObject
- (id)initWithContentsOfURL:(NSURL *)url;
- (id)initWithData:(NSData *)data;
- (id<NSXMLParserDelegate>)delegate;
- (void)setDelegate:(id<NSXMLParserDelegate>)delegate;
- (BOOL)shouldProcessNamespaces;
- (void)setShouldProcessNamespaces:(BOOL)flag;
- (void)setShouldReportNamespacePrefixes:(BOOL)flag;
- (void)setShouldResolveExternalEntities:(BOOL)flag;
- (BOOL)parse;
- (void)abortParsing;
- (NSError *)parserError;
- (NSInteger)lineNumber;
- (NSInteger)columnNumber;
/* parse returns NO after an error or abortParsing, and parserError then holds the reason. The
   namespace arguments of the element calls are filled in when shouldProcessNamespaces is on. */
@end
