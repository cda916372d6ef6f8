#include "audiofile/SoundFileHandle.h"

#include <mutex>

namespace velq::cli
{
SoundFileHandle openSoundFile(const juce::File& file, int mode, SF_INFO& info, juce::String& error)
{
    // libsndfile keeps the reason of a failed open in one global: render jobs on several
    // threads open their files one at a time, so that each reads its own reason.
    static std::mutex openingLock;
    const std::lock_guard<std::mutex> lock(openingLock);
    SoundFileHandle handle(sf_open(file.getFullPathName().toRawUTF8(), mode, &info));
    if (handle == nullptr)
        error = juce::String(sf_strerror(nullptr)).trim();
    return handle;
}
} // namespace velq::cli
