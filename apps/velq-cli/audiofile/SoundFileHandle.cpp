#include "audiofile/SoundFileHandle.h"

#include <mutex>
#include <unistd.h>

namespace velq::cli
{
SoundFileHandle openSoundFile(const AudioPath& path, int mode, SF_INFO& info, juce::String& error)
{
    // libsndfile keeps the reason of a failed open in one global: render jobs on several
    // threads open their files one at a time, so that each reads its own reason.
    static std::mutex openingLock;
    const std::lock_guard<std::mutex> lock(openingLock);
    SoundFileHandle handle(
        path.isStandardStream()
            ? sf_open_fd(mode == SFM_READ ? STDIN_FILENO : STDOUT_FILENO, mode, &info, SF_FALSE)
            : sf_open(path.getFile().getFullPathName().toRawUTF8(), mode, &info));
    if (handle == nullptr)
        error = juce::String(sf_strerror(nullptr)).trim();
    return handle;
}
} // namespace velq::cli
