// pardovex-hdf-reader: the reader process that reads granules for the conversion job
// (ReaderProcess.h), writing to its standard output, which is the job's pipe.
//
//   pardovex-hdf-reader PARENT field GRANULE FIELD     the field's description, then its rows
//   pardovex-hdf-reader PARENT list GRANULE            the granule's grids and fields
//
// and after either, the other fields of the granule the job asks for on its standard input
// (ReaderService.h). PARENT is the job's process: the reader ends with it (ReaderConfinement.h).
#include "ReaderConfinement.h"
#include "ReaderService.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PARDOVEX_HAS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARDOVEX_HAS_SANITIZER 1
#endif
#endif

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    char* end = nullptr;
    const long parent = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || parent <= 1 || !DieWithParent(static_cast<pid_t>(parent)))
        return 2;
    LimitReaderResources();
#ifndef PARDOVEX_HAS_SANITIZER
    // What the C library prints as such a crash ends the helper ("double free or
    // corruption") would reach the user beside the job's message, which says it all.
    // Sanitizer builds keep it: their reports of the program's code go there too.
    if (FILE* nothing = std::freopen("/dev/null", "w", stderr))
        (void)nothing;
#endif
    const char* granule = argv[3];
    if (!ConfineBeforeOpening(granule))
        return 3;
    ReaderPipe pipe(STDOUT_FILENO);
    const bool field = argc == 5 && std::strcmp(argv[2], "field") == 0;
    if (!field && !(argc == 4 && std::strcmp(argv[2], "list") == 0))
        return 2;
    ServeGranule(pipe, STDIN_FILENO, granule, !field, field ? argv[4] : "", ConfineAfterOpening);
    return 0;
}
