#include "BothEngines.h"

#include "TestFiles.h"

#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

class TracingView : public ProgressView {
public:
    TracingView(EngineRun& run, bool keep) : m_run(run), m_keep(keep) {}

    void OnProgressMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (std::this_thread::get_id() != m_caller)
            m_run.allOnCallingThread = false;
        ++m_run.messageCount;
        for (std::uint64_t value : {std::uint64_t{message}, std::uint64_t{wParam}, static_cast<std::uint64_t>(lParam)})
            m_run.messageHash = (m_run.messageHash ^ value) * 0x100000001B3u;
        if (m_keep)
            m_run.messages.push_back({message, wParam, lParam});
    }
    void ShowProgress(int, int, int) override {}

private:
    EngineRun& m_run;
    bool m_keep;
    std::thread::id m_caller = std::this_thread::get_id();
};

EngineRun RunOnce(const std::string& input, const std::string& output, Engine engine, const BothEnginesOptions& options)
{
    EngineRun run;
    run.messageHash = 0xCBF29CE484222325u;
    TracingView view(run, options.keepMessages);
    CProgressCtrl progress;
    progress.AttachView(&view);
    ConvertOptions conversion = options.conversion;
    conversion.engine = engine;
    CString path = output.c_str();
    run.status = ConvertThroughBar(input.c_str(), path, progress, conversion);
    run.finalPosition = progress.GetPos();

    const std::filesystem::path folder = std::filesystem::path(path.Str()).parent_path();
    const std::string inputName = std::filesystem::path(input).filename();
    const bool inputHere = std::filesystem::path(input).parent_path() == folder;
    for (const std::string& name : ListFolder(folder.empty() ? "." : folder.string()))
        if (!(inputHere && name == inputName))
            run.leftInFolder.push_back(name);
    if (run.status == ConvertStatus::Ok) {
        run.bytes = ReadFileBytes(path.Str());
        if (options.inspect)
            options.inspect(path.Str());
        std::remove(path.Str().c_str());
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
    if (fast.messageCount != plain.messageCount || fast.messageHash != plain.messageHash)
        return "the pipeline and the plain row loop drive the bar differently (" + std::to_string(fast.messageCount) +
               " and " + std::to_string(plain.messageCount) + " messages)";
    if (fast.bytes != plain.bytes)
        return "the pipeline and the plain row loop write different files (" + std::to_string(fast.bytes.size()) +
               " and " + std::to_string(plain.bytes.size()) + " bytes)";
    return "";
}
