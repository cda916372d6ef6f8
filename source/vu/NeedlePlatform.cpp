/*
 * Supplies the needle platform for builds other than macOS: one that reports no view, no layer and
 * no screen, and ignores every change asked of it. With no host view to present in, a meter stays
 * with its painted needle.
 */
#include "NeedlePlatform.h"

#if !JUCE_MAC
namespace velq::vu
{
namespace
{
/** No compositing layer: every meter paints its own needle. */
class PaintedOnlyPlatform final : public NeedlePlatform
{
public:
    void* hostViewOf(const juce::Component&) const override { return nullptr; }
    bool viewHasLayer(void*) const override { return false; }
    bool hasLayers() const override { return false; }
    void* attachedView() const override { return nullptr; }
    bool attachTo(void*) override { return false; }
    // The frame comes back unchanged, with the default of no flip and a scale of 1.
    LayerPlacement place(void*, juce::Rectangle<float> frame) const override { return {frame}; }
    bool containerFrameEquals(juce::Rectangle<float>) const override { return false; }
    void update(const LayerUpdate&) override {}
    std::shared_ptr<NeedleStroke> needleStroke() const override { return nullptr; }
    // Stays true even after setHidden(false), since there is nothing to show.
    bool isHidden() const override { return true; }
    void setHidden(bool) override {}
    void removeLayers() override {}
    std::optional<ScreenIdentity> screenOf(void*) const override { return std::nullopt; }
};
} // namespace

std::unique_ptr<NeedlePlatform> makeNeedlePlatform()
{
    return std::make_unique<PaintedOnlyPlatform>();
}

DisplayLinkFactory makeDisplayLinkFactory()
{
    return {};
}
} // namespace velq::vu
#endif
