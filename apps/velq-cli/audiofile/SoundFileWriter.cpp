/*
 * Turns blocks of float audio into samples of the target's format and hands them to libsndfile,
 * for a file or the standard output. The constructor picks the route, opens the handle and sets
 * the encoder; each write then interleaves its frames as integers or floats and has the result
 * checked. A WAV for a pipe gets its header first, by a direct write to the descriptor, and
 * libsndfile adds headerless samples behind it, so that order must hold. The caller must end with
 * close(): the handle's deleter drops the result of sf_close, and with it a late write error.
 */
#include "audiofile/SoundFileWriter.h"

#include "audiofile/StreamedWav.h"
#include "render/FileFailure.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace velq::cli
{
namespace
{
/** Writes bytes to the standard output; false (errno set) when it fails. */
bool writeToStandardOutput(const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        // A pipe may take fewer bytes than offered, so the loop goes on from where the last write
        // stopped.
        const auto written = ::write(STDOUT_FILENO, bytes, size);
        // A signal arrived before any byte was taken: the same bytes are offered again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= (size_t)written;
    }
    return true;
}
} // namespace

SoundFileWriter::SoundFileWriter(const Target& targetToWrite) : target(targetToWrite)
{
    const auto& destination = target.destination;
    if (destination.isStandardStream() && isatty(STDOUT_FILENO) == 1)
        throw FileFailure("standard output is a terminal: redirect it to a file or pipe it "
                          "into the next program");
    // Only a WAV bound for something other than a regular file takes this route; in a regular file
    // libsndfile can go back and complete the header itself.
    streamedWav = destination.isStandardStream() && !standardOutputIsRegularFile() &&
                  (target.format.sndfileFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
    open();
    applyEncoding();
}

void SoundFileWriter::open()
{
    SF_INFO info{};
    info.format = target.format.sndfileFormat;
    info.channels = target.numChannels;
    info.samplerate = (int)target.sampleRate;
    if (streamedWav)
    {
        const auto header = streamedwav::header(target.format.sndfileFormat, target.numChannels,
                                                target.sampleRate, target.numFrames);
        // This must go out before the handle below writes to the same descriptor. When
        // target.numFrames is given, the header states it, so the caller has to write exactly that
        // many frames.
        if (!writeToStandardOutput(header.getData(), header.getSize()))
            throw FileFailure("write error on standard output: " +
                              std::string(std::strerror(errno)));
        info.format = streamedwav::rawFormatFor(target.format.sndfileFormat);
    }
    juce::String error;
    handle = openSoundFile(target.destination, SFM_WRITE, info, error);
    if (handle == nullptr)
        throw FileFailure("cannot write " + target.shownName + " as " +
                          target.format.description.toStdString() + ": " + error.toStdString());
}

void SoundFileWriter::applyEncoding()
{
    if (!target.encoding)
        return;
    // The bitrate mode first: libsndfile reads the compression level in its terms. Setting
    // the mode answers no success of its own, so it is read back.
    auto* file = handle.get();
    int constant = SF_BITRATE_MODE_CONSTANT;
    auto level = target.encoding->compressionLevel;
    const bool modeSet =
        !target.encoding->constantBitrate ||
        (sf_command(file, SFC_SET_BITRATE_MODE, &constant, sizeof(constant)),
         sf_command(file, SFC_GET_BITRATE_MODE, nullptr, 0) == SF_BITRATE_MODE_CONSTANT);
    // A mode that was not taken skips the compression level, and both failures end in the same
    // error.
    if (!modeSet || sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level)) != SF_TRUE)
        throw FileFailure("cannot set the encoder of " + target.shownName + " to " +
                          target.encoding->describe().toStdString() + ": " + sf_strerror(file));
}

void SoundFileWriter::write(const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    if (target.format.integerBits() > 0)
        writeIntegers(buffer, start, numFrames);
    else
        writeFloats(buffer, start, numFrames);
    // Reached only when the block was written in full, since checkWritten throws otherwise;
    // close() derives the data size from this count.
    framesWritten += numFrames;
}

void SoundFileWriter::writeIntegers(const juce::AudioBuffer<float>& buffer, int start,
                                    int numFrames)
{
    // Rounded at the output's own depth, then left-justified as libsndfile takes integers:
    // its own narrowing would truncate.
    const int bits = target.format.integerBits();
    const int channels = target.numChannels;
    // For 16 bits the scale is 32768 and the shift 16; for 32 bits the shift is 0.
    const double scale = std::ldexp(1.0, bits - 1);
    const int shift = 32 - bits;
    integers.resize((size_t)numFrames * (size_t)channels);
    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* source = buffer.getReadPointer(ch, start);
        for (int i = 0; i < numFrames; ++i)
        {
            // NaN and infinities become silence, as neither has an integer value to convert to.
            const double value = std::isfinite(source[i]) ? source[i] : 0.0;
            // The positive side has one step less: at 16 bits 1.0 gives 32768 and is limited to
            // 32767, while -1.0 keeps -32768.
            const auto step = juce::jlimit(-scale, scale - 1.0, std::round(value * scale));
            // The shift is done unsigned so that negative steps keep their bit pattern: -1 at 16
            // bits becomes 0xffff0000, which libsndfile narrows back to -1.
            integers[(size_t)i * (size_t)channels + (size_t)ch] =
                (int)((std::uint32_t)(std::int32_t)step << shift);
        }
    }
    checkWritten(sf_writef_int(handle.get(), integers.data(), numFrames), numFrames);
}

void SoundFileWriter::writeFloats(const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    const int channels = target.numChannels;
    floats.resize((size_t)numFrames * (size_t)channels);
    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* source = buffer.getReadPointer(ch, start);
        // Unlike the integer path, this one neither limits nor replaces values: samples beyond
        // full scale go to libsndfile as they are.
        for (int i = 0; i < numFrames; ++i)
            floats[(size_t)i * (size_t)channels + (size_t)ch] = source[i];
    }
    checkWritten(sf_writef_float(handle.get(), floats.data(), numFrames), numFrames);
}

void SoundFileWriter::checkWritten(sf_count_t written, int numFrames)
{
    // The lossy encoders report every frame as taken even where the bytes were not written:
    // their failures show in the handle's error only.
    if (written != numFrames || sf_error(handle.get()) != SF_ERR_NO_ERROR)
        failWriting();
}

void SoundFileWriter::close()
{
    if (handle == nullptr)
        return;
    sf_write_sync(handle.get());
    // Checked while the handle is still open, because the reason for a failure can only be read
    // from it.
    if (sf_error(handle.get()) != SF_ERR_NO_ERROR)
        failWriting();
    // release() gives up ownership first, so the deleter cannot close the handle a second time. It
    // also makes a later close() return at once.
    if (sf_close(handle.release()) != 0)
        throw FileFailure("write error on " + target.shownName);
    // A RIFF chunk of odd size is followed by a pad byte.
    const auto dataBytes =
        framesWritten * streamedwav::bytesPerFrame(target.format.sndfileFormat, target.numChannels);
    const char pad = 0;
    // Three mono 8-bit frames make 3 data bytes and need the pad, which the header's RIFF size
    // already counts. The descriptor is still open here because openSoundFile tells libsndfile not
    // to close it. A stream of unstated length gets no pad.
    if (streamedWav && target.numFrames && dataBytes % 2 != 0 && !writeToStandardOutput(&pad, 1))
        throw FileFailure("write error on standard output: " + std::string(std::strerror(errno)));
}

void SoundFileWriter::failWriting() const
{
    throw FileFailure("write error on " + target.shownName + ": " + sf_strerror(handle.get()));
}
} // namespace velq::cli
