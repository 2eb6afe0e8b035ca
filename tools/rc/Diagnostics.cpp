/*
 * Keeps the first error as a finished message line and interns file names, so that locations can
 * share a pointer.
 */
#include "Diagnostics.h"

bool Diagnostics::Error(const Location& where, const std::string& message)
{
    if (!m_failed) {
        m_failed = true;
        m_message = (where.file ? *where.file : std::string("<input>")) + ":" + std::to_string(where.line) +
                    ": error: " + message;
    }
    return false;
}

bool Diagnostics::Error(const std::string& file, const std::string& message)
{
    if (!m_failed) {
        m_failed = true;
        m_message = file + ": error: " + message;
    }
    return false;
}

const std::string* Diagnostics::FileName(const std::string& name)
{
    for (const std::string& known : m_fileNames)
        if (known == name)
            return &known;
    // Growing a deque at its end leaves references to its elements valid, so pointers handed out
    // earlier still hold.
    m_fileNames.push_back(name);
    return &m_fileNames.back();
}
