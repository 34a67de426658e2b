// The hexadecimal helpers of the CommonCrypto programs: one labelled line of bytes, and bytes
// from a hexadecimal text.
#pragma once
#include <stdio.h>

static void hex(const char *label, const void *p, size_t n) {
  const unsigned char *b = p;
  printf("%s ", label);
  for (size_t i = 0; i < n; i++) printf("%02x", b[i]);
  printf("\n");
}

static size_t unhex(const char *s, unsigned char *out) {
  size_t n = 0;
  for (; s[0] && s[1]; s += 2) {
    unsigned v;
    sscanf(s, "%2x", &v);
    out[n++] = (unsigned char)v;
  }
  return n;
}
