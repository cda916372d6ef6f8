#pragma once

#include <cstddef>

namespace velq::ui
{

// Bytes of a file embedded in the plug-in binary, found by its original file name
// (for example "knob-large-skirted.png"). Empty when the file was not embedded.
struct EmbeddedResource
{
    const void* data = nullptr;
    std::size_t size = 0;

    bool isEmpty() const noexcept { return data == nullptr || size == 0; }
};

EmbeddedResource findEmbeddedResource(const char* originalFileName);

} // namespace velq::ui
