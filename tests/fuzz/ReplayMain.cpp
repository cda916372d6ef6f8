// Runs a fuzz target over files and folders of inputs (the checked-in corpus and the
// reproducers of past findings), so that every build replays them without libFuzzer.
#include "FuzzTarget.h"

#include <cstdio>

namespace
{
juce::Array<juce::File> inputsIn(const juce::File& path)
{
    if (path.existsAsFile())
        return {path};
    auto files = path.findChildFiles(juce::File::findFiles, true);
    files.sort();
    return files;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: velq_fuzz_replay TARGET FILE_OR_FOLDER...\n");
        return 2;
    }
    const auto target = velq::fuzz::findTarget(argv[1]);
    if (target == nullptr)
    {
        std::fprintf(stderr, "no fuzz target named '%s'\n", argv[1]);
        return 2;
    }
    int replayed = 0;
    for (int i = 2; i < argc; ++i)
        for (const auto& file :
             inputsIn(juce::File::getCurrentWorkingDirectory().getChildFile(argv[i])))
        {
            juce::MemoryBlock data;
            if (!file.loadFileAsData(data))
            {
                std::fprintf(stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
            std::printf("%s\n", file.getFileName().toRawUTF8());
            std::fflush(stdout);
            target(static_cast<const std::uint8_t*>(data.getData()), data.getSize());
            ++replayed;
        }
    std::printf("replayed %d inputs through '%s'\n", replayed, argv[1]);
    return replayed > 0 ? 0 : 1;
}
