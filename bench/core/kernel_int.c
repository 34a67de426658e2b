/* Integer kernel, compiled for the guest and for the host: a multiply-rotate hash over a buffer. */
typedef unsigned int u32;

u32 kernel_int(const u32* data, u32 n, u32 rounds) {
  u32 h = 2166136261u;
  for (u32 r = 0; r < rounds; r++)
    for (u32 i = 0; i < n; i++) {
      h ^= data[i] + r;
      h *= 16777619u;
      h = (h << 5) | (h >> 27);
    }
  return h;
}
