// pardovex-mosaic-bench [--field=FIELD] OUTPUT.tif INPUT...: one mosaic of the inputs through
// the library, with the front ends' letter test, for bench/mosaic.sh.
#include "pardovex/Conversion.h"
#include "pardovex/Messages.h"
#include "pardovex/Utf8Paths.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    pardovex::ConvertOptions options;
    options.chooseRule = pardovex::ChooseMappingRule;
    // The index of the output path; the inputs start one after it. The field option, when present,
    // moves it to 2.
    int first = 1;
    if (argc > 1 && std::string(argv[1]).rfind("--field=", 0) == 0)
        options.field = std::string(argv[first++]).substr(8);
    // Counts the output and at least one input: --field=X OUT A gives argc 4 and first 2, so 2
    // remain and the run goes on.
    if (argc - first < 2) {
        std::fprintf(stderr, "uso: pardovex-mosaic-bench [--field=CAMPO] SAIDA.tif ENTRADA...\n");
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = first + 1; i < argc; ++i)
        inputs.push_back(pardovex::PathFromUtf8(argv[i]));
    const pardovex::ConvertResult result = pardovex::Convert(inputs, pardovex::PathFromUtf8(argv[first]), options);
    // A failed conversion exits with 1, apart from the 2 of a wrong command line.
    if (!result.Ok()) {
        std::fprintf(stderr, "pardovex-mosaic-bench: %s: %s\n", result.file.string().c_str(),
                     pardovex::ResultMessage(result).c_str());
        return 1;
    }
    return 0;
}
