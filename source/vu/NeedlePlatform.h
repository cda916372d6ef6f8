#pragma once

#include "NeedleColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace velq::vu
{
/** What a native needle layer needs to draw one meter's needle (meter coordinates). */
struct NeedleFrame
{
    juce::Rectangle<int> sweepBox;
    juce::Point<float> base, pivot;
    float length = 0.0f;
    float startFraction = 0.0f;
    NeedleColours colours;
    juce::Path coverPath; // areas of opaque components in front, cut out of the needle
};

/** The operating system's compositing layer for needles. The decision of when to use it
    is ours and platform-neutral; only showing and hiding the layer is not. */
class NeedlePlatform
{
public:
    virtual ~NeedlePlatform() = default;

    /** Whether the component sits in a native window the layer could be added to. */
    virtual bool canHost(const juce::Component& meter) const = 0;
    /** Shows the needle; false when the layer cannot show it (the meter then paints it). */
    virtual bool show(const juce::Component& meter, const NeedleFrame& frame) = 0;
    virtual void hide() = 0;
    virtual void detach() = 0;
};

/** The layer of the platform the plug-in was built for; one without any native layer
    (whose show always fails) where the platform offers none. */
std::unique_ptr<NeedlePlatform> makeNeedlePlatform();
} // namespace velq::vu
