#include "reprojection/ProjLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace pardovex {

namespace {

// The soname of Debian's libproj25 (PROJ 9), whose functions the header above declares.
constexpr char kProjSoname[] = "libproj.so.25";

ProjLibrary* Load()
{
    void* handle = dlopen(kProjSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    // Kept for the process's life: the library is loaded once and never unloaded.
    static ProjLibrary library;
    bool complete = true;
#define PARDOVEX_PROJ_FUNCTION(name)                                                                                   \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                          \
    complete = complete && library.name;
#include "reprojection/ProjFunctions.inc"
#undef PARDOVEX_PROJ_FUNCTION
    return complete ? &library : nullptr;
}

} // namespace

const ProjLibrary* LoadProj()
{
    static std::once_flag loaded;
    static const ProjLibrary* library = nullptr;
    std::call_once(loaded, [] { library = Load(); });
    return library;
}

ProjContext::ProjContext(const ProjLibrary& proj) : m_proj(proj), m_context(proj.proj_context_create())
{
    if (m_context) {
        proj.proj_context_set_enable_network(m_context, 0);
        // Its reasons reach the user as the job's status, in Portuguese.
        proj.proj_log_level(m_context, PJ_LOG_NONE);
    }
}

ProjContext::~ProjContext()
{
    if (m_context)
        m_proj.proj_context_destroy(m_context);
}

} // namespace pardovex
