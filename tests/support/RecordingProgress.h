// The job's progress as a test sees it: every call the job makes, in order, and whether each
// came from the thread that made the progress (the one that calls Convert).
#pragma once

#include "pardovex/Conversion.h"

#include <cstdint>
#include <thread>
#include <vector>

using pardovex::ConversionProgress;

struct ProgressStep {
    enum Kind { Begin, Row, End } kind;
    std::uint32_t rows = 0; // the rows announced, for Begin
    bool operator==(const ProgressStep&) const = default;
};

class RecordingProgress : public ConversionProgress {
public:
    void Begin(std::uint32_t rows) override { Record({ProgressStep::Begin, rows}); }
    void Row() override { Record({ProgressStep::Row}); }
    void End() override { Record({ProgressStep::End}); }

    const std::vector<ProgressStep>& Steps() const { return m_steps; }
    std::uint32_t RowsDone() const
    {
        std::uint32_t rows = 0;
        for (const ProgressStep& step : m_steps)
            rows += step.kind == ProgressStep::Row;
        return rows;
    }
    // Nothing told, or told the rows first and the end last, each once: what a bar needs to
    // come back to rest.
    bool EndedAsBegun() const
    {
        if (m_steps.empty())
            return true;
        std::size_t begins = 0, ends = 0;
        for (const ProgressStep& step : m_steps) {
            begins += step.kind == ProgressStep::Begin;
            ends += step.kind == ProgressStep::End;
        }
        return begins == 1 && ends == 1 && m_steps.front().kind == ProgressStep::Begin &&
               m_steps.back().kind == ProgressStep::End;
    }
    bool AllOnCallingThread() const { return m_allOnCallingThread; }

private:
    void Record(ProgressStep step)
    {
        if (std::this_thread::get_id() != m_caller)
            m_allOnCallingThread = false;
        m_steps.push_back(step);
    }

    std::vector<ProgressStep> m_steps;
    std::thread::id m_caller = std::this_thread::get_id();
    bool m_allOnCallingThread = true;
};
