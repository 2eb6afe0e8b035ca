/*
 * Keeps readers between jobs in a list of their thread, so that a later job on the same file can
 * take one over instead of starting another. A reader is owned either by the list or by the job
 * that took it, never by both. The list accepts readers only while the thread's count of
 * ReaderReuse objects is above zero, and is emptied when it falls back to zero.
 */
#include "ReaderPool.h"

#include <algorithm>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

struct IdleReader {
    GranuleIdentity granule;
    std::unique_ptr<ReaderProcess> reader;
};

struct ThreadReaders {
    unsigned reuses = 0;
    std::vector<IdleReader> idle; // the most recently kept last
};

thread_local ThreadReaders t_readers;

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool GranuleIdentity::operator==(const GranuleIdentity& other) const
{
    // The change time also tells apart a file rewritten at the same size whose modification time
    // was then set back.
    return device == other.device && inode == other.inode && size == other.size && SameTime(modified, other.modified) &&
           SameTime(changed, other.changed);
}

std::optional<GranuleIdentity> IdentityOf(const char* path)
{
    struct stat status;
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    GranuleIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modified = status.st_mtim;
    identity.changed = status.st_ctim;
    return identity;
}

ReaderReuse::ReaderReuse()
{
    ++t_readers.reuses;
}

ReaderReuse::~ReaderReuse()
{
    // Only the last of several nested objects empties the list.
    if (--t_readers.reuses == 0)
        t_readers.idle.clear(); // each reader ended and waited for
}

std::unique_ptr<ReaderProcess> TakeIdleReader(const GranuleIdentity& granule)
{
    std::vector<IdleReader>& idle = t_readers.idle;
    auto found =
        std::find_if(idle.begin(), idle.end(), [&](const IdleReader& kept) { return kept.granule == granule; });
    if (found == idle.end())
        return nullptr;
    std::unique_ptr<ReaderProcess> reader = std::move(found->reader);
    // The entry's pointer is already moved out, so this drops an empty entry and ends no reader.
    idle.erase(found);
    return reader;
}

void KeepIdleReader(std::unique_ptr<ReaderProcess> reader, const GranuleIdentity& granule)
{
    if (t_readers.reuses == 0 || !reader)
        return;
    std::vector<IdleReader>& idle = t_readers.idle;
    // One reader a granule: another one kept for it is one too many.
    idle.erase(
        std::remove_if(idle.begin(), idle.end(), [&](const IdleReader& kept) { return kept.granule == granule; }),
        idle.end());
    // The front is the one kept longest ago: with room for two, keeping C after A and B ends A.
    if (idle.size() >= kIdleReadersPerThread)
        idle.erase(idle.begin());
    idle.push_back({granule, std::move(reader)});
}

std::size_t IdleReaders()
{
    return t_readers.idle.size();
}
