// Where a token came from, and the first error the compiler met. The compiler stops at
// the first error: later ones tend to be its consequences.
#pragma once

#include <deque>
#include <string>

struct Location {
    const std::string* file = nullptr; // owned by the Diagnostics, stable for the run
    int line = 0;
};

class Diagnostics {
public:
    // Records the error (the first one only) and returns false, so callers can write
    // `return diag.Error(where, "...");`.
    bool Error(const Location& where, const std::string& message);
    // For errors that belong to no line of a script (a file that cannot be opened).
    bool Error(const std::string& file, const std::string& message);

    bool Failed() const { return m_failed; }
    const std::string& Message() const { return m_message; }

    // A file name that lives as long as this object, for the locations that point at it.
    const std::string* FileName(const std::string& name);

private:
    bool m_failed = false;
    std::string m_message;
    std::deque<std::string> m_fileNames;
};
