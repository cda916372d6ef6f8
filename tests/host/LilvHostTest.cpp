// Finds the VELQ LV2 by URI through lilv (as LV2 hosts do), instantiates it, connects
// every port and runs audio through it. Exits non-zero with a message on any failure.
// The search path (LV2_PATH) is this build's LV2 folder, or the folder given as the one
// argument (the package test passes the unpacked package's lib/lv2); the plug-in must be
// found inside it.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 512;

int fail(const std::string& message)
{
    std::fprintf(stderr, "FAILED: %s\n", message.c_str());
    return 1;
}

struct UridMap
{
    std::vector<std::string> uris;
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*>(handle);
        for (size_t i = 0; i < self.uris.size(); ++i)
            if (self.uris[i] == uri)
                return (LV2_URID)(i + 1);
        self.uris.emplace_back(uri);
        return (LV2_URID)self.uris.size();
    }
    static const char* unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        auto& self = *static_cast<UridMap*>(handle);
        return urid >= 1 && urid <= self.uris.size() ? self.uris[urid - 1].c_str() : nullptr;
    }
};

struct AtomBuffer
{
    std::vector<uint64_t> storage = std::vector<uint64_t>(8192 / 8);
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*>(storage.data()); }
    void prepareInput(LV2_URID sequenceType)
    {
        sequence()->atom.type = sequenceType;
        sequence()->atom.size = sizeof(LV2_Atom_Sequence_Body);
        sequence()->body.unit = 0;
        sequence()->body.pad = 0;
    }
    void prepareOutput(LV2_URID chunkType)
    {
        sequence()->atom.type = chunkType;
        sequence()->atom.size = (uint32_t)(storage.size() * 8 - sizeof(LV2_Atom));
    }
};
} // namespace

int main(int argc, char** argv)
{
    const std::string lv2Path = argc > 1 ? argv[1] : VELQ_LV2_DIR;
    setenv("LV2_PATH", lv2Path.c_str(), 1);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);

    LilvNode* uri = lilv_new_uri(world, VELQ_LV2_URI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    if (plugin == nullptr)
        return fail(std::string("no plug-in with URI ") + VELQ_LV2_URI + " in " + lv2Path);

    char* bundlePath =
        lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin)), nullptr);
    const bool inSearchPath = std::string(bundlePath).rfind(lv2Path, 0) == 0;
    std::printf("found %s in %s\n", VELQ_LV2_URI, bundlePath);
    lilv_free(bundlePath);
    if (!inSearchPath)
        return fail("the plug-in found is not the one in " + lv2Path);

    LilvNode* name = lilv_plugin_get_name(plugin);
    if (name == nullptr || std::string(lilv_node_as_string(name)) != "VELQ")
        return fail("plug-in name is not VELQ");
    lilv_node_free(name);

    UridMap uridMap;
    LV2_URID_Map map{&uridMap, UridMap::map};
    LV2_URID_Unmap unmap{&uridMap, UridMap::unmap};
    const int32_t maxBlock = (int32_t)blockSize, minBlock = 1;
    const float rateValue = (float)sampleRate;
    const LV2_URID intType = UridMap::map(&uridMap, LV2_ATOM__Int);
    const LV2_URID floatType = UridMap::map(&uridMap, LV2_ATOM__Float);
    LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, UridMap::map(&uridMap, LV2_BUF_SIZE__maxBlockLength),
         sizeof(int32_t), intType, &maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, UridMap::map(&uridMap, LV2_BUF_SIZE__minBlockLength),
         sizeof(int32_t), intType, &minBlock},
        {LV2_OPTIONS_INSTANCE, 0,
         UridMap::map(&uridMap, "http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof(float),
         floatType, &rateValue},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[] = {&mapFeature, &unmapFeature, &optionsFeature, &boundedFeature,
                                     nullptr};

    LilvInstance* instance = lilv_plugin_instantiate(plugin, sampleRate, features);
    if (instance == nullptr)
        return fail("lilv could not instantiate the plug-in");

    LilvNode* audioClass = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
    LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri(world, LILV_URI_INPUT_PORT);
    LilvNode* connectionOptional = lilv_new_uri(world, LV2_CORE__connectionOptional);

    const uint32_t numPorts = lilv_plugin_get_num_ports(plugin);
    std::vector<std::vector<float>> audio;
    std::vector<float> controls(numPorts, 0.0f);
    std::vector<AtomBuffer> atoms(numPorts);
    std::vector<uint32_t> audioInputs, audioOutputs;
    audio.reserve(numPorts);
    const LV2_URID sequenceType = UridMap::map(&uridMap, LV2_ATOM__Sequence);
    const LV2_URID chunkType = UridMap::map(&uridMap, LV2_ATOM__Chunk);

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
        const bool isInput = lilv_port_is_a(plugin, port, inputClass);
        if (lilv_port_is_a(plugin, port, audioClass))
        {
            audio.emplace_back(blockSize, 0.0f);
            lilv_instance_connect_port(instance, index, audio.back().data());
            (isInput ? audioInputs : audioOutputs).push_back((uint32_t)audio.size() - 1);
        }
        else if (lilv_port_is_a(plugin, port, controlClass))
        {
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range(plugin, port, &defaultValue, nullptr, nullptr);
            if (defaultValue != nullptr)
                controls[index] = lilv_node_as_float(defaultValue);
            lilv_node_free(defaultValue);
            lilv_instance_connect_port(instance, index, &controls[index]);
        }
        else if (lilv_port_is_a(plugin, port, atomClass))
        {
            lilv_instance_connect_port(instance, index, atoms[index].sequence());
        }
        else if (!lilv_port_has_property(plugin, port, connectionOptional))
        {
            return fail("port " + std::to_string(index) + " has a class this host does not know");
        }
    }
    if (audioInputs.size() != 2 || audioOutputs.size() != 2)
        return fail("expected a stereo input and a stereo output, got " +
                    std::to_string(audioInputs.size()) + " in, " +
                    std::to_string(audioOutputs.size()) + " out");

    lilv_instance_activate(instance);
    double energy = 0.0;
    for (int block = 0; block < 100; ++block)
    {
        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
            if (lilv_port_is_a(plugin, port, atomClass))
            {
                if (lilv_port_is_a(plugin, port, inputClass))
                    atoms[index].prepareInput(sequenceType);
                else
                    atoms[index].prepareOutput(chunkType);
            }
        }
        for (auto input : audioInputs)
            for (uint32_t i = 0; i < blockSize; ++i)
                audio[input][i] = 0.25f * (float)std::sin(2.0 * M_PI * 440.0 *
                                                          (block * blockSize + i) / sampleRate);
        lilv_instance_run(instance, blockSize);
        for (auto output : audioOutputs)
            for (uint32_t i = 0; i < blockSize; ++i)
            {
                const auto y = audio[output][i];
                if (!std::isfinite(y))
                    return fail("non-finite output sample");
                if (block >= 50)
                    energy += (double)y * y;
            }
    }
    const double rms = std::sqrt(energy / (50.0 * blockSize * 2));
    if (rms < 0.1 || rms > 0.3)
        return fail("a 440 Hz sine at 0.25 came out with RMS " + std::to_string(rms));

    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    for (LilvNode* node : {audioClass, controlClass, atomClass, inputClass, connectionOptional})
        lilv_node_free(node);
    lilv_node_free(uri);
    lilv_world_free(world);
    std::printf("lilv: instantiated %s and ran 100 blocks, output RMS %.4f\n", VELQ_LV2_URI, rms);
    return 0;
}
