#pragma once

#include "dsp/BiquadCoefficients.h"

namespace velq
{

/** Double-precision biquad in transposed direct form II, for models that keep their
    filters to themselves. */
class TdfBiquad
{
public:
    void setCoefficients(const BiquadCoefficients<double>& c) noexcept { coefficients = c; }
    const BiquadCoefficients<double>& getCoefficients() const noexcept { return coefficients; }

    double process(double x) noexcept
    {
        const double y = coefficients.b0 * x + s1;
        s1 = coefficients.b1 * x - coefficients.a1 * y + s2;
        s2 = coefficients.b2 * x - coefficients.a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0; }

private:
    BiquadCoefficients<double> coefficients;
    double s1 = 0.0;
    double s2 = 0.0;
};

} // namespace velq
