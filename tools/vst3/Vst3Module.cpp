/*
 * Loads a VST3 module just long enough to read its vendor and the name and class ID of its first
 * audio effect class. readModuleInfo owns the sequence of load, entry, factory, exit and unload;
 * readFactory only questions the factory.
 */
#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

namespace velq::vst3
{
namespace
{
using ModuleEntryFunction = bool (*)(void*);
using ModuleExitFunction = bool (*)();
using FactoryFunction = Steinberg::IPluginFactory* (*)();
constexpr const char* audioEffectCategory = "Audio Module Class";

juce::String classIdText(const Steinberg::TUID cid)
{
    // An array parameter is really a pointer, so the size comes from the type: 16 bytes give 32
    // hex digits without spaces.
    return juce::String::toHexString(cid, sizeof(Steinberg::TUID), 0).toUpperCase();
}

juce::Result readFactory(Steinberg::IPluginFactory& factory, Vst3ModuleInfo& info)
{
    Steinberg::PFactoryInfo factoryInfo;
    if (factory.getFactoryInfo(&factoryInfo) != Steinberg::kResultOk)
        return juce::Result::fail("the factory gives no vendor");
    info.vendor = juce::String::fromUTF8(factoryInfo.vendor);
    // Classes of other categories are passed over. When none fits, info.vendor has already been
    // set although the result is a failure.
    for (Steinberg::int32 i = 0; i < factory.countClasses(); ++i)
    {
        Steinberg::PClassInfo classInfo;
        if (factory.getClassInfo(i, &classInfo) == Steinberg::kResultOk &&
            juce::String(classInfo.category) == audioEffectCategory)
        {
            info.name = juce::String::fromUTF8(classInfo.name);
            info.classId = classIdText(classInfo.cid);
            return juce::Result::ok();
        }
    }
    return juce::Result::fail("the factory has no audio effect class");
}
} // namespace

juce::Result readModuleInfo(const juce::File& module, Vst3ModuleInfo& info)
{
    void* handle = dlopen(module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return juce::Result::fail("cannot load " + module.getFullPathName() + ": " +
                                  juce::String::fromUTF8(dlerror()));
    auto entry = reinterpret_cast<ModuleEntryFunction>(dlsym(handle, "ModuleEntry"));
    auto exit = reinterpret_cast<ModuleExitFunction>(dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFunction>(dlsym(handle, "GetPluginFactory"));
    // Stands for a missing function, an entry that returns false and a null factory alike.
    auto result = juce::Result::fail(module.getFileName() + " is not a VST3 module");
    // entry is called last, once all three functions are known, and exit only after an entry that
    // succeeded.
    if (entry != nullptr && exit != nullptr && getFactory != nullptr && entry(handle))
    {
        if (auto* factory = getFactory())
        {
            result = readFactory(*factory, info);
            // The factory's code lives in the module, so it is released before exit, and both come
            // before dlclose.
            factory->release();
        }
        exit();
    }
    dlclose(handle);
    return result;
}
} // namespace velq::vst3
