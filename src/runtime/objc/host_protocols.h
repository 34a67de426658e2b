// The protocols the host classes adopt (NSCopying, NSCoding, NSFastEnumeration, the UIKit ones),
// made as protocol records and entered in the class records, so conformsToProtocol: and the
// runtime's protocol queries answer for host classes as for the app's own.
#pragma once

namespace vh {

struct Environment;

// Makes the host protocols and gives the registered host classes their adopted protocols.
// Called once, after the host classes are registered and before the app's metadata is read.
void objc_register_host_protocols(Environment& env);

}  // namespace vh
