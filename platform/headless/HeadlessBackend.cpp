#include "HeadlessBackend.h"

int HeadlessBackend::ShowMessageBox(const CString& caption, const CString& text, UINT type)
{
    std::lock_guard lock(m_mutex);
    m_messageBoxes.push_back({caption, text, type, m_waitDepth > 0});
    if (m_answers.empty())
        return 1; // IDOK
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void HeadlessBackend::QueueMessageBoxAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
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
    m_answers.clear();
}

void HeadlessBackend::BeginWaitCursor()
{
    std::lock_guard lock(m_mutex);
    if (m_waitDepth++ == 0)
        ++m_waitShows;
}

void HeadlessBackend::EndWaitCursor()
{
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
