// A back end without a display: it records every message box and answers OK, so that
// tests can see what the user would have seen.
#pragma once

#include "../PlatformBackend.h"
#include "../ProgressCtrl.h"

#include <mutex>
#include <vector>

struct MessageBoxRecord {
    CString caption;
    CString text;
    UINT type = 0;
    bool waitCursor = false; // raised while the wait cursor showed
};

class HeadlessBackend : public PlatformBackend {
public:
    int ShowMessageBox(const CString& caption, const CString& text, UINT type) override;

    std::vector<MessageBoxRecord> MessageBoxes() const;
    void Clear();

    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool WaitCursorShown() const;
    // How many times the wait cursor appeared.
    int WaitCursorShows() const;

private:
    mutable std::mutex m_mutex;
    std::vector<MessageBoxRecord> m_messageBoxes;
    int m_waitDepth = 0;
    int m_waitShows = 0;
};

// Installs a back end for the lifetime of a scope.
class ScopedBackend {
public:
    explicit ScopedBackend(PlatformBackend& backend) { SetPlatformBackend(&backend); }
    ~ScopedBackend() { SetPlatformBackend(nullptr); }
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;
};

// A progress bar that keeps every message it was sent.
class RecordingProgressView : public ProgressView {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };

    void OnProgressMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        m_messages.push_back({message, wParam, lParam});
    }
    void ShowProgress(int /*lower*/, int /*upper*/, int position) override
    {
        m_position = position;
        if (position > m_highest)
            m_highest = position;
    }

    const std::vector<Message>& Messages() const { return m_messages; }
    int Position() const { return m_position; }
    int Highest() const { return m_highest; }

private:
    std::vector<Message> m_messages;
    int m_position = 0;
    int m_highest = 0;
};
