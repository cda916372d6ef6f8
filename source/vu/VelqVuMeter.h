#pragma once

#include "NativeNeedle.h"
#include "NeedleBackdrop.h"
#include "VuDialGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VelqAudioProcessor;

/** One analogue-style VU meter: a cached face and a needle that follows a processor meter
    channel. The needle is painted over the meter's children, unless the platform's
    compositing layer can show it (then only the face is painted and the layer moves the
    needle at display rate). An opaque backdrop over the needle's sweep keeps a needle frame
    from repainting the face and what lies beneath the meter (NeedleBackdrop). */
class VelqVuMeter : public juce::Component
{
public:
    VelqVuMeter(
        VelqAudioProcessor& processor, int channel,
        std::unique_ptr<velq::vu::NeedlePlatform> platform = velq::vu::makeNeedlePlatform());
    ~VelqVuMeter() override;

    /** Reads the channel's level once per display frame and repaints the needle if it moved. */
    void updateLevel();
    /** The face; the needle goes over the backdrop, in paintOverChildren. */
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;

    /** Repaints only the area a needle at this scale position covers. */
    virtual void repaintNeedleAt(float fraction);

    void setNeedleClock(velq::vu::NeedleClock* clock);
    /** Chooses, for this frame, between the native and the painted needle. */
    void syncNeedlePresentation(bool bypassed);
    /** Re-checks the native needle after something moved; no effect while painting. */
    void syncNeedleGeometry();
    /** Tries to show the needle natively; true when the native layer shows it. */
    bool presentNeedle();

    bool isNativeActive() const noexcept { return nativeActive; }
    float getTargetFraction() const noexcept { return targetFraction; }
    float getShownFraction() const noexcept { return shownFraction; }
    const juce::Image& getFaceCache() const noexcept { return staticLayer; }
    velq::vu::NeedleBackdrop& getNeedleBackdrop() noexcept { return backdrop; }

    /** The area of the plate, which is all a meter paints (the rest is transparent margin). */
    static juce::Rectangle<int> plateArea(int width, int height);

protected:
    /** Needle deflection of this meter's channel (1.0 = 0 VU). */
    virtual float readDeflection() const;

private:
    class Watcher;

    void rebuildStaticLayer(float scale);
    bool faceCacheMatches(int pixelWidth, int pixelHeight, float scale) const;
    void paintNeedle(juce::Graphics& g, float fraction) const;
    void fallBackToPaintedNeedle();
    void dropNativeNeedle();
    juce::Rectangle<int> sweepBox() const;
    bool collectCovers(juce::Rectangle<int> box, juce::Path& covers) const;
    juce::AffineTransform hostViewTransform() const;
    velq::vu::NeedleGeometry needleGeometry(const juce::AffineTransform& toHost) const;
    std::function<float()> levelFunction() const;

    VelqAudioProcessor& processor;
    const int channel;
    float targetFraction = 0.0f;
    float shownFraction = 0.0f;
    juce::Image staticLayer;
    int staticLayerWidth = 0, staticLayerHeight = 0;
    float staticLayerScale = 0.0f;
    velq::vu::NeedleClock* needleClock = nullptr;
    velq::vu::NativeNeedle nativeNeedle;
    velq::vu::NeedleBackdrop backdrop;
    bool nativeActive = false;
    bool bypassed = false;
    std::unique_ptr<Watcher> watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelqVuMeter)
};
