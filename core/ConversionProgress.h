// What a conversion tells its caller about its advance: the rows it is about to convert, each
// row done, in order, and the end, however the job ends once it has begun.
#pragma once

#include <cstdint>

class ConversionProgress {
public:
    virtual ~ConversionProgress() = default;
    // The base class shows nothing: a caller without a display passes it as it is.
    virtual void Begin(std::uint32_t rows) { (void)rows; }
    virtual void Row() {}
    virtual void End() {}
};
