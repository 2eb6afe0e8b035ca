/*
 * Runs one conversion twice, each time with a progress listener that condenses the calls it gets
 * into a count, a running hash and, if asked, a list. Each run fills an EngineRun with the status,
 * the progress trace, the folder's entries and the output bytes, then removes a successful output
 * so that the next run can use the same path. The comparison works from those records alone, so it
 * needs neither the files nor the kept steps.
 */
#include "BothEngines.h"

#include "TestFiles.h"

#include <cstdio>
#include <filesystem>
#include <thread>

using namespace pardovex;

namespace {

class TracingProgress : public ConversionProgress {
public:
    TracingProgress(EngineRun& run, bool keep) : m_run(run), m_keep(keep) {}

    void Begin(std::uint32_t rows) override { Trace({ProgressStep::Begin, rows}); }
    void Row() override { Trace({ProgressStep::Row}); }
    void End() override { Trace({ProgressStep::End}); }

    // Called once the job has returned.
    void Finish()
    {
        // Looks at the whole sequence, so it must wait for the job to end: either no call came, or
        // exactly one Begin came first and exactly one End came last.
        m_run.endedAsBegun = m_run.stepCount == 0 || (m_begins == 1 && m_ends == 1 && m_first == ProgressStep::Begin &&
                                                      m_last == ProgressStep::End);
    }

private:
    void Trace(ProgressStep step)
    {
        if (std::this_thread::get_id() != m_caller)
            m_run.allOnCallingThread = false;
        // Tested before the increment takes effect, so m_first is set by the first call alone.
        if (m_run.stepCount++ == 0)
            m_first = step.kind;
        m_last = step.kind;
        m_begins += step.kind == ProgressStep::Begin;
        m_ends += step.kind == ProgressStep::End;
        // Mixes in the kind and the row count one after the other, so that a Begin with another
        // number of rows, or the same calls in another order, also change the hash.
        for (std::uint64_t value : {std::uint64_t{step.kind}, std::uint64_t{step.rows}})
            m_run.stepHash = (m_run.stepHash ^ value) * 0x100000001B3u;
        if (m_keep)
            m_run.steps.push_back(step);
    }

    EngineRun& m_run;
    bool m_keep;
    // Taken at construction, so the object must be built on the thread that then calls Convert.
    std::thread::id m_caller = std::this_thread::get_id();
    ProgressStep::Kind m_first = ProgressStep::Begin, m_last = ProgressStep::End;
    std::uint64_t m_begins = 0, m_ends = 0;
};

EngineRun RunOnce(const std::string& input, const std::string& output, Engine engine, const BothEnginesOptions& options)
{
    EngineRun run;
    run.stepHash = 0xCBF29CE484222325u;
    TracingProgress progress(run, options.keepSteps);
    // A copy, because the caller's options are shared by both runs and the engine and progress
    // differ.
    ConvertOptions conversion = options.conversion;
    conversion.engine = engine;
    conversion.progress = &progress;
    ConvertResult result = Convert(input, output, conversion);
    progress.Finish();
    run.status = result.status;
    // Falls back to the requested path when the result names none, so that the folder can be
    // listed after a failure too.
    const std::string path = result.output.empty() ? output : result.output.string();

    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::string inputName = std::filesystem::path(input).filename();
    // A file with the input's name in another folder still counts as left behind.
    const bool inputHere = std::filesystem::path(input).parent_path() == folder;
    for (const std::string& name : ListFolder(folder.empty() ? "." : folder.string()))
        if (!(inputHere && name == inputName))
            run.leftInFolder.push_back(name);
    if (run.status == ConvertStatus::Ok) {
        run.bytes = ReadFileBytes(path);
        if (options.inspect)
            options.inspect(path);
        std::remove(path.c_str());
    }
    return run;
}

} // namespace

BothEngineRuns ConvertWithBothEngines(const std::string& input, const std::string& output,
                                      const BothEnginesOptions& options)
{
    BothEngineRuns runs;
    runs.pipeline = RunOnce(input, output, Engine::Pipeline, options);
    runs.rowLoop = RunOnce(input, output, Engine::RowLoop, options);
    return runs;
}

std::string EnginesDisagree(const BothEngineRuns& runs)
{
    const EngineRun &fast = runs.pipeline, &plain = runs.rowLoop;
    if (fast.status != plain.status)
        return "the pipeline and the plain row loop end differently (" + std::to_string(static_cast<int>(fast.status)) +
               " and " + std::to_string(static_cast<int>(plain.status)) + ")";
    // Uses the count and hash, not the steps, so it also works when keepSteps is false.
    if (fast.stepCount != plain.stepCount || fast.stepHash != plain.stepHash)
        return "the pipeline and the plain row loop tell the progress differently (" + std::to_string(fast.stepCount) +
               " and " + std::to_string(plain.stepCount) + " steps)";
    if (fast.bytes != plain.bytes)
        return "the pipeline and the plain row loop write different files (" + std::to_string(fast.bytes.size()) +
               " and " + std::to_string(plain.bytes.size()) + " bytes)";
    return "";
}
