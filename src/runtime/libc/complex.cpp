#include "runtime/libc/complex.h"

#include <complex>
#include <cstring>

#include "runtime/abi/adapter.h"

namespace vh {

namespace {

// The guest passes a complex value as its real and imaginary parts, word by word (a double
// _Complex in four words, a float _Complex in two), and returns it in r0-r3 or r0-r1.
template <class T>
struct GuestComplex {
  static constexpr bool guest_words = true;
  static constexpr bool guest_register_result = true;
  uint32_t words[2 * sizeof(T) / 4];

  GuestComplex() = default;
  explicit GuestComplex(std::complex<T> z) {
    T parts[2] = {z.real(), z.imag()};
    std::memcpy(words, parts, sizeof words);
  }
  std::complex<T> value() const {
    T parts[2];
    std::memcpy(parts, words, sizeof words);
    return {parts[0], parts[1]};
  }
};

// The host's C99 complex functions (with their special cases for infinities, NaNs and signed
// zeros) through the standard library's complex type.
template <class T, std::complex<T> (*F)(const std::complex<T>&)>
GuestComplex<T> unary(Environment&, GuestComplex<T> z) { return GuestComplex<T>(F(z.value())); }
template <class T, T (*F)(const std::complex<T>&)>
T to_real(Environment&, GuestComplex<T> z) { return F(z.value()); }

template <class T>
std::complex<T> c_conj(const std::complex<T>& z) { return std::conj(z); }
template <class T>
std::complex<T> c_proj(const std::complex<T>& z) { return std::proj(z); }
template <class T>
std::complex<T> c_sqrt(const std::complex<T>& z) { return std::sqrt(z); }
template <class T>
std::complex<T> c_exp(const std::complex<T>& z) { return std::exp(z); }
template <class T>
std::complex<T> c_log(const std::complex<T>& z) { return std::log(z); }
template <class T>
std::complex<T> c_sin(const std::complex<T>& z) { return std::sin(z); }
template <class T>
std::complex<T> c_cos(const std::complex<T>& z) { return std::cos(z); }
template <class T>
std::complex<T> c_tan(const std::complex<T>& z) { return std::tan(z); }
template <class T>
std::complex<T> c_asin(const std::complex<T>& z) { return std::asin(z); }
template <class T>
std::complex<T> c_acos(const std::complex<T>& z) { return std::acos(z); }
template <class T>
std::complex<T> c_atan(const std::complex<T>& z) { return std::atan(z); }
template <class T>
std::complex<T> c_sinh(const std::complex<T>& z) { return std::sinh(z); }
template <class T>
std::complex<T> c_cosh(const std::complex<T>& z) { return std::cosh(z); }
template <class T>
std::complex<T> c_tanh(const std::complex<T>& z) { return std::tanh(z); }
template <class T>
std::complex<T> c_asinh(const std::complex<T>& z) { return std::asinh(z); }
template <class T>
std::complex<T> c_acosh(const std::complex<T>& z) { return std::acosh(z); }
template <class T>
std::complex<T> c_atanh(const std::complex<T>& z) { return std::atanh(z); }
template <class T>
T c_abs(const std::complex<T>& z) { return std::abs(z); }
template <class T>
T c_arg(const std::complex<T>& z) { return std::arg(z); }
template <class T>
T c_real(const std::complex<T>& z) { return z.real(); }
template <class T>
T c_imag(const std::complex<T>& z) { return z.imag(); }

template <class T>
GuestComplex<T> libc_cpow(Environment&, GuestComplex<T> x, GuestComplex<T> y) {
  return GuestComplex<T>(std::pow(x.value(), y.value()));
}

// The compiler's routines for complex products and quotients, with C99's rules for infinite and
// NaN parts (the host's complex arithmetic, which follows them).
template <class T>
GuestComplex<T> libc_mulc3(Environment&, T a, T b, T c, T d) {
  return GuestComplex<T>(std::complex<T>(a, b) * std::complex<T>(c, d));
}
template <class T>
GuestComplex<T> libc_divc3(Environment&, T a, T b, T c, T d) {
  return GuestComplex<T>(std::complex<T>(a, b) / std::complex<T>(c, d));
}

// Every entry is a leaf: none calls guest code or waits. Each name comes in its double, float
// and long double (the double one) forms.
#define VH_CPLX(name)                                                                   \
  {"_c" #name, host_fn<&unary<double, &c_##name<double>>>, HostCallKind::leaf},         \
      {"_c" #name "f", host_fn<&unary<float, &c_##name<float>>>, HostCallKind::leaf},   \
      {"_c" #name "l", host_fn<&unary<double, &c_##name<double>>>, HostCallKind::leaf}
#define VH_CPLX_REAL(guest, name)                                                       \
  {"_" guest, host_fn<&to_real<double, &c_##name<double>>>, HostCallKind::leaf},        \
      {"_" guest "f", host_fn<&to_real<float, &c_##name<float>>>, HostCallKind::leaf},  \
      {"_" guest "l", host_fn<&to_real<double, &c_##name<double>>>, HostCallKind::leaf}

constexpr HostFunctionEntry kComplex[] = {
    VH_CPLX(sqrt), VH_CPLX(exp), VH_CPLX(log), VH_CPLX(sin), VH_CPLX(cos), VH_CPLX(tan),
    VH_CPLX(asin), VH_CPLX(acos), VH_CPLX(atan), VH_CPLX(sinh), VH_CPLX(cosh), VH_CPLX(tanh),
    VH_CPLX(asinh), VH_CPLX(acosh), VH_CPLX(atanh), VH_CPLX(proj),
    {"_conj", host_fn<&unary<double, &c_conj<double>>>, HostCallKind::leaf},
    {"_conjf", host_fn<&unary<float, &c_conj<float>>>, HostCallKind::leaf},
    {"_conjl", host_fn<&unary<double, &c_conj<double>>>, HostCallKind::leaf},
    VH_CPLX_REAL("cabs", abs), VH_CPLX_REAL("carg", arg), VH_CPLX_REAL("creal", real), VH_CPLX_REAL("cimag", imag),
    {"_cpow", host_fn<&libc_cpow<double>>, HostCallKind::leaf},
    {"_cpowf", host_fn<&libc_cpow<float>>, HostCallKind::leaf},
    {"_cpowl", host_fn<&libc_cpow<double>>, HostCallKind::leaf},
    {"___muldc3", host_fn<&libc_mulc3<double>>, HostCallKind::leaf},
    {"___mulsc3", host_fn<&libc_mulc3<float>>, HostCallKind::leaf},
    {"___divdc3", host_fn<&libc_divc3<double>>, HostCallKind::leaf},
    {"___divsc3", host_fn<&libc_divc3<float>>, HostCallKind::leaf},
};

#undef VH_CPLX
#undef VH_CPLX_REAL

}  // namespace

std::span<const HostFunctionEntry> libc_complex_functions() { return kComplex; }

}  // namespace vh
