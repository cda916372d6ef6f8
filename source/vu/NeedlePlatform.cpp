#include "NeedlePlatform.h"

namespace velq::vu
{
namespace
{
/** No compositing layer: every meter paints its own needle. */
class PaintedOnlyPlatform final : public NeedlePlatform
{
public:
    bool canHost(const juce::Component&) const override { return false; }
    bool show(const juce::Component&, const NeedleFrame&) override { return false; }
    void hide() override {}
    void detach() override {}
};
} // namespace

std::unique_ptr<NeedlePlatform> makeNeedlePlatform()
{
    return std::make_unique<PaintedOnlyPlatform>();
}
} // namespace velq::vu
