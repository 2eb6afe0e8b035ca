/*
 * Builds a path's FileKey from the four parts of the key it looks up.
 */
#include "pardovex/FileKey.h"

#include "files/FileIdentity.h"

namespace pardovex {

FileKey KeyOf(const std::filesystem::path& path)
{
    const ::FileKey key = ::KeyOf(path);
    return {key.exists, key.device, key.inode, key.path};
}

} // namespace pardovex
