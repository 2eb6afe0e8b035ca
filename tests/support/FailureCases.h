// Every way the job can fail, as a table of cases: each makes its input (and an earlier
// output) in a folder of the test's own. The job's tests check the status and what is left;
// the dialog's check the message box it shows for the same cases.
#pragma once

#include "TestFiles.h"
#include "pardovex/Conversion.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using pardovex::ConvertStatus;

// The bytes of the earlier output each case places at its output path.
inline constexpr char kPrevious[] = "an earlier output";

struct Paths {
    std::string input;
    std::string output;
    bool outputExisted = true; // a previous output was placed there by the case
};

using Setup = std::function<Paths(const TempFolder&)>;

struct FailureCase {
    const char* name;
    Setup setup;
    std::optional<ConvertStatus> expected; // empty: any failure will do
    const char* fixture = nullptr;         // a real file the case needs
};

void PrintTo(const FailureCase& c, std::ostream* os);

// A GeoTIFF of image at name, and the earlier output beside it.
Paths WithInput(const TempFolder& folder, const TestImage& image, const char* name = "banda.tif");

// A width x height image of one value, adjusted.
TestImage Sized(std::uint32_t width, std::uint32_t height, std::function<void(TestImage&)> adjust = {});

// Only regular inputs are read by the test itself: reading a FIFO or a device would block
// or never end.
bool IsRegularFile(const std::string& path);

std::vector<FailureCase> FailureCases();
