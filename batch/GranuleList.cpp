/*
 * Lists what each input granule holds on standard output, descending from file to grid to field.
 * Each input is read into a fresh vector of grids, and its lines pass through ForTerminal before
 * they are printed. An input that cannot be listed is reported on standard error and sets the
 * status to 1, but the loop goes on to the next one.
 */
#include "GranuleList.h"

#include "TerminalText.h"
#include "pardovex/Granule.h"
#include "pardovex/Utf8Paths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using pardovex::GranuleField;
using pardovex::GranuleGrid;
using pardovex::IsGranule;
using pardovex::PathFromUtf8;
using pardovex::ReadGranuleContents;

namespace {

// Integers as integers, everything else as the shortest text that reads back the same.
std::string Number(double value)
{
    char text[32];
    if (value == static_cast<double>(static_cast<long long>(value)) && std::abs(value) < 1e18) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
        return text;
    }
    // Precision grows until the text parses back to the same double: 0.25 gives "0.2" at one
    // digit, which fails, then "0.25" at two. Seventeen significant digits are enough for any
    // finite double.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// The selector as the shell takes it back: in double quotes, or in single quotes where it
// holds what double quotes would not keep.
std::string ShellQuoted(const std::string& text)
{
    if (text.find_first_of("\"$`\\!") == std::string::npos)
        return "\"" + text + "\"";
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the text closes the quoting, adds
    // an escaped quote and opens it again: a$'b becomes 'a$'\''b'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void PrintField(const GranuleField& field)
{
    std::string line = "    \"" + field.name + "\"  " + std::to_string(field.width) + " x " +
                       std::to_string(field.height) + "  " + field.type;
    // The test is for the presence of a fill value, not its amount, so a fill of 0 prints as 0 and
    // only an absent one as "-".
    line += "  preenchimento " + (field.fillValue ? Number(*field.fillValue) : std::string("-"));
    line += "  faixa válida " + (field.validRange
                                     ? Number(field.validRange->first) + ".." + Number(field.validRange->second)
                                     : std::string("-"));
    line += field.convertible ? "  convertível" : "  não convertível";
    if (field.convertible && field.selector != field.name)
        line += " (--field=" + ShellQuoted(field.selector) + ")";
    std::printf("%s\n", ForTerminal(line).c_str());
    for (const std::string& ignored : field.ignoredAttributes)
        std::printf("%s\n", ForTerminal("      " + ignored).c_str());
}

} // namespace

int ListGranules(const BatchOptions& options)
{
    int status = 0;
    for (const std::string& input : options.inputs) {
        std::vector<GranuleGrid> grids;
        const std::filesystem::path path = PathFromUtf8(input);
        // The order matters: a file that is no granule never reaches ReadGranuleContents. The
        // message asks IsGranule again to tell the two failures apart.
        if (!IsGranule(path) || !ReadGranuleContents(path, grids)) {
            std::fprintf(stderr, "pardovex-batch: %s: %s\n", ForTerminal(input).c_str(),
                         IsGranule(path) ? "Erro no arquivo" : "não é um arquivo HDF-EOS");
            status = 1;
            continue;
        }
        std::printf("%s\n", ForTerminal(input).c_str());
        for (const GranuleGrid& grid : grids) {
            std::string line = "  grade \"" + grid.name + "\"  " + std::to_string(grid.width) + " x " +
                               std::to_string(grid.height) + "  " + grid.projection;
            std::printf("%s\n", ForTerminal(line).c_str());
            for (const GranuleField& field : grid.fields)
                PrintField(field);
        }
    }
    std::fflush(stdout);
    return status;
}
