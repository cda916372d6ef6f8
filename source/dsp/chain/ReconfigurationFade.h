#pragma once

namespace velq
{

/** The click-free way to change a structural setting: a raised-cosine fade to silence,
    the change at the silent point, and a fade back in. The fade decides where chunks end
    and when the change is due; the owner applies it. */
class ReconfigurationFade
{
public:
    /** Steady at full gain; each ramp lasts rampSeconds at this rate. */
    void prepare(double sampleRate, double rampSeconds) noexcept;

    struct Step
    {
        int length;       // the chunk, shortened so that a fade-out ends exactly at its end
        bool applyChange; // silence reached: apply the wanted configuration now
    };

    /** Moves the fade on for a chunk of up to chunkLength samples, given whether the wanted
        configuration differs from the applied one. Changes wanted while fading in are taken
        up once the fade-in is complete. */
    Step advance(bool changeWanted, int chunkLength) noexcept;

    /** Multiplies both channels by the fade's gain curve, advancing it per sample. */
    void process(float* left, float* right, int numSamples) noexcept;

    /** Steady at full gain. */
    void reset() noexcept;

private:
    enum class State
    {
        steady,
        fadingOut,
        fadingIn
    };

    State state = State::steady;
    float gain = 1.0f;
    float step = 1.0f;
};

} // namespace velq
