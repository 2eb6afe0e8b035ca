// The conversion job run twice on one input, by the worker threads' pipeline (taken even for
// tiny images) and by the plain row loop, with what each left behind: the tests and the fuzz
// target compare the two.
#pragma once

#include "BarConversion.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ProgressMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const ProgressMessage&) const = default;
};

struct EngineRun {
    ConvertStatus status = ConvertStatus::Ok;
    std::string bytes;                     // the output; empty when there is none
    std::vector<std::string> leftInFolder; // the output folder's entries besides the input
    std::uint64_t messageCount = 0;        // the bar's messages: how many,
    std::uint64_t messageHash = 0;         // a hash of them all in order,
    std::vector<ProgressMessage> messages; // and each, when kept
    bool allOnCallingThread = true;        // every message sent by the job's own thread
    int finalPosition = 0;                 // the bar's position at the end
};

struct BothEngineRuns {
    EngineRun pipeline;
    EngineRun rowLoop;
};

struct BothEnginesOptions {
    ConvertOptions conversion; // its engine is set for each run
    bool keepMessages = true;  // false keeps only the count and hash (huge images)
    // Called with the output path after each run that succeeded, before the output is removed.
    std::function<void(const std::string& outputPath)> inspect;
};

// Converts input to output with the pipeline, then with the row loop; the output is
// removed after each run.
BothEngineRuns ConvertWithBothEngines(const std::string& input, const std::string& output,
                                      const BothEnginesOptions& options = {});

// Empty when the runs end the same way, send the bar the same messages and, on success, write
// the same bytes; otherwise how they differ.
std::string EnginesDisagree(const BothEngineRuns& runs);
