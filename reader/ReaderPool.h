// Granule readers (ReaderProcess.h) kept between the fields of one granule. Opening a granule
// is most of what a reader costs on a small field: HDF4 reads every data set's header when it
// opens the file. A reader that has sent a whole field stays, confined as it is, for the next
// field of the same file, while a ReaderReuse lives on the thread that started it (a reader
// ends with the thread that started it, so no other thread takes it).
#pragma once

#include "ReaderProcess.h"

#include <cstddef>
#include <ctime>
#include <memory>
#include <optional>
#include <sys/types.h>

// The file as it stands: a granule replaced, or written to, since its reader opened it has
// another identity, and is opened afresh.
struct GranuleIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool operator==(const GranuleIdentity& other) const;
};
std::optional<GranuleIdentity> IdentityOf(const char* path);

// While one lives on a thread, readers the thread's jobs are done with are kept, a few at a
// time; when the last one goes, they end.
class ReaderReuse {
public:
    ReaderReuse();
    ~ReaderReuse();
    ReaderReuse(const ReaderReuse&) = delete;
    ReaderReuse& operator=(const ReaderReuse&) = delete;
};

// Readers kept per thread: as many as the granules a thread's jobs take turns with.
inline constexpr std::size_t kIdleReadersPerThread = 2;

// A reader of this thread kept for that file, or null.
std::unique_ptr<ReaderProcess> TakeIdleReader(const GranuleIdentity& granule);
// Keeps a reader that waits for a request, at a clean end of what it sent, for the granule
// it read; ends it when no ReaderReuse lives on this thread.
void KeepIdleReader(std::unique_ptr<ReaderProcess> reader, const GranuleIdentity& granule);
// This thread's kept readers, for tests.
std::size_t IdleReaders();
