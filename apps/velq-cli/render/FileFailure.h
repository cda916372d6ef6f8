#pragma once

#include <stdexcept>

namespace velq::cli
{
/** Why one file of a render could not be done. The message names the file, so that a batch
    can print it as it stands and carry on with the other files. */
class FileFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
} // namespace velq::cli
