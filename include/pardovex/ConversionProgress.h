// What the job tells its caller about its advance, and how the caller asks it to stop.
#pragma once

#include <cstdint>

namespace pardovex {

// The rows the job is about to convert, each row done, in order, and the end, however the
// job ends once it has begun. Every call comes from the thread that called Convert.
class ConversionProgress {
public:
    virtual ~ConversionProgress() = default;
    // The base class shows nothing and never stops the job.
    virtual void Begin(std::uint32_t rows) { (void)rows; }
    virtual void Row() {}
    virtual void End() {}
    // Asked between pieces of work, at least every few milliseconds of it; true ends the job
    // with Stopped, its temporary file removed and any earlier file at the output untouched.
    virtual bool StopRequested() { return false; }
};

} // namespace pardovex
