// What the granule reader (pardovex-hdf-reader) may still do once it runs HDF4 and HDF-EOS on
// a file that may have been made to take them over: read the granule, write to its pipe,
// and nothing of the user's beyond. Linux only: the Windows program reads no granule.
#pragma once

#include <cstdint>
#include <sys/types.h>

// The reader's address space and processor time. Address space is left alone in sanitizer
// builds, which reserve terabytes of it.
inline constexpr std::uint64_t kReaderAddressSpace = std::uint64_t{2} << 30;
inline constexpr unsigned kReaderProcessorSeconds = 300;
void LimitReaderResources();

// Ends this process the moment its parent, the job that started it, ends, and at once when
// that has already happened: false then, and the reader goes no further.
bool DieWithParent(pid_t parent);

// Before the libraries look at the granule, which they open several times over (the
// signature, SDstart, GDopen, GDinqgrid): no file is created, written, renamed or removed,
// no program started, no socket made, no other process touched; where the kernel has
// Landlock, no file but the granule is opened at all. False when the filter could not be
// installed, and the reader must not go on.
bool ConfineBeforeOpening(const char* granulePath);

// Once the granule is open: no file is opened any more, which fails with EACCES (an
// external element of the granule then fails to read, as a damaged one does).
bool ConfineAfterOpening();
