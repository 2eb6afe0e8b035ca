/*
 * Keeps the first error and ignores later ones, because the first sets m_failed. Both forms return
 * false, so a caller can report and fail in one return statement.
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
