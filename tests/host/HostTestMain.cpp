#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // JUCE's LV2 host also scans ~/.lv2: point HOME at an empty folder so an installed
    // copy of the plug-in cannot stand in for the one under test.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("velq-host-test-home");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
