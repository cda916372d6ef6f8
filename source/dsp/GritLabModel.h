#pragma once

#include <array>

namespace velq
{

namespace gritlab
{
/** Soft limiter of the lab model: sum / (1 + |sum / ceiling|^100)^(1/100), never beyond
    the ceiling and safe from overflow. */
double softLimit(double sum) noexcept;

/** The limiter's ceiling. */
constexpr double limiterCeiling = 0.7550595269882115;
} // namespace gritlab

/** The table-driven half of the "Grit" character: seven odd nonlinear branches and four
    slow cubic terms, each through its own one-pole low-pass, summed with a direct term,
    softly limited and freed of DC. Double precision. */
class GritLabModel
{
public:
    GritLabModel() noexcept;

    /** Designs the twelve sections for a rate; their states are kept. */
    void prepare(double sampleRate) noexcept;

    /** Lab input gain K (linear) and wet share P, refreshed at control rate. */
    void setControl(double inputGain, double blend) noexcept;

    /** One sample; a non-finite product K x yields 0 and leaves the states untouched. */
    double process(double x) noexcept;

    /** Zeroes every section state. */
    void reset() noexcept;

private:
    struct OnePole
    {
        double g = 1.0;
        double c = 0.0;
        double state = 0.0;

        double process(double x) noexcept
        {
            const double y = g * x + state;
            state = g * x - c * y;
            return y;
        }
    };

    static constexpr int branchCount = 7;
    static constexpr int slowTermCount = 4;
    static constexpr int firstSlowTerm = branchCount;
    static constexpr int outputSection = branchCount + slowTermCount;

    double branchSum(double v) noexcept;
    double slowTermSum(double v) noexcept;

    std::array<OnePole, outputSection + 1> sections;
    double blend = 0.0;
    double inputGain = 1.0;
};

} // namespace velq
