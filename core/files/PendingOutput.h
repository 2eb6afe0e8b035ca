// The output file while it is being written: a temporary file beside the target that takes
// the target's place only once it is complete, so that a failed or interrupted conversion
// leaves neither a partial file nor a damaged earlier one.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

class PendingOutput {
public:
    enum class Result { Ok, CannotCreate, IsInput };

    PendingOutput() = default;
    ~PendingOutput(); // removes the temporary file unless it was committed
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Prepares to write outputPath. A symbolic link there is followed, so that its target is
    // replaced and the link kept, as a direct write would; an existing file the user may not
    // write is refused. IsInput when the target is the same file as one of inputPaths
    // (MatchedInput tells which).
    Result Create(const std::filesystem::path& outputPath, const std::vector<std::filesystem::path>& inputPaths);
    const std::filesystem::path& MatchedInput() const { return m_matchedInput; }

    // The open temporary file. Once something else owns it (and will close it), say so
    // with DescriptorTaken.
    int Descriptor() const { return m_descriptor; }
    void DescriptorTaken() { m_descriptor = -1; }
    const std::string& TemporaryPath() const { return m_temporaryPath; }
    // The file a write would replace, links followed.
    const std::string& TargetPath() const { return m_targetPath; }
    // Whether the commit replaces a file that is there now.
    bool ReplacesFile() const { return m_replacesFile; }
    // The errno of the last Create or Commit that failed on a system call, else 0.
    int SystemError() const { return m_systemError; }

    // Moves the finished, closed temporary file onto the target.
    bool Commit();

    // Removes every temporary file not yet committed, and makes every later Create and
    // Commit fail: for a process about to end on a signal. Thread-safe, but not for use
    // inside a signal handler.
    static void AbandonAll();

    // The prefix that marks temporary files, so they are never taken for outputs.
    static constexpr const char* kTemporaryMarker = ".pardovex-tmp-";

private:
    // The system's half (PendingOutputPosix.cpp, PendingOutputWin32.cpp). Finds the file a
    // write would replace (links followed) and refuses one that may not be replaced.
    Result CheckTarget(const std::filesystem::path& outputPath, const std::vector<std::filesystem::path>& inputPaths,
                       std::filesystem::path& target);
    // Creates the temporary file beside target, setting m_temporaryPath as soon as a file
    // exists (so that a failure after it still removes it).
    bool CreateTemporary(const std::filesystem::path& target);
    static bool MoveOver(const std::string& from, const std::string& to, int& error);
    static void RemoveFile(const std::string& path);

    std::string m_targetPath;
    std::filesystem::path m_matchedInput;
    std::string m_temporaryPath;
    int m_descriptor = -1;
    bool m_committed = false;
    bool m_replacesFile = false;
    int m_systemError = 0;
    unsigned m_permissions = 0; // on POSIX, the mode the output gets
};
