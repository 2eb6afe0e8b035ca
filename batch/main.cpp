// pardovex-batch: the dialog's conversion job for scripts and clusters.
#include "BatchOptions.h"
#include "BatchRun.h"
#include "Console.h"
#include "GranuleList.h"
#include "TerminalText.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    PrepareConsole();
    std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    // These point into the strings' own buffers, so arguments must neither grow nor go away while
    // the parser uses them.
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    // Ends the array with a null as argv's does; the count passed below is that of arguments and
    // leaves it out.
    pointers.push_back(nullptr);
    BatchOptions options;
    std::string error;
    ParseResult parsed = ParseBatchOptions(static_cast<int>(arguments.size()), pointers.data(), options, error);
    if (parsed != ParseResult::Ok) {
        // The hint about --help follows only a usage error; an unreadable list gets its message
        // alone, though both exit with 2.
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
    // Listing has its own path, and its result, like RunBatch's, is the exit code.
    if (options.list)
        return ListGranules(options);
    return RunBatch(options);
}
