/*
 * Works out a path's folder and completes output names from the text alone, without asking the
 * file system.
 */
#include "files/FileIdentity.h"

#include "PathText.h"
#include "pardovex/MappingRule.h"

namespace fs = std::filesystem;

fs::path FolderOf(const fs::path& path)
{
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

fs::path CompleteOutputPath(const fs::path& output)
{
    const std::string text = Utf8Path(output);
    if (pardovex::HasLettersOf(text, "TIF") || pardovex::HasLettersOf(text, "tif"))
        return output;
    // "out" becomes "out.tif".
    return PathFromUtf8(text + ".tif");
}
