#include "BatchRun.h"

#include "ConvertFile.h"
#include "PendingOutput.h"

#include <tiffio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct BatchItem {
    std::string input;
    CString output;
    std::string refusal; // set when the item is refused before converting
    std::atomic<int> rowsDone{0};
    std::atomic<int> rows{0};
    std::atomic<bool> running{false};
};

// A progress bar that only publishes where the job stands, for the terminal line.
class ItemProgress : public ProgressView {
public:
    explicit ItemProgress(BatchItem& item) : m_item(item) {}
    void ShowProgress(int lower, int upper, int position) override
    {
        m_item.rows.store(upper - lower, std::memory_order_relaxed);
        m_item.rowsDone.store(position - lower, std::memory_order_relaxed);
    }

private:
    BatchItem& m_item;
};

// A path (or a report naming one) as one line: control characters, such as a newline in a
// file name, are written as escapes.
std::string ForOneLine(const std::string& path)
{
    std::string text;
    for (unsigned char c : path) {
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            text += escape;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// The TIFF library's reports as its own handlers print them, but each in one write, so that
// the reports of jobs on other threads cannot break them, or the lines naming failed files.
void ReportWholeLine(const char* module, const char* kind, const char* format, va_list arguments)
{
    char line[1024];
    int used = std::snprintf(line, sizeof line, "%s%s%s", module ? module : "", module ? ": " : "", kind);
    if (used < 0 || static_cast<std::size_t>(used) >= sizeof line)
        used = 0;
    std::vsnprintf(line + used, sizeof line - used, format, arguments);
    std::string text = ForOneLine(line) + ".\n";
    ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    (void)written; // nothing to do about a closed standard error stream
}

void ReportLibraryError(const char* module, const char* format, va_list arguments)
{
    ReportWholeLine(module, "", format, arguments);
}

void ReportLibraryWarning(const char* module, const char* format, va_list arguments)
{
    ReportWholeLine(module, "Warning, ", format, arguments);
}

// Interrupted (Ctrl+C, kill, a closed terminal), the process ends as the signal would, but
// first removes the temporary files of the conversions under way. The signals go to a
// thread of their own (sigwait), so the removal runs outside any signal handler. Signals
// that the process was started with ignored stay ignored.
void EndCleanlyOnSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t signals;
        sigemptyset(&signals);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction current;
            if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
                sigaddset(&signals, signal);
        }
        // Every thread started from here on inherits the mask.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        std::thread([signals] {
            int signal = 0;
            if (sigwait(&signals, &signal) != 0)
                return;
            PendingOutput::AbandonAll();
            std::signal(signal, SIG_DFL);
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, signal);
            pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
            raise(signal);
        }).detach();
    });
}

std::string FileNameOf(const std::string& path)
{
    std::string::size_type end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return path;
    std::string::size_type start = path.find_last_of('/', end);
    return path.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class Reporter {
public:
    Reporter(std::vector<std::unique_ptr<BatchItem>>& items, bool quiet)
        : m_items(items), m_quiet(quiet), m_showProgress(!quiet && isatty(STDERR_FILENO))
    {
        if (m_showProgress)
            m_painter = std::thread([this] { PaintLoop(); });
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
    }

    void Done(const BatchItem& item, ConvertStatus status, const char* message)
    {
        std::lock_guard lock(m_mutex);
        ClearLine();
        ++m_done;
        if (status != ConvertStatus::Ok || !item.refusal.empty()) {
            ++m_failed;
            std::fprintf(stderr, "pardovex-batch: %s: %s\n", ForOneLine(item.input).c_str(), message);
        } else if (!m_quiet) {
            std::printf("%s -> %s\n", ForOneLine(item.input).c_str(), ForOneLine(item.output.Str()).c_str());
            std::fflush(stdout);
        }
    }

    int Failed() const { return m_failed; }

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
                line += FileNameOf(item->input);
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
    int m_failed = 0;
};

std::vector<std::unique_ptr<BatchItem>> PlanItems(const BatchOptions& options)
{
    std::vector<std::unique_ptr<BatchItem>> items;
    std::set<std::string> outputs;
    for (const std::string& input : options.inputs) {
        auto item = std::make_unique<BatchItem>();
        item->input = input;
        if (options.outputFolder.empty()) {
            item->output = options.output;
        } else {
            item->output = options.outputFolder + "/" + FileNameOf(input);
            // Two inputs of the same name would overwrite each other's output.
            CString completed = item->output;
            CompleteOutputPath(completed);
            if (!outputs.insert(completed.Str()).second)
                item->refusal = "outro arquivo de entrada já é gravado em " + completed.Str();
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

int RunBatch(const BatchOptions& options)
{
    EndCleanlyOnSignals();
    std::vector<std::unique_ptr<BatchItem>> items = PlanItems(options);
    unsigned workers = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    if (workers > items.size())
        workers = static_cast<unsigned>(items.size());

    ConvertOptions convertOptions;
    convertOptions.rule = options.rule;

    TIFFSetErrorHandler(ReportLibraryError);
    if (TIFFSetWarningHandler(nullptr)) // unless silenced
        TIFFSetWarningHandler(ReportLibraryWarning);

    Reporter reporter(items, options.quiet);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t index; (index = next.fetch_add(1)) < items.size();) {
            BatchItem& item = *items[index];
            if (!item.refusal.empty()) {
                reporter.Done(item, ConvertStatus::Ok, item.refusal.c_str());
                continue;
            }
            ItemProgress view(item);
            CProgressCtrl progress;
            progress.AttachView(&view);
            item.running = true;
            ConvertStatus status = RunConversion(item.input, item.output, progress, convertOptions);
            item.running = false;
            reporter.Done(item, status, StatusMessage(status));
        }
    };

    std::vector<std::thread> threads;
    for (unsigned i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    return reporter.Failed() ? 1 : 0;
}
