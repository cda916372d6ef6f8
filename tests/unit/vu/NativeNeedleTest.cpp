#include "vu/NativeNeedle.h"

#include <gtest/gtest.h>

using namespace velq::vu;

namespace
{
/** A compositing layer that accepts every needle. */
struct AcceptingPlatform : NeedlePlatform
{
    bool canHost(const juce::Component&) const override { return true; }
    bool show(const juce::Component&, const NeedleFrame&) override { return true; }
    void hide() override {}
    void detach() override {}
};
} // namespace

TEST(VuNativeNeedle, FourNeedlesShareAClockAndTheFifthStaysPainted)
{
    NeedleClock clock;
    juce::Component meter;
    std::vector<std::unique_ptr<NativeNeedle>> needles;
    for (int i = 0; i < 5; ++i)
    {
        needles.push_back(std::make_unique<NativeNeedle>(std::make_unique<AcceptingPlatform>()));
        needles.back()->bindTo(&clock);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(needles[(size_t)i]->present(meter, {})) << i;
    EXPECT_FALSE(needles[4]->present(meter, {}));

    needles[1]->detach(); // frees slot 1 for the fifth
    EXPECT_TRUE(needles[4]->present(meter, {}));
    EXPECT_EQ(needles[4]->slotIndex(), 1);
}

TEST(VuNativeNeedle, HideKeepsTheSlotAndStopDisablesPresenting)
{
    NeedleClock clock;
    juce::Component meter;
    NativeNeedle needle(std::make_unique<AcceptingPlatform>());
    needle.bindTo(&clock);
    ASSERT_TRUE(needle.present(meter, {}));
    needle.hide();
    EXPECT_EQ(needle.slotIndex(), 0);
    EXPECT_FALSE(clock.anySlotActive());

    clock.stop();
    EXPECT_FALSE(needle.present(meter, {}));
    EXPECT_FALSE(clock.anySlotActive());
}

TEST(VuNativeNeedle, WithoutANativeLayerNothingIsPresented)
{
    NeedleClock clock;
    juce::Component meter;
    NativeNeedle needle;
    needle.bindTo(&clock);
    EXPECT_FALSE(needle.canHost(meter));
    EXPECT_FALSE(needle.present(meter, {}));
    EXPECT_FALSE(clock.anySlotActive());
}
