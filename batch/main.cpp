// pardovex-batch: the dialog's conversion job for scripts and clusters.
#include "BatchOptions.h"
#include "BatchRun.h"
#include "GranuleList.h"
#include "TerminalText.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    // The character set, and the language of the system's reasons in failure lines
    // (strerror): nothing here formats numbers or dates by the locale, and loading every
    // category takes longer than converting a small file.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    BatchOptions options;
    std::string error;
    ParseResult parsed = ParseBatchOptions(argc, argv, options, error);
    if (parsed != ParseResult::Ok) {
        std::fprintf(stderr, "pardovex-batch: %s\n%s", ForTerminal(error).c_str(),
                     parsed == ParseResult::UsageError ? "Use 'pardovex-batch --help' para ver as opções.\n" : "");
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
    if (options.list)
        return ListGranules(options);
    return RunBatch(options);
}
