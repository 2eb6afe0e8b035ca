// A program outside the tree, built against the installed library: converts its input and
// says how the job ended, in the library's own words; the rule is chosen by the input's name.
// Usage: pardovex-consumer INPUT OUTPUT [FIELD [READER]] (READER: pardovex-hdf-reader's path;
// without it, the default beside the program or in ../libexec/pardovex/)
#include "pardovex/Conversion.h"
#include "pardovex/MappingRule.h"
#include "pardovex/Messages.h"
#include "pardovex/Program.h"
#include "pardovex/Utf8Paths.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "Uso: pardovex-consumer ENTRADA SAÍDA [CAMPO [LEITOR]]\n");
        return 2;
    }
    pardovex::ConvertOptions options;
    options.chooseRule = pardovex::ChooseMappingRule; // by the input's name, as the front ends do
    if (argc > 3)
        options.field = argv[3];
    if (argc > 4)
        pardovex::SetGranuleReaderPath(pardovex::PathFromUtf8(argv[4]));
    pardovex::ConvertResult result =
        pardovex::Convert(pardovex::PathFromUtf8(argv[1]), pardovex::PathFromUtf8(argv[2]), options);
    if (!result.Ok()) {
        std::fprintf(stderr, "pardovex-consumer: %s\n", pardovex::ResultMessage(result).c_str());
        return 1;
    }
    return 0;
}
