# Turns a file into a C++ source defining vh::launcher_logo_png().
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "#include <cstdint>\n#include <span>\nnamespace vh {\nnamespace { const uint8_t kLogo[] = {${bytes}}; }\n"
  "std::span<const uint8_t> launcher_logo_png() { return kLogo; }\n}\n")
