/* Guest SDK: complex numbers (C99). long double is double on this platform. */
#ifndef _VH_COMPLEX_H
#define _VH_COMPLEX_H
#include <sys/cdefs.h>
__BEGIN_DECLS
#define complex _Complex
#define _Complex_I (__extension__ 1.0iF)
#define I _Complex_I
#define __VH_CPLX(name) \
  double _Complex name(double _Complex); float _Complex name##f(float _Complex); \
  long double _Complex name##l(long double _Complex);
#define __VH_CPLX_REAL(name) \
  double name(double _Complex); float name##f(float _Complex); long double name##l(long double _Complex);
__VH_CPLX(cacos) __VH_CPLX(casin) __VH_CPLX(catan) __VH_CPLX(ccos) __VH_CPLX(csin) __VH_CPLX(ctan)
__VH_CPLX(cacosh) __VH_CPLX(casinh) __VH_CPLX(catanh) __VH_CPLX(ccosh) __VH_CPLX(csinh) __VH_CPLX(ctanh)
__VH_CPLX(cexp) __VH_CPLX(clog) __VH_CPLX(csqrt) __VH_CPLX(conj) __VH_CPLX(cproj)
__VH_CPLX_REAL(cabs) __VH_CPLX_REAL(carg) __VH_CPLX_REAL(creal) __VH_CPLX_REAL(cimag)
double _Complex cpow(double _Complex, double _Complex);
float _Complex cpowf(float _Complex, float _Complex);
long double _Complex cpowl(long double _Complex, long double _Complex);
#undef __VH_CPLX
#undef __VH_CPLX_REAL
__END_DECLS
#endif
