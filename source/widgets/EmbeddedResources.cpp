/*
 * Searches the generated resource list in order for an original file name and returns a pointer to
 * the embedded bytes, not a copy.
 */
#include "widgets/EmbeddedResources.h"

#include <cstring>

#if VELQ_HAS_BINARY_DATA
#include "VelqBinaryData.h"
#endif

namespace velq::ui
{

EmbeddedResource findEmbeddedResource(const char* originalFileName)
{
#if VELQ_HAS_BINARY_DATA
    for (int i = 0; i < VelqBinary::namedResourceListSize; ++i)
    {
        if (std::strcmp(VelqBinary::originalFilenames[i], originalFileName) != 0)
            continue;

        int size = 0;
        const char* data = VelqBinary::getNamedResource(VelqBinary::namedResourceList[i], size);
        // An empty match does not end the search.
        if (data != nullptr && size > 0)
            return {data, static_cast<std::size_t>(size)};
    }
#else
    (void)originalFileName;
#endif
    return {};
}

} // namespace velq::ui
