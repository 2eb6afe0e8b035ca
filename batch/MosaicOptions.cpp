/*
 * Sorts the operands of a mosaic into inputs and output, by whether an output folder was given and
 * whether the inputs come from a list. The operands are checked first and the list is read last,
 * into options.inputs, which is empty by then whenever there is a list.
 */
#include "MosaicOptions.h"

#include "InputList.h"

ParseResult TakeMosaicOperands(BatchOptions& options, std::string& error)
{
    if (options.list) {
        error = "--mosaic e --list não se combinam";
        return ParseResult::UsageError;
    }
    const bool fromList = !options.filesFrom.empty();
    if (options.outputFolder.empty()) {
        if (options.inputs.empty()) {
            error = "falta a SAÍDA do mosaico (ou -o PASTA, para um mosaico por grupo)";
            return ParseResult::UsageError;
        }
        // Given a.tif b.tif out.tif, this leaves a.tif and b.tif as inputs; back() and pop_back()
        // need the emptiness test above.
        options.output = options.inputs.back();
        options.inputs.pop_back();
        if (fromList && !options.inputs.empty()) {
            error = "com --files-from, as entradas vêm só da lista: argumento a mais '" + options.inputs.front() + "'";
            return ParseResult::UsageError;
        }
        if (!fromList && options.inputs.empty()) {
            error = "faltam argumentos: informe as ENTRADAs e a SAÍDA do mosaico";
            return ParseResult::UsageError;
        }
        // The plan for a single output takes only the first field, so a second would be dropped
        // silently.
        if (options.fields.size() > 1) {
            error = "com SAÍDA, só um --field: para um mosaico por campo, use -o PASTA";
            return ParseResult::UsageError;
        }
    } else if (fromList && !options.inputs.empty()) {
        error = "com --files-from, as entradas vêm só da lista: argumento a mais '" + options.inputs.front() + "'";
        return ParseResult::UsageError;
    } else if (!fromList && options.inputs.empty()) {
        error = "nenhum arquivo de entrada";
        return ParseResult::UsageError;
    }
    if (fromList && !ReadInputList(options.filesFrom, options.nullSeparated, options.inputs, error))
        return ParseResult::ListUnreadable;
    return ParseResult::Ok;
}
