// VELQ's LV2 entry points. JUCE's own are compiled under other names (juce_lv2_descriptor,
// juce_lv2ui_descriptor; cmake/VelqLv2Entry.cmake) and keep doing the work; the descriptors
// handed out here are copies of JUCE's in which the host meets a velq::lv2::Lv2Instance:
// instantiation with whatever block-length features and options the host offers, and runs
// of any length. Everything that takes the plug-in's handle is passed JUCE's instance inside.
#include "Lv2HostFeatures.h"
#include "Lv2Instance.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <new>
#include <vector>

extern "C" const LV2_Descriptor* juce_lv2_descriptor(uint32_t index);
extern "C" const LV2UI_Descriptor* juce_lv2ui_descriptor(uint32_t index);

namespace velq::lv2
{
namespace
{
const LV2_Descriptor& juceDescriptor()
{
    static const LV2_Descriptor* descriptor = juce_lv2_descriptor(0);
    return *descriptor;
}

Lv2Instance& instanceOf(LV2_Handle handle)
{
    return *static_cast<Lv2Instance*>(handle);
}

LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                       const LV2_Feature* const* hostFeatures)
{
    try
    {
        const Lv2HostFeatures features(hostFeatures);
        if (features.getMap() == nullptr)
            return nullptr; // parameters and state travel as mapped URIs
        const auto& juce = juceDescriptor();
        auto* juceInstance = juce.instantiate(&juce, sampleRate, bundlePath, features.forJuce());
        if (juceInstance == nullptr)
            return nullptr;
        auto* instance = new (std::nothrow)
            Lv2Instance(juce, juceInstance, (uint32_t)features.getPreparedBlockLength());
        if (instance == nullptr)
            juce.cleanup(juceInstance);
        return instance;
    }
    catch (...)
    {
        return nullptr; // nothing is thrown into the host
    }
}

const LV2_State_Interface* juceStateInterface()
{
    static const auto* state = static_cast<const LV2_State_Interface*>(
        juceDescriptor().extension_data(LV2_STATE__interface));
    return state;
}

LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store,
                           LV2_State_Handle stateHandle, uint32_t flags,
                           const LV2_Feature* const* features)
{
    return juceStateInterface()->save(instanceOf(handle).getJuceInstance(), store, stateHandle,
                                      flags, features);
}

LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle stateHandle, uint32_t flags,
                              const LV2_Feature* const* features)
{
    return juceStateInterface()->restore(instanceOf(handle).getJuceInstance(), retrieve,
                                         stateHandle, flags, features);
}

const void* extensionData(const char* uri)
{
    static const LV2_State_Interface state{saveState, restoreState};
    if (std::strcmp(uri, LV2_STATE__interface) == 0)
        return juceStateInterface() != nullptr ? &state : nullptr;
    return juceDescriptor().extension_data(uri);
}

const LV2UI_Descriptor& juceUiDescriptor()
{
    static const LV2UI_Descriptor* descriptor = juce_lv2ui_descriptor(0);
    return *descriptor;
}

/** JUCE's editor reaches the processor through instance access, which hands the UI the
    host's handle of the plug-in: that is VELQ's instance, so the UI gets JUCE's inside. */
LV2UI_Handle instantiateUi(const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                           LV2UI_Write_Function write, LV2UI_Controller controller,
                           LV2UI_Widget* widget, const LV2_Feature* const* hostFeatures)
{
    try
    {
        std::vector<LV2_Feature> features;
        for (auto* const* feature = hostFeatures; feature != nullptr && *feature != nullptr;
             ++feature)
        {
            features.push_back(**feature);
            if (std::strcmp(features.back().URI, LV2_INSTANCE_ACCESS_URI) == 0 &&
                features.back().data != nullptr)
                features.back().data = instanceOf(features.back().data).getJuceInstance();
        }
        std::vector<const LV2_Feature*> pointers;
        for (auto& feature : features)
            pointers.push_back(&feature);
        pointers.push_back(nullptr);
        const auto& juce = juceUiDescriptor();
        return juce.instantiate(&juce, pluginUri, bundlePath, write, controller, widget,
                                pointers.data());
    }
    catch (...)
    {
        return nullptr;
    }
}

/** activate or deactivate, passed on to JUCE's instance inside VELQ's. */
template <void (*LV2_Descriptor::*step)(LV2_Handle)> void forwardToJuce(LV2_Handle handle)
{
    const auto& juce = juceDescriptor();
    if (juce.*step != nullptr)
        (juce.*step)(instanceOf(handle).getJuceInstance());
}
} // namespace
} // namespace velq::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    using namespace velq::lv2;
    if (index != 0)
        return nullptr;
    static const LV2_Descriptor descriptor = []
    {
        auto copy = juceDescriptor();
        copy.instantiate = instantiate;
        copy.connect_port = [](LV2_Handle handle, uint32_t port, void* data)
        { instanceOf(handle).connect(port, data); };
        copy.activate = forwardToJuce<&LV2_Descriptor::activate>;
        copy.run = [](LV2_Handle handle, uint32_t numSamples)
        { instanceOf(handle).run(numSamples); };
        copy.deactivate = forwardToJuce<&LV2_Descriptor::deactivate>;
        copy.cleanup = [](LV2_Handle handle) { delete &instanceOf(handle); };
        copy.extension_data = extensionData;
        return copy;
    }();
    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    using namespace velq::lv2;
    if (index != 0)
        return nullptr;
    static const LV2UI_Descriptor descriptor = []
    {
        auto copy = juceUiDescriptor();
        copy.instantiate = instantiateUi;
        return copy;
    }();
    return &descriptor;
}
