/* Floating-point kernel, compiled for the guest and for the host: a damped dot-product chain. */
typedef unsigned int u32;

double kernel_fp(const double* data, u32 n, u32 rounds) {
  double s = 0.0, t = 1.0;
  for (u32 r = 0; r < rounds; r++)
    for (u32 i = 0; i < n; i++) {
      s = s * 0.999 + data[i] * t;
      t = t * 1.0000001 + 0.5 / (1.0 + s * s);
    }
  return s + t;
}
