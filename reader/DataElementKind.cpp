#include "DataElementKind.h"
#include "HdfEos.h"

namespace {

// HDF4 marks a special element's tag with this bit, in tags below the private range.
constexpr std::uint16_t kSpecialBit = 0x4000, kPrivateBit = 0x8000;

} // namespace

bool IsSpecialTag(std::uint16_t tag)
{
    return (tag & kPrivateBit) == 0 && (tag & kSpecialBit) != 0;
}

bool IsReadableSpecialElement(std::uint16_t tag, std::uint16_t code)
{
    switch (code) {
    case SPECIAL_LINKED:
    case SPECIAL_COMP:
    case SPECIAL_CHUNKED:
        return true;
    case SPECIAL_EXT:
        return (tag & ~kSpecialBit) == DFTAG_SD;
    }
    return false;
}

bool HasDataInsideGranule(std::int32_t dataSet)
{
    // The name's length when the data is external, 0 when it is not: HDF4 reads the
    // element's header only, and opens the file it names at the first read.
    return SDgetexternalinfo(dataSet, 0, nullptr, nullptr, nullptr) == 0;
}
