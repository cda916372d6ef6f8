#pragma once

#include "audiofile/AudioPath.h"

#include <sndfile.h>

#include <memory>

namespace velq::cli
{
struct SoundFileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};

/** An open libsndfile handle, closed when it goes. */
using SoundFileHandle = std::unique_ptr<SNDFILE, SoundFileCloser>;

/** Opens a sound file, or the standard input or output, for reading or writing (mode
    SFM_READ or SFM_WRITE, info as libsndfile takes it). On failure returns nothing and puts
    libsndfile's reason into `error`. */
SoundFileHandle openSoundFile(const AudioPath& path, int mode, SF_INFO& info, juce::String& error);
} // namespace velq::cli
