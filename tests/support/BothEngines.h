// The conversion job run twice on one input, by the worker threads' pipeline (taken even for
// tiny images) and by the plain row loop, with what each left behind: the tests and the fuzz
// target compare the two.
#pragma once

#include "RecordingProgress.h"
#include "pardovex/Conversion.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using pardovex::ConvertOptions;
using pardovex::ConvertStatus;

struct EngineRun {
    ConvertStatus status = ConvertStatus::Ok;
    std::string bytes;                     // the output; empty when there is none
    std::vector<std::string> leftInFolder; // the output folder's entries besides the input
    std::uint64_t stepCount = 0;           // the progress's calls: how many,
    std::uint64_t stepHash = 0;            // a hash of them all in order,
    std::vector<ProgressStep> steps;       // and each, when kept
    bool allOnCallingThread = true;        // every call made by the job's own thread
    bool endedAsBegun = true;              // nothing told, or the rows first and the end last, once each
};

struct BothEngineRuns {
    EngineRun pipeline;
    EngineRun rowLoop;
};

struct BothEnginesOptions {
    ConvertOptions conversion; // its engine is set for each run
    bool keepSteps = true;     // false keeps only the count and hash (huge images)
    // Called with the output path after each run that succeeded, before the output is removed.
    std::function<void(const std::string& outputPath)> inspect;
};

// Converts input to output with the pipeline, then with the row loop; the output is
// removed after each run.
BothEngineRuns ConvertWithBothEngines(const std::string& input, const std::string& output,
                                      const BothEnginesOptions& options = {});

// Empty when the runs end the same way, tell the progress the same steps and, on success, write
// the same bytes; otherwise how they differ.
std::string EnginesDisagree(const BothEngineRuns& runs);
