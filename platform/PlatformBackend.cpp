/*
 * Keeps the current back end and supplies what one inherits when it overrides nothing: no dialog
 * peers, and a file chooser that reports a cancel.
 */
#include "PlatformBackend.h"

#include "AppTitle.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "WindowBackend.h"

#include <atomic>
#include <cstdio>

namespace {

class StandardErrorBackend final : public PlatformBackend {
public:
    int ShowMessageBox(const CString& caption, const CString& text, UINT) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.GetString(), text.GetString());
        // The value of IDOK: there is no button to wait for, so the box counts as confirmed at
        // once.
        return 1;
    }
};

StandardErrorBackend g_standardErrorBackend;
// Null selects the default. The pointer does not own its target, so an installed back end must
// live until it is replaced.
std::atomic<PlatformBackend*> g_backend{nullptr};

} // namespace

std::unique_ptr<DialogPeer> PlatformBackend::CreateDialogPeer(CDialog&, const DialogTemplate&)
{
    return nullptr;
}

bool PlatformBackend::RunFileChooser(const FileChooserRequest&, std::vector<CString>&)
{
    return false;
}

std::size_t PlatformBackend::ChooserPathBuffer() const
{
    return kFileDialogPathBuffer;
}

void SetPlatformBackend(PlatformBackend* backend)
{
    g_backend.store(backend);
}

PlatformBackend& GetPlatformBackend()
{
    PlatformBackend* backend = g_backend.load();
    return backend ? *backend : g_standardErrorBackend;
}
