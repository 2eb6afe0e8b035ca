/*
 * Offers the shared output name completion to callers inside the namespace.
 */
#include "pardovex/OutputName.h"

#include "files/FileIdentity.h"

namespace pardovex {

std::filesystem::path CompleteOutputPath(const std::filesystem::path& output)
{
    return ::CompleteOutputPath(output);
}

} // namespace pardovex
