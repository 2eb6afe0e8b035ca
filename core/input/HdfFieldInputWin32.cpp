// The Windows build has no HDF4 library: a granule is known by its signature and refused as
// an unsupported input, as the Linux program refuses what it cannot read.
#include "input/HdfFieldInput.h"

#include "PathText.h"
#include "files/FileAccess.h"

namespace pardovex {

OpenedInput HdfFieldInput::Open(const std::filesystem::path&, const ConvertOptions&)
{
    OpenedInput opened;
    opened.status = ConvertStatus::UnsupportedFormat;
    return opened;
}

OpenedInput HdfFieldInput::OpenQualityField(const std::filesystem::path& path, const ConvertOptions& options)
{
    return Open(path, options);
}

bool IsHdfFile(const std::filesystem::path& path)
{
    bool regular = true;
    int file = OpenFileForReading(Utf8Path(path).c_str(), regular);
    if (file < 0)
        return false;
    unsigned char start[4] = {};
    bool hdf = ReadFileAt(file, start, sizeof start, 0) == sizeof start && start[0] == 0x0e && start[1] == 0x03 &&
               start[2] == 0x13 && start[3] == 0x01;
    CloseFile(file);
    return hdf;
}

} // namespace pardovex
