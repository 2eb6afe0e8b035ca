/*
 * Answers questions about CRSs and boxes in degrees by calling two functions in a separately
 * loaded module. Both entry points go through LoadedModule, turn the module's integer result into
 * a ConvertStatus, and write their output argument only on success. When no usable module is
 * found, they refuse without reading the input.
 */
#include "region/LonLatBox.h"

#include "region/proj/ProjModule.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace pardovex {

namespace {

constexpr char kModuleName[] = "pardovex-proj.so";

struct ProjModule {
    CrsOfGeoKeysFunction crsOfGeoKeys = nullptr;
    LonLatBoxInCrsFunction lonLatBoxInCrs = nullptr;
};

// The module beside the running program, as in the build's bin/ folder, or in
// ../libexec/pardovex/ from it, where it is installed; loaded once, and kept.
const ProjModule& LoadedModule()
{
    // The static is initialised once even with several threads calling, and a failed search is
    // kept too: it is not tried again in this process.
    static const ProjModule module = [] {
        ProjModule loaded;
        char self[PATH_MAX];
        // readlink adds no terminating zero, so the string below is built from the length it
        // returns.
        ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            return loaded;
        const std::string path(self, static_cast<std::size_t>(length));
        // The slash stays in the folder: /opt/bin/tool gives /opt/bin/, ready for a name to
        // follow.
        const std::string folder = path.substr(0, path.find_last_of('/') + 1);
        for (const std::string& candidate : {folder + kModuleName, folder + "../libexec/pardovex/" + kModuleName}) {
            if (access(candidate.c_str(), R_OK) != 0)
                continue;
            // RTLD_NOW resolves the module's undefined functions here, so a missing dependency
            // makes this candidate fail instead of breaking a later call.
            void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                continue;
            loaded.crsOfGeoKeys = reinterpret_cast<CrsOfGeoKeysFunction>(dlsym(handle, kCrsOfGeoKeysName));
            loaded.lonLatBoxInCrs = reinterpret_cast<LonLatBoxInCrsFunction>(dlsym(handle, kLonLatBoxInCrsName));
            if (loaded.crsOfGeoKeys && loaded.lonLatBoxInCrs)
                break;
            // Both pointers are kept or neither, and they are cleared before the module that holds
            // their code is closed.
            loaded = ProjModule{};
            dlclose(handle);
        }
        return loaded;
    }();
    return module;
}

ConvertStatus StatusOf(int result)
{
    switch (result) {
    case kProjOk:
        return ConvertStatus::Ok;
    case kProjNoPoint:
        return ConvertStatus::RegionOutsideInput;
    default:
        return ConvertStatus::RegionCrsUnknown;
    }
}

} // namespace

ConvertStatus CrsOfGeoKeys(TIFF* georeferenced, std::string& crs)
{
    const ProjModule& module = LoadedModule();
    if (!module.crsOfGeoKeys)
        return ConvertStatus::RegionLonLatUnavailable;
    char text[4096];
    const ConvertStatus status = StatusOf(module.crsOfGeoKeys(georeferenced, text, sizeof text));
    if (status == ConvertStatus::Ok)
        crs = text;
    return status;
}

ConvertStatus LonLatBoxInCrs(const std::string& crs, const Box& lonLat, Box& inCrs)
{
    const ProjModule& module = LoadedModule();
    if (!module.lonLatBoxInCrs)
        return ConvertStatus::RegionLonLatUnavailable;
    const double box[4] = {lonLat.xmin, lonLat.ymin, lonLat.xmax, lonLat.ymax};
    double out[4] = {};
    const ConvertStatus status = StatusOf(module.lonLatBoxInCrs(crs.c_str(), box, out));
    if (status == ConvertStatus::Ok)
        inCrs = Box{out[0], out[1], out[2], out[3]};
    return status;
}

} // namespace pardovex
