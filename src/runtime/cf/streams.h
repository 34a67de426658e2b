// The CF stream functions on Foundation's streams (a CFReadStreamRef is an NSInputStream, a
// CFWriteStreamRef an NSOutputStream): what CFReadStream's functions do for every stream that is
// not an HTTP request's, and CFWriteStream's whole (streams.cpp).
#pragma once
#include <cstdint>

#include "cpu/guest_addr.h"

namespace vh {

struct Environment;

// CFStreamError by value: the domain (kCFStreamErrorDomainPOSIX 1, ...) and the code.
struct CfStreamError {
  int32_t domain = 0;
  int32_t error = 0;
  static constexpr bool guest_words = true;
};

bool cf_stream_open(Environment& env, GuestAddr stream);
void cf_stream_close(Environment& env, GuestAddr stream);
uint32_t cf_stream_status(Environment& env, GuestAddr stream);
CfStreamError cf_stream_error(Environment& env, GuestAddr stream);
GuestAddr cf_stream_copy_error(Environment& env, GuestAddr stream);
int32_t cf_stream_read(Environment& env, GuestAddr stream, GuestAddr buffer, int32_t length);
bool cf_stream_has_bytes(Environment& env, GuestAddr stream);
// The app's client: its callback is called with (stream, event, info) for the events of the
// mask as the run loop delivers them; a NULL callback removes the client. False for an object
// that is no stream.
bool cf_stream_set_client(Environment& env, GuestAddr stream, uint32_t events, GuestAddr callback, GuestAddr context);
void cf_stream_schedule(Environment& env, GuestAddr stream, GuestAddr run_loop, GuestAddr mode, bool add);
bool cf_stream_set_property(Environment& env, GuestAddr stream, GuestAddr key, GuestAddr value);
GuestAddr cf_stream_copy_property(Environment& env, GuestAddr stream, GuestAddr key);

}  // namespace vh
