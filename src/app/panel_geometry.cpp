#include "app/panel_geometry.h"

namespace fw {

namespace {
// round(n / 2) for an integer n, halves to even: exact integer arithmetic, no floating point.
long long HalfRoundedEven(long long n) {
    long long q = n / 2;  // toward zero
    const long long r = n % 2;
    if (r == 0) return q;
    // Exactly a half away: q and q +- 1; pick the even one.
    const long long other = r > 0 ? q + 1 : q - 1;
    return (q % 2 == 0) ? q : other;
}
}  // namespace

int CentredOffset(int outer, int inner) {
    return static_cast<int>(HalfRoundedEven(outer) - HalfRoundedEven(inner));
}

}  // namespace fw
