// A stand-in for pardovex-hdf-reader that blocks, as the real one did on a FIFO a granule
// named: it ends with its parent as the reader does, writes its process id to GRANULE.reader
// for the test, and waits for ever.
#include "ReaderConfinement.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4 || !DieWithParent(static_cast<pid_t>(std::atol(argv[1]))))
        return 2;
    {
        std::ofstream(std::string(argv[3]) + ".reader") << getpid() << '\n';
    }
    for (;;)
        pause();
}
