/*
 * Checks how a host's LV2 options become one block length to prepare for, and how the host's
 * feature list is rewritten before JUCE sees it. Options are written as raw bytes with URIDs from
 * a test map, then read back through the same map, since a URID means nothing outside the map that
 * issued it. The parameterised cases cover the reading alone; the later tests pass a whole feature
 * array through Lv2HostFeatures.
 */
#include "lv2/Lv2BlockLength.h"
#include "lv2/Lv2HostFeatures.h"
#include "support/UridMap.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace lv2_block_length_test
{
using velq::lv2::maximumPreparedBlockLength;

/** A host's URID map, with the feature that hands it to a plug-in. */
struct UridMap : velq::test::UridMap
{
    // The handle is converted to the base type before it turns into a void pointer, so a callback
    // that casts it back to that base gets the right address. A copy of this struct would still
    // carry the original's handle.
    LV2_URID_Map feature{static_cast<velq::test::UridMap*>(this), map};
};

/** One block-length option as a host may store it. */
struct Option
{
    const char* key;
    const char* type;
    uint32_t size; // bytes the host says the value has
    int64_t value;
};

// A usable maximum wins, then a usable nominal length, and otherwise the cap is expected. A value
// of 0, a negative one, a float or an unsupported size does not count as usable.
struct Case
{
    const char* host;
    std::vector<Option> options;
    int64_t expected;
};

const Option int4Max512{LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 4, 512};

// clang-format off
const std::vector<Case> cases{
    {"jalv and Ardour: 4-byte atom:Int", {int4Max512}, 512},
    {"Audacity: 8-byte atom:Int at 1048576",
     {{LV2_BUF_SIZE__minBlockLength, LV2_ATOM__Int, 8, 0},
      {LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 8, 1048576},
      {LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, 8, 1048576}}, maximumPreparedBlockLength},
    {"Audacity below the cap: 8-byte atom:Int", {{LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 8, 2048}}, 2048},
    {"atom:Long", {{LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Long, 8, 4096}}, 4096},
    {"exactly the cap", {{LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 4, maximumPreparedBlockLength}}, maximumPreparedBlockLength},
    {"above the cap by one", {{LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 4, maximumPreparedBlockLength + 1}}, maximumPreparedBlockLength},
    {"nominal only", {{LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, 4, 1024}}, 1024},
    {"maximum 0, nominal given", {{LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 4, 0},
                                  {LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Long, 8, 256}}, 256},
    {"negative maximum", {{LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Long, 8, -5}}, maximumPreparedBlockLength},
    {"maximum as a float", {{LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Float, 4, 0x44000000}}, maximumPreparedBlockLength},
    {"maximum of 2 bytes", {{LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 2, 512}}, maximumPreparedBlockLength},
    {"only other options", {{LV2_BUF_SIZE__sequenceSize, LV2_ATOM__Int, 4, 512}}, maximumPreparedBlockLength},
    {"no options", {}, maximumPreparedBlockLength},
};
// clang-format on

/** The options array a host passes, values stored as the case says (unaligned on purpose
    for the 8-byte ones). */
struct HostOptions
{
    HostOptions(UridMap& map, const std::vector<Option>& list)
    {
        // Sized once, before any address is taken, because the options keep pointers into it and a
        // reallocation would leave them dangling. Values start at offsets 1, 17, 33 and so on,
        // which leaves room for 8 bytes in each slot.
        storage.resize(list.size() * 16 + 1);
        for (size_t i = 0; i < list.size(); ++i)
        {
            auto* value = storage.data() + i * 16 + 1;
            // A 4-byte value is narrowed first, so its bytes are right whatever the machine's byte
            // order. Other sizes copy the leading bytes of the 64-bit value, at most 8, so the
            // 2-byte case stores just two.
            if (list[i].size == 4)
            {
                const auto narrow = (int32_t)list[i].value;
                std::memcpy(value, &narrow, 4);
            }
            else
                std::memcpy(value, &list[i].value, std::min<size_t>(8, list[i].size));
            options.push_back({LV2_OPTIONS_INSTANCE, 0, map(list[i].key), list[i].size,
                               map(list[i].type), value});
        }
        // A zero key with a null value ends the array; the reader gets no separate count.
        options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    }
    std::vector<unsigned char> storage;
    std::vector<LV2_Options_Option> options;
};

class HostBlockLength : public ::testing::TestWithParam<Case>
{
};

TEST_P(HostBlockLength, IsReadInEveryIntegerFormAndCapped)
{
    UridMap map;
    HostOptions host(map, GetParam().options);
    EXPECT_EQ(velq::lv2::preparedBlockLength(host.options.data(), map.feature),
              GetParam().expected);
}

// Test names may not hold the spaces and colons of the host descriptions, so the index is used:
// case7 is the maximum of 0 with a nominal length given.
INSTANTIATE_TEST_SUITE_P(Hosts, HostBlockLength, ::testing::ValuesIn(cases),
                         [](const auto& testCase)
                         { return "case" + std::to_string(testCase.index); });

// The parameterised tests run under the prefix Hosts/, so this plain test can share the suite name
// without mixing fixture classes.
TEST(HostBlockLength, WithoutAnOptionsArrayIsTheCap)
{
    UridMap map;
    EXPECT_EQ(velq::lv2::preparedBlockLength(nullptr, map.feature), maximumPreparedBlockLength);
}

/** The features JUCE's instantiate gets, by URI. */
std::vector<const LV2_Feature*> featuresNamed(const velq::lv2::Lv2HostFeatures& features,
                                              const char* uri)
{
    std::vector<const LV2_Feature*> found;
    for (auto* const* f = features.forJuce(); *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0)
            found.push_back(*f);
    return found;
}

// Whether or not the host offers the bounded length, it must appear exactly once: added when
// absent, not doubled when present. The three 8-byte options shrink to a single 4-byte maximum
// followed by the terminator.
TEST(Lv2HostFeatures, GiveJuceOneReadableMaximumAndTheBoundedLengthAndKeepTheRest)
{
    for (const bool hostBounds : {false, true})
    {
        SCOPED_TRACE(hostBounds ? "host offers bufs:boundedBlockLength" : "host offers none");
        UridMap map;
        // Picks its case by position, so reordering the table changes what this test covers.
        HostOptions host(map, cases[1].options); // Audacity's
        LV2_Log_Log log{};
        std::vector<LV2_Feature> list{{LV2_URID__map, &map.feature},
                                      {LV2_LOG__log, &log},
                                      {LV2_OPTIONS__options, host.options.data()}};
        if (hostBounds)
            list.push_back({LV2_BUF_SIZE__boundedBlockLength, nullptr});
        // Addresses are collected only after the optional push_back above, which may move the
        // list's elements.
        std::vector<const LV2_Feature*> pointers;
        for (auto& feature : list)
            pointers.push_back(&feature);
        pointers.push_back(nullptr);

        const velq::lv2::Lv2HostFeatures features(pointers.data());
        ASSERT_EQ(features.getMap(), &map.feature);
        EXPECT_EQ(features.getPreparedBlockLength(), maximumPreparedBlockLength);
        EXPECT_EQ(featuresNamed(features, LV2_LOG__log).size(), 1u);
        EXPECT_EQ(featuresNamed(features, LV2_BUF_SIZE__boundedBlockLength).size(), 1u);
        const auto options = featuresNamed(features, LV2_OPTIONS__options);
        ASSERT_EQ(options.size(), 1u);
        const auto* option = static_cast<const LV2_Options_Option*>(options[0]->data);
        ASSERT_EQ(option[0].key, map(LV2_BUF_SIZE__maxBlockLength));
        EXPECT_EQ(option[0].type, map(LV2_ATOM__Int));
        ASSERT_EQ(option[0].size, sizeof(int32_t)); // what JUCE reads
        EXPECT_EQ(*static_cast<const int32_t*>(option[0].value), maximumPreparedBlockLength);
        EXPECT_EQ(option[1].key, 0u);
        EXPECT_EQ(option[1].value, nullptr);
    }
}

TEST(Lv2HostFeatures, WithoutAUridMapThereIsNoInstance)
{
    LV2_Feature bounded{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* list[] = {&bounded, nullptr};
    const velq::lv2::Lv2HostFeatures features(list);
    // Without a map no URID can be resolved, so even the feature the host did offer is not passed
    // on: the list starts with its terminator. A null feature array must be survived too.
    EXPECT_EQ(features.getMap(), nullptr);
    EXPECT_EQ(*features.forJuce(), nullptr);
    EXPECT_EQ(velq::lv2::Lv2HostFeatures(nullptr).getMap(), nullptr);
}
} // namespace lv2_block_length_test
