#include "BatchRun.h"

#include "BatchItem.h"
#include "Console.h"
#include "MosaicPlan.h"
#include "TerminalText.h"
#include "pardovex/Conversion.h"
#include "pardovex/FileKey.h"
#include "pardovex/Granule.h"
#include "pardovex/Messages.h"
#include "pardovex/OutputName.h"
#include "pardovex/Program.h"
#include "pardovex/Utf8Paths.h"

#include <tiffio.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

using pardovex::CompleteOutputPath;
using pardovex::ConversionProgress;
using pardovex::Convert;
using pardovex::ConvertOptions;
using pardovex::ConvertResult;
using pardovex::FieldOutputName;
using pardovex::FileKey;
using pardovex::GranuleField;
using pardovex::GranuleGrid;
using pardovex::GranuleReaderReuse;
using pardovex::IsGranule;
using pardovex::KeyOf;
using pardovex::PathFromUtf8;
using pardovex::ReadGranuleContents;
using pardovex::RemoveTemporaryFilesOnSignals;
using pardovex::ResultMessage;
using pardovex::Utf8Path;

namespace {

// Where the job stands, published for the terminal line.
class ItemProgress : public ConversionProgress {
public:
    explicit ItemProgress(BatchItem& item) : m_item(item) {}
    void Begin(std::uint32_t rows) override
    {
        m_item.rows.store(rows > INT_MAX ? INT_MAX : static_cast<int>(rows), std::memory_order_relaxed);
        m_item.rowsDone.store(0, std::memory_order_relaxed);
    }
    void Row() override { m_item.rowsDone.fetch_add(1, std::memory_order_relaxed); }
    void End() override { m_item.rowsDone.store(0, std::memory_order_relaxed); }

private:
    BatchItem& m_item;
};

// The TIFF library's reports as its own handlers print them, but each in one write, so that
// the reports of jobs on other threads cannot break them, or the lines naming failed files.
void ReportWholeLine(const char* module, const char* kind, const char* format, va_list arguments)
{
    char line[1024];
    int used = std::snprintf(line, sizeof line, "%s%s%s", module ? module : "", module ? ": " : "", kind);
    if (used < 0 || static_cast<std::size_t>(used) >= sizeof line)
        used = 0;
    std::vsnprintf(line + used, sizeof line - used, format, arguments);
    std::string text = ForTerminal(line) + ".\n";
    WriteErrorLine(text);
}

void ReportLibraryError(const char* module, const char* format, va_list arguments)
{
    ReportWholeLine(module, "", format, arguments);
}

void ReportLibraryWarning(const char* module, const char* format, va_list arguments)
{
    ReportWholeLine(module, "Warning, ", format, arguments);
}

class Reporter {
public:
    Reporter(std::vector<std::unique_ptr<BatchItem>>& items, bool quiet)
        : m_items(items), m_quiet(quiet), m_showProgress(!quiet && isatty(STDERR_FILENO))
    {
        // The standard library reports a thread it cannot start by throwing; the batch then
        // runs without the progress line.
        if (m_showProgress) {
            try {
                m_painter = std::thread([this] { PaintLoop(); });
            } catch (const std::system_error&) {
            }
        }
    }
    ~Reporter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_wake.notify_all();
        if (m_painter.joinable())
            m_painter.join();
        std::lock_guard lock(m_mutex);
        ClearLine();
        // One file's line says it all; a batch, or a file left as it was, gets the count.
        if (!m_quiet && (m_items.size() != 1 || m_skipped)) {
            std::printf("Convertidos: %zu, pulados (a saída já existia): %zu, com falha: %zu\n",
                        m_done - m_skipped - m_failed, m_skipped, m_failed);
            std::fflush(stdout);
        }
    }

    void Skipped(const BatchItem& item)
    {
        std::lock_guard lock(m_mutex);
        ClearLine();
        ++m_done;
        ++m_skipped;
        if (!m_quiet) {
            std::printf("%s -> %s (já existia)\n", ForTerminal(item.display).c_str(), ForTerminal(item.output).c_str());
            std::fflush(stdout);
        }
    }

    // One line per failure, as GNU programs write them: the program, the file the failure
    // concerns, what failed and, where a system call failed, the system's reason.
    void ReportFailure(const std::string& file, const std::string& message, int systemError = 0)
    {
        std::lock_guard lock(m_mutex);
        ClearLine();
        ++m_done;
        ++m_failed;
        std::string line = "pardovex-batch: " + ForTerminal(file) + ": " + ForTerminal(message);
        if (systemError != 0) {
            line += ": ";
            line += ForTerminal(SystemErrorText(systemError));
        }
        line += '\n';
        WriteErrorLine(line);
    }

    void Converted(const BatchItem& item)
    {
        std::lock_guard lock(m_mutex);
        ClearLine();
        ++m_done;
        if (!m_quiet) {
            // A closed standard output fails here without ending the batch: its results are the files.
            std::printf("%s -> %s\n", ForTerminal(item.display).c_str(), ForTerminal(item.output).c_str());
            std::fflush(stdout);
        }
    }

    std::size_t Failed() const { return m_failed; }

private:
    void ClearLine()
    {
        if (m_lineShown) {
            std::fputs("\r\033[K", stderr);
            m_lineShown = false;
        }
    }

    void PaintLoop()
    {
        std::unique_lock lock(m_mutex);
        while (!m_finished) {
            m_wake.wait_for(lock, std::chrono::milliseconds(200));
            if (m_finished)
                break;
            // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "literal" + string
            // temporaries, wrongly.
            std::string line = "[";
            line += std::to_string(m_done);
            line += '/';
            line += std::to_string(m_items.size());
            line += ']';
            for (const auto& item : m_items) {
                if (!item->running.load())
                    continue;
                int rows = item->rows.load();
                int percent = rows > 0 ? static_cast<int>(100LL * item->rowsDone.load() / rows) : 0;
                line += ' ';
                line += ForTerminal(item->shortName.empty() ? Utf8Path(PathFromUtf8(item->display).filename())
                                                            : item->shortName);
                line += ' ';
                line += std::to_string(percent);
                line += '%';
                if (line.size() > 160)
                    break;
            }
            std::fprintf(stderr, "\r\033[K%s", line.c_str());
            std::fflush(stderr);
            m_lineShown = true;
        }
    }

    std::vector<std::unique_ptr<BatchItem>>& m_items;
    const bool m_quiet;
    const bool m_showProgress;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_painter;
    bool m_finished = false;
    bool m_lineShown = false;
    std::size_t m_done = 0;
    std::size_t m_skipped = 0;
    std::size_t m_failed = 0;
};

// One item per input, but for granules without a single output file: one per field asked
// for (--field), or per convertible field, each named after the granule and the field,
// beside the granule or in the output folder.
std::vector<std::unique_ptr<BatchItem>> ExpandGranules(const BatchOptions& options, bool intoFolder,
                                                       const std::filesystem::path& folder)
{
    std::vector<std::unique_ptr<BatchItem>> items;
    auto add = [&](std::size_t index, std::string field, std::string output, std::string refusal = "") {
        auto item = std::make_unique<BatchItem>();
        item->inputIndex = index;
        item->input = options.inputs[index];
        item->display = field.empty() ? item->input : item->input + ":" + field;
        item->field = std::move(field);
        item->output = std::move(output);
        item->refusal = std::move(refusal);
        items.push_back(std::move(item));
    };
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::filesystem::path input = PathFromUtf8(options.inputs[i]);
        const bool granule = IsGranule(input);
        if (!granule || (!intoFolder && !options.output.empty())) {
            add(i, granule && !options.fields.empty() ? options.fields.front() : "",
                intoFolder ? Utf8Path(folder / input.filename()) : options.output);
            continue;
        }
        // Beside the granule without an output folder.
        const std::filesystem::path place = intoFolder ? folder : input.parent_path();
        std::vector<std::string> selectors = options.fields;
        std::vector<GranuleGrid> grids;
        if (selectors.empty()) {
            // A granule that cannot be listed is left to the job, which says why.
            if (!ReadGranuleContents(input, grids)) {
                add(i, "", Utf8Path(place / FieldOutputName(input, "campo")));
                continue;
            }
            for (const GranuleGrid& grid : grids)
                for (const GranuleField& field : grid.fields)
                    if (field.convertible)
                        selectors.push_back(field.selector);
            if (selectors.empty())
                add(i, "", "", "nenhum campo int16 ou uint16 no granulo");
        }
        for (const std::string& selector : selectors)
            add(i, selector, Utf8Path(place / FieldOutputName(input, selector)));
    }
    return items;
}

// "NAME.tif" as "NAME.bitsLO-HI.tif": the output of one bit field of the input.
std::string BitFieldOutput(const std::string& output, const pardovex::BitRange& bits)
{
    const std::filesystem::path path = PathFromUtf8(output);
    const std::string range = ".bits" + std::to_string(bits.lo) + "-" + std::to_string(bits.hi);
    const std::string extension = Utf8Path(path.extension());
    return Utf8Path(path.parent_path() / PathFromUtf8(Utf8Path(path.stem()) + range + extension));
}

// With --bits, each item becomes one per bit field, named after it; one output named on the
// command line for one bit field keeps its name.
std::vector<std::unique_ptr<BatchItem>> ExpandBitFields(const BatchOptions& options,
                                                        std::vector<std::unique_ptr<BatchItem>> items, bool intoFolder)
{
    if (options.bits.empty())
        return items;
    const bool keepName = !intoFolder && !options.output.empty() && options.bits.size() == 1;
    std::vector<std::unique_ptr<BatchItem>> expanded;
    for (std::unique_ptr<BatchItem>& item : items) {
        for (const pardovex::BitRange& bits : options.bits) {
            auto one = std::make_unique<BatchItem>();
            one->input = item->input;
            one->field = item->field;
            one->display = item->display;
            one->output = item->output.empty() || keepName ? item->output : BitFieldOutput(item->output, bits);
            one->refusal = item->refusal;
            one->inputIndex = item->inputIndex;
            one->bits = bits;
            expanded.push_back(std::move(one));
        }
    }
    return expanded;
}

// Decides every output before the first file converts: no two inputs may land on one file,
// and no output may be, or link to, another input of the batch (its own input the job
// refuses by itself). With -n, an input whose output is a file already is skipped: outputs
// appear only complete, renamed into place at the end, so a file there is a finished one.
std::vector<std::unique_ptr<BatchItem>> PlanItems(const BatchOptions& options)
{
    if (options.mosaic)
        return PlanMosaics(options);
    std::vector<std::unique_ptr<BatchItem>> items;
    // An existing folder as the one output takes the input by its name, as cp and mv do.
    std::error_code error;
    const bool intoFolder =
        !options.outputFolder.empty() || std::filesystem::is_directory(PathFromUtf8(options.output), error);
    const std::filesystem::path folder =
        PathFromUtf8(options.outputFolder.empty() ? options.output : options.outputFolder);
    std::vector<FileKey> inputKeys;
    std::map<FileKey, std::size_t> inputs;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        inputKeys.push_back(KeyOf(PathFromUtf8(options.inputs[i])));
        inputs.emplace(inputKeys.back(), i);
    }
    std::map<FileKey, std::size_t> outputs;
    for (std::unique_ptr<BatchItem>& planned :
         ExpandBitFields(options, ExpandGranules(options, intoFolder, folder), intoFolder)) {
        auto item = std::move(planned);
        const std::size_t i = item->inputIndex;
        if (!item->refusal.empty()) {
            items.push_back(std::move(item));
            continue;
        }
        // Completed here, once: the job takes the name as it stands.
        item->output = Utf8Path(CompleteOutputPath(PathFromUtf8(item->output)));
        const std::string& completed = item->output;
        FileKey output = KeyOf(PathFromUtf8(completed));
        auto sameAsInput = inputs.find(output);
        if (sameAsInput != inputs.end() && inputKeys[i] != output) {
            item->refusal = "a saída " + completed + " é o arquivo de entrada " + options.inputs[sameAsInput->second];
        } else if (auto [earlier, added] = outputs.emplace(output, items.size()); !added) {
            item->refusal = "a saída " + completed + " é a mesma de " + items[earlier->second]->display;
        } else if (options.noClobber && output != inputKeys[i]) {
            std::error_code error;
            item->skipped = std::filesystem::is_regular_file(PathFromUtf8(completed), error);
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<std::filesystem::path> MosaicPaths(const BatchItem& item)
{
    std::vector<std::filesystem::path> paths;
    for (const std::string& input : item.mosaic)
        paths.push_back(PathFromUtf8(input));
    return paths;
}

// What a failure line names: the input the job names (a granule's with its field), or the
// output or temporary it names.
std::string FailureFile(const BatchItem& item, const ConvertResult& result)
{
    if (result.file.empty() || (item.mosaic.empty() && result.file == PathFromUtf8(item.input)))
        return item.display;
    for (std::size_t i = 0; i < item.mosaic.size(); ++i)
        if (result.file == PathFromUtf8(item.mosaic[i]))
            return item.mosaicShown[i];
    return Utf8Path(result.file);
}

} // namespace

int RunBatch(const BatchOptions& options)
{
    RemoveTemporaryFilesOnSignals();
    // A granule's fields are items of their own: each thread's reader of a granule, from the
    // listing on, reads its next field, and all end with the batch.
    GranuleReaderReuse reuse;
    std::vector<std::unique_ptr<BatchItem>> items = PlanItems(options);
    unsigned workers = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    if (workers > items.size())
        workers = static_cast<unsigned>(items.size());

    ConvertOptions convertOptions;
    convertOptions.fillMask = options.fillMask;
    // The rule given, or else the letter test, as the dialog chooses it.
    if (options.rule)
        convertOptions.rule = *options.rule;
    else
        convertOptions.chooseRule = pardovex::ChooseMappingRule;
    convertOptions.region = options.region;
    convertOptions.quality.mask = options.mask;
    convertOptions.quality.qualityField = options.qualityField;
    convertOptions.quality.qualityFile = PathFromUtf8(options.qualityFile);
    convertOptions.reprojection = options.reprojection;

    TIFFSetErrorHandler(ReportLibraryError);
    // -q silences the library's warnings (tags it does not know, say), never its errors.
    TIFFSetWarningHandler(options.quiet ? nullptr : ReportLibraryWarning);

    Reporter reporter(items, options.quiet);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        GranuleReaderReuse threadReuse;
        for (std::size_t index; (index = next.fetch_add(1)) < items.size();) {
            BatchItem& item = *items[index];
            if (!item.refusal.empty()) {
                reporter.ReportFailure(item.concerns.empty() ? item.display : item.concerns, item.refusal);
                continue;
            }
            if (item.skipped) {
                reporter.Skipped(item);
                continue;
            }
            ItemProgress progress(item);
            ConvertOptions itemOptions = convertOptions;
            itemOptions.progress = &progress;
            itemOptions.field = item.field;
            itemOptions.quality.bits = item.bits;
            item.running = true;
            ConvertResult result = item.mosaic.empty()
                                       ? Convert(PathFromUtf8(item.input), PathFromUtf8(item.output), itemOptions)
                                       : Convert(MosaicPaths(item), PathFromUtf8(item.output), itemOptions);
            item.running = false;
            if (result.Ok())
                reporter.Converted(item);
            else
                reporter.ReportFailure(FailureFile(item, result), ResultMessage(result), result.systemError);
        }
    };

    // A thread that cannot start (a limit on the user's processes, say) leaves the batch to
    // the ones that did, this one at least.
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < workers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    return reporter.Failed() ? 1 : 0;
}
