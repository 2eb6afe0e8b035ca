// What a program that converts does once, at start-up, before its first conversion.
#pragma once

#include <filesystem>

namespace pardovex {

// Makes a broken pipe and an exceeded file-size limit plain write errors (the conversion
// reports them and cleans up), and has every other signal that ends a process by default
// remove the temporary files of the conversions under way before the process ends as the
// signal would, so that only a SIGKILL can leave one behind. Signals the process was started
// with ignored, or that someone else already handles, are left alone. Later calls do nothing.
void RemoveTemporaryFilesOnSignals();

// Granules are read by a program of the library's own, pardovex-hdf-reader, so that a damaged
// one cannot harm the caller. By default it is looked for beside the running program, then in
// ../libexec/pardovex/ from it, where the package installs it; a program elsewhere names it
// here (an empty path brings the default back). Without the reader, every granule is refused
// with ReadFailed. Does nothing where granules are not read (Windows).
void SetGranuleReaderPath(const std::filesystem::path& reader);

} // namespace pardovex
