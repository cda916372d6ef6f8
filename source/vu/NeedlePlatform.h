#pragma once

#include "DisplayLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace velq::vu
{
/** Where a needle's container layer lands in the host view's layer. */
struct LayerPlacement
{
    juce::Rectangle<float> frame; // in the view layer's coordinates
    bool flipped = false;
    double contentsScale = 1.0;
};

/** What one update of a needle's layers sets. */
struct LayerUpdate
{
    LayerPlacement placement;
    bool rebuildMask = false;
    juce::Path maskHoles; // covers in the layer's own coordinates; empty: no mask
    float lineWidth = 0.0f;
    juce::uint32 needleColour = 0;
    juce::Rectangle<float> pivotSquare;
    juce::uint32 pivotColour = 0;
};

/** The display a view shows on. */
struct ScreenIdentity
{
    std::uint32_t displayId = 0;
    double maxFps = 0.0; // 0 when the screen reports none
};

/** One needle's layers in the operating system's compositor, and what the host view tells
    about itself. The decision of when to use them is ours and platform-neutral. All calls
    come from the message thread. */
class NeedlePlatform
{
public:
    virtual ~NeedlePlatform() = default;

    /** The native view of the window the meter shows in; null without one. */
    virtual void* hostViewOf(const juce::Component& meter) const = 0;
    /** Whether the view is backed by a layer the needle's layers can join. */
    virtual bool viewHasLayer(void* view) const = 0;

    virtual bool hasLayers() const = 0;
    /** The view the layers were added to (held weakly); null when it went away. */
    virtual void* attachedView() const = 0;
    /** Creates the layer tree if needed and puts it into the view's layer. True when the
        container was (re)inserted, so nothing presented before is on screen. */
    virtual bool attachTo(void* view) = 0;
    /** The frame (host view points) in layer coordinates, flip and pixel density. */
    virtual LayerPlacement place(void* view, juce::Rectangle<float> frame) const = 0;
    virtual bool containerFrameEquals(juce::Rectangle<float> layerFrame) const = 0;
    virtual void update(const LayerUpdate& update) = 0;
    /** The needle's shape layer, for the clock to move on its thread. */
    virtual std::shared_ptr<NeedleStroke> needleStroke() const = 0;
    virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;
    /** Takes the layers out of the view and releases them. */
    virtual void removeLayers() = 0;

    virtual std::optional<ScreenIdentity> screenOf(void* view) const = 0;
};

/** The layers of the platform the plug-in was built for; where the platform has none, one
    that refuses every view, so the meters paint their needles. */
std::unique_ptr<NeedlePlatform> makeNeedlePlatform();
} // namespace velq::vu
