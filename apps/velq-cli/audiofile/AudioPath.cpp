/*
 * Turns a command-line argument into a file or a standard stream and words it for messages,
 * reports and scripts. The standardStream flag decides every wording; a stream leaves the file
 * empty and relies on its direction to tell input from output.
 */
#include "audiofile/AudioPath.h"

#include <sys/stat.h>
#include <unistd.h>

namespace velq::cli
{
namespace
{
constexpr const char* standardStreamArgument = "-";
} // namespace

AudioPath::AudioPath(const juce::File& fileToUse, Direction directionToUse)
    : file(fileToUse), direction(directionToUse)
{
}

AudioPath AudioPath::fromArgument(const juce::String& argument, Direction direction)
{
    if (argument == standardStreamArgument)
    {
        AudioPath stream;
        stream.direction = direction;
        stream.standardStream = true;
        return stream;
    }
    return {juce::File::getCurrentWorkingDirectory().getChildFile(argument), direction};
}

std::string AudioPath::quoted() const
{
    return standardStream ? describe().toStdString()
                          : "'" + file.getFullPathName().toStdString() + "'";
}

juce::String AudioPath::describe() const
{
    if (!standardStream)
        return file.getFullPathName();
    return direction == Direction::input ? "standard input" : "standard output";
}

juce::String AudioPath::asArgument() const
{
    return standardStream ? juce::String(standardStreamArgument) : file.getFullPathName();
}

juce::String AudioPath::shortName() const
{
    return standardStream ? describe() : file.getFileName();
}

bool AudioPath::operator==(const AudioPath& other) const
{
    // Two streams both have an empty file, so the direction is what keeps "-" as input apart from
    // "-" as output.
    return standardStream == other.standardStream && direction == other.direction &&
           file == other.file;
}

bool standardOutputIsRegularFile()
{
    struct stat status
    {
    };
    // Asks about the open descriptor, so a shell redirection to a file counts; a failing fstat
    // counts as not regular.
    return fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode);
}
} // namespace velq::cli
