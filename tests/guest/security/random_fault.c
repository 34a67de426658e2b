// SecRandomCopyBytes over a range that runs off the end of guest memory: the bytes before the end
// are written, then the guest memory fault. The app prints how far the range reaches.
#include <Security/Security.h>
#include <stdint.h>
#include <stdio.h>

int main(void) {
  printf("before\n");
  fflush(stdout);
  uint8_t *end = (uint8_t *)0x40000000u;
  SecRandomCopyBytes(kSecRandomDefault, 10000, end - 5000);
  printf("after\n");
  return 0;
}
