// pardovex-proj.so: the GeoTIFF library's reading of GeoKeys into a CRS, and PROJ's
// conversion of longitude and latitude into it, in a module of their own, linked with the
// shared libgeotiff and PROJ, so that the programs load them only for a box in degrees.
#include "region/proj/ProjModule.h"

#include <geo_normalize.h>
#include <geotiffio.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct ContextDeleter {
    void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct PjDeleter {
    void operator()(PJ* pj) const { proj_destroy(pj); }
};
using ContextPtr = std::unique_ptr<PJ_CONTEXT, ContextDeleter>;
using PjPtr = std::unique_ptr<PJ, PjDeleter>;

// Never the network: everything asked here is a CRS's own projection.
ContextPtr OfflineContext()
{
    ContextPtr context(proj_context_create());
    if (context) {
        proj_context_set_enable_network(context.get(), 0);
        proj_log_level(context.get(), PJ_LOG_NONE);
    }
    return context;
}

// Points sampled on each edge of the box (both corners included); around the sample where
// an edge reaches furthest in each direction, the furthest point is then searched for
// between its neighbours, so that a curved edge whose extreme falls between samples (a
// meridian crossing the equator in the sinusoidal) is not cut short.
constexpr int kEdgePoints = 101;
constexpr int kRefinements = 60; // golden-section steps: the interval shrinks to 1e-12 of itself

struct EdgeBounds {
    double xmin = INFINITY, ymin = INFINITY, xmax = -INFINITY, ymax = -INFINITY;
    bool any = false;
};

class BoxEdges {
public:
    BoxEdges(PJ* conversion, const double* box) : m_conversion(conversion), m_box(box) {}

    // The point at t in [0, 4): along the south edge (west to east), the east one (south to
    // north), the north one (east to west) and the west one (north to south).
    bool At(double t, double& x, double& y) const
    {
        const double w = m_box[0], s = m_box[1], e = m_box[2], n = m_box[3];
        const int edge = std::min(3, static_cast<int>(t));
        const double f = t - edge;
        double lon = 0, lat = 0;
        switch (edge) {
        case 0:
            lon = w + (e - w) * f, lat = s;
            break;
        case 1:
            lon = e, lat = s + (n - s) * f;
            break;
        case 2:
            lon = e + (w - e) * f, lat = n;
            break;
        default:
            lon = w, lat = n + (s - n) * f;
            break;
        }
        PJ_COORD point = proj_trans(m_conversion, PJ_FWD, proj_coord(lon, lat, 0, 0));
        x = point.xy.x;
        y = point.xy.y;
        return std::isfinite(x) && std::isfinite(y) && x != HUGE_VAL && y != HUGE_VAL;
    }

    // How far the point at t reaches in direction d (0: west, 1: south, 2: east, 3: north).
    double Reach(double t, int d) const
    {
        double x = 0, y = 0;
        if (!At(t, x, y))
            return -INFINITY;
        const double value = d % 2 == 0 ? x : y;
        return d < 2 ? -value : value;
    }

private:
    PJ* m_conversion;
    const double* m_box;
};

double FurthestBetween(const BoxEdges& edges, double low, double high, int d)
{
    constexpr double kGolden = 0.6180339887498949;
    double a = low, b = high;
    double c = b - kGolden * (b - a), e = a + kGolden * (b - a);
    double fc = edges.Reach(c, d), fe = edges.Reach(e, d);
    for (int i = 0; i < kRefinements; ++i) {
        if (fc >= fe) {
            b = e, e = c, fe = fc;
            c = b - kGolden * (b - a);
            fc = edges.Reach(c, d);
        } else {
            a = c, c = e, fc = fe;
            e = a + kGolden * (b - a);
            fe = edges.Reach(e, d);
        }
    }
    return std::max(fc, fe);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int pardovex_crs_of_geokeys(TIFF* georeferenced, char* text, std::size_t size)
{
    ContextPtr context = OfflineContext();
    GTIF* keys = context ? GTIFNew(georeferenced) : nullptr;
    if (!keys)
        return kProjCrsUnknown;
    GTIFAttachPROJContext(keys, context.get());
    GTIFDefn* definition = GTIFAllocDefn();
    int result = kProjCrsUnknown;
    if (definition && GTIFGetDefn(keys, definition) && definition->DefnSet) {
        char* proj4 = GTIFGetProj4Defn(definition);
        if (proj4 && *proj4 && std::strlen(proj4) < size) {
            std::strcpy(text, proj4);
            result = kProjOk;
        }
        GTIFFreeMemory(proj4);
    }
    GTIFFreeDefn(definition);
    GTIFFree(keys);
    return result;
}

__attribute__((visibility("default"))) int pardovex_lonlat_box_in_crs(const char* crs, const double* lonLat,
                                                                      double* inCrs)
{
    ContextPtr context = OfflineContext();
    if (!context)
        return kProjCrsUnknown;
    std::string definition = crs;
    // A PROJ string names a CRS only with +type=crs; otherwise it is taken for an operation.
    if (!definition.empty() && definition.front() == '+' && definition.find("+type=crs") == std::string::npos)
        definition += " +type=crs";
    PjPtr target(proj_create(context.get(), definition.c_str()));
    PjPtr geographic(target ? proj_crs_get_geodetic_crs(context.get(), target.get()) : nullptr);
    PjPtr conversion(
        geographic ? proj_create_crs_to_crs_from_pj(context.get(), geographic.get(), target.get(), nullptr, nullptr)
                   : nullptr);
    // Longitude first, and easting first, whatever order the CRSs state.
    PjPtr normalized(conversion ? proj_normalize_for_visualization(context.get(), conversion.get()) : nullptr);
    if (!normalized)
        return kProjCrsUnknown;

    const BoxEdges edges(normalized.get(), lonLat);
    double reach[4] = {-INFINITY, -INFINITY, -INFINITY, -INFINITY};
    for (int edge = 0; edge < 4; ++edge) {
        double samples[4][kEdgePoints];
        for (int i = 0; i < kEdgePoints; ++i)
            for (int d = 0; d < 4; ++d)
                samples[d][i] = edges.Reach(edge + static_cast<double>(i) / (kEdgePoints - 1), d);
        for (int d = 0; d < 4; ++d) {
            const int best = static_cast<int>(std::max_element(samples[d], samples[d] + kEdgePoints) - samples[d]);
            if (!std::isfinite(samples[d][best]))
                continue;
            const double step = 1.0 / (kEdgePoints - 1);
            const double low = edge + std::max(0, best - 1) * step;
            const double high = edge + std::min(kEdgePoints - 1, best + 1) * step;
            reach[d] = std::max({reach[d], samples[d][best], FurthestBetween(edges, low, high, d)});
        }
    }
    if (!std::all_of(reach, reach + 4, [](double r) { return std::isfinite(r); }))
        return kProjNoPoint;
    inCrs[0] = -reach[0];
    inCrs[1] = -reach[1];
    inCrs[2] = reach[2];
    inCrs[3] = reach[3];
    return kProjOk;
}

} // extern "C"
