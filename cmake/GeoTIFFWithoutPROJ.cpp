// The PROJ functions that the objects of Debian's libgeotiff.a linked into the programs
// name, so that PROJ and the thirty libraries behind it stay out of the process.
//
// libgeotiff reaches PROJ only through a key set's PROJ context. The functions that attach
// or make one for the caller (GTIFAttachPROJContext, GTIFGetPROJContext) sit in the object
// with GTIFGetDefn, which names far more of PROJ than this file: calling any of them fails
// to link. The one place left that makes a context on demand, GTIFValueNameEx (value names
// for GTIFPrint), accepts a null one and names values "Unknown-N". So proj_context_create
// reports that no context can be made, and every other function here needs a context and
// cannot be reached: if one ever is, the program stops loudly rather than go on without
// what PROJ would have computed. A program linking PROJ itself must not link these.
#include <proj.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

[[noreturn]] void Unreachable(const char* line)
{
    static constexpr char kPrefix[] = "erro interno: libgeotiff chamou ";
    static constexpr char kSuffix[] = ", mas o programa foi ligado sem a PROJ\n";
    ssize_t written = write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
    written = write(STDERR_FILENO, line, std::strlen(line));
    written = write(STDERR_FILENO, kSuffix, sizeof kSuffix - 1);
    (void)written;
    std::abort();
}

} // namespace

extern "C" {

PJ_CONTEXT* proj_context_create(void)
{
    return nullptr;
}

PJ_CONTEXT* proj_context_destroy(PJ_CONTEXT*)
{
    Unreachable("proj_context_destroy");
}

PJ* proj_create_from_database(PJ_CONTEXT*, const char*, const char*, PJ_CATEGORY, int, const char* const*)
{
    Unreachable("proj_create_from_database");
}

const char* proj_get_name(const PJ*)
{
    Unreachable("proj_get_name");
}

PJ* proj_destroy(PJ*)
{
    Unreachable("proj_destroy");
}

int proj_uom_get_info_from_database(PJ_CONTEXT*, const char*, const char*, const char**, double*, const char**)
{
    Unreachable("proj_uom_get_info_from_database");
}

} // extern "C"
