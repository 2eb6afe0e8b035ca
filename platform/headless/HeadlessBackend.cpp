/*
 * Records message boxes and counts wait cursor requests, with a mutex held in each method so that
 * several threads can use one back end.
 */
#include "HeadlessBackend.h"

int HeadlessBackend::ShowMessageBox(const CString& caption, const CString& text, UINT type)
{
    std::lock_guard lock(m_mutex);
    m_messageBoxes.push_back({caption, text, type, m_waitDepth > 0});
    return 1; // IDOK, the only button
}

std::vector<MessageBoxRecord> HeadlessBackend::MessageBoxes() const
{
    std::lock_guard lock(m_mutex);
    return m_messageBoxes;
}

void HeadlessBackend::Clear()
{
    std::lock_guard lock(m_mutex);
    m_messageBoxes.clear();
}

void HeadlessBackend::BeginWaitCursor()
{
    std::lock_guard lock(m_mutex);
    // Only the outermost of nested calls counts as an appearance: two begins in a row add one.
    if (m_waitDepth++ == 0)
        ++m_waitShows;
}

void HeadlessBackend::EndWaitCursor()
{
    // An end without a begin is ignored, which keeps the depth from going negative.
    std::lock_guard lock(m_mutex);
    if (m_waitDepth > 0)
        --m_waitDepth;
}

bool HeadlessBackend::WaitCursorShown() const
{
    std::lock_guard lock(m_mutex);
    return m_waitDepth > 0;
}

int HeadlessBackend::WaitCursorShows() const
{
    std::lock_guard lock(m_mutex);
    return m_waitShows;
}
