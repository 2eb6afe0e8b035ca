// pardovex-batch: the dialog's conversion job for scripts and clusters.
#include "BatchOptions.h"
#include "BatchRun.h"
#include "TerminalText.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    // The character set only: nothing here formats by the locale, and loading every category
    // takes longer than converting a small file.
    std::setlocale(LC_CTYPE, "");
    BatchOptions options;
    std::string error;
    if (ParseBatchOptions(argc, argv, options, error) != ParseResult::Ok) {
        std::fprintf(stderr, "pardovex-batch: %s\nUse 'pardovex-batch --help' para ver as opções.\n",
                     ForTerminal(error).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(kBatchUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("pardovex-batch %s\n", PARDOVEX_VERSION);
        return 0;
    }
    return RunBatch(options);
}
