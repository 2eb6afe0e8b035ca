// pardovex-hdf-reader: the helper process that reads granules for the conversion job
// (HelperProcess.h), writing to its standard output, which is the job's pipe.
//
//   pardovex-hdf-reader field GRANULE FIELD     the field's description, then its rows
//   pardovex-hdf-reader list GRANULE            the granule's grids and fields
#include "HelperWork.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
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
    // A damaged file that crashes the libraries leaves no core file behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#ifndef PARDOVEX_HAS_SANITIZER
    // What the C library prints as such a crash ends the helper ("double free or
    // corruption") would reach the user beside the job's message, which says it all.
    // Sanitizer builds keep it: their reports of the program's code go there too.
    if (FILE* nothing = std::freopen("/dev/null", "w", stderr))
        (void)nothing;
#endif
    HelperPipe pipe(STDOUT_FILENO);
    if (argc == 4 && std::strcmp(argv[1], "field") == 0)
        SendField(pipe, argv[2], argv[3]);
    else if (argc == 3 && std::strcmp(argv[1], "list") == 0)
        SendListing(pipe, argv[2]);
    else
        return 2;
    return 0;
}
