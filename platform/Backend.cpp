/*
 * Keeps the process-wide back end in an atomic pointer and falls back to one that prints message
 * boxes to standard error while none is installed.
 */
#include "Backend.h"

#include <atomic>
#include <cstdio>

namespace {

class StandardErrorBackend final : public PlatformBackend {
public:
    int ShowMessageBox(const CString& caption, const CString& text, UINT) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.GetString(), text.GetString());
        return 1;
    }
};

StandardErrorBackend g_standardErrorBackend;
std::atomic<PlatformBackend*> g_backend{nullptr};

} // namespace

// The pointer is not owned: the back end must outlive its installation.
void SetPlatformBackend(PlatformBackend* backend) { g_backend.store(backend); }

PlatformBackend& GetPlatformBackend()
{
    PlatformBackend* backend = g_backend.load();
    return backend ? *backend : g_standardErrorBackend;
}
