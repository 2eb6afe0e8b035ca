#include "reprojection/WarpedInput.h"

#include "georef/Georeferencing.h"
#include "pipeline/WorkerPool.h"
#include "reprojection/ProjLibrary.h"
#include "reprojection/Resampler.h"
#include "reprojection/SourceGeoreferencing.h"
#include "reprojection/TargetGeoKeys.h"
#include "reprojection/TargetGrid.h"

#include <geotiff.h>
#include <xtiffio.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace pardovex {

namespace {

// Output rows computed together: their source positions, then their values.
constexpr std::uint32_t kBandRows = 128;
// PROJ's positions are taken every kLatticeStep points of a band, the rest interpolated
// between them where the interpolation is bounded within kInterpolationBound pixels.
constexpr std::uint32_t kLatticeStep = 8;
constexpr double kInterpolationBound = 1e-3;
// Source rows kept beyond those a band's edges reach: the widest kernel's reach, and one more.
constexpr std::int64_t kRowMargin = 3;

// Whether x lies within bound of a whole number (or is too far out to tell at once): the
// fraction is taken after a shift that leaves it exact to 2^-28, which the slack covers.
inline bool NearWhole(double x, double bound)
{
    constexpr double kShift = 16777216.0; // 2^24
    if (!(std::abs(x) < kShift))
        return true;
    const double shifted = x + kShift;
    const double fraction = shifted - static_cast<double>(static_cast<std::int64_t>(shifted));
    const double slack = bound + 1e-8;
    return fraction <= slack || fraction >= 1 - slack;
}

// A buffer that reports, rather than throws, when memory runs out.
template <typename T> class Buffer {
public:
    bool Resize(std::size_t count)
    {
        if (count <= m_capacity) {
            m_size = count;
            return true;
        }
        std::unique_ptr<T[]> grown(new (std::nothrow) T[count]);
        if (!grown)
            return false;
        if (m_size)
            std::memcpy(grown.get(), m_data.get(), m_size * sizeof(T));
        m_data = std::move(grown);
        m_capacity = m_size = count;
        return true;
    }
    T* Data() { return m_data.get(); }
    const T* Data() const { return m_data.get(); }
    std::size_t Size() const { return m_size; }

private:
    std::unique_ptr<T[]> m_data;
    std::size_t m_size = 0, m_capacity = 0;
};

// One worker's own PROJ context and copy of the transformation (PROJ objects are not shared
// between threads).
struct ProjWorker {
    std::unique_ptr<ProjContext> context;
    ProjObject transformation;
};

class WarpedInput : public InputRaster {
public:
    WarpedInput(std::unique_ptr<InputRaster> source, const ProjLibrary& proj, std::unique_ptr<ProjContext> context,
                ProjObject transformation, const SourceGeoreferencing& georeferencing, const TargetGrid& grid,
                TargetKeys keys, Resampling resampling)
        : m_source(std::move(source)), m_proj(proj), m_context(std::move(context)),
          m_transformation(std::move(transformation)), m_georeferencing(georeferencing),
          m_toPixels(*georeferencing.toCrs.Inverse()), m_grid(grid),
          m_keys(std::move(keys)), m_kernel{resampling, m_source->Width(), m_source->Height(), m_source->FillSample(),
                                            m_source->UnsignedSamples()}
    {}

    bool Start();

    std::uint32_t Width() const override { return m_grid.width; }
    std::uint32_t Height() const override { return m_grid.height; }
    std::string RuleText() const override { return m_source->RuleText(); }
    OutputLayout Layout() const override
    {
        OutputLayout layout = m_source->Layout();
        layout.rowsPerStrip.reset(); // the source's strips do not fit another size
        return layout;
    }
    bool WriteGeoreferencing(TIFF* output) override;
    bool ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out) override;
    ConvertStatus ReadFailure() const override { return m_failure; }
    bool UnsignedSamples() const override { return m_source->UnsignedSamples(); }
    std::optional<std::int16_t> FillSample() const override { return m_kernel.Empty(); }
    SampleDescription Describe() const override { return m_source->Describe(); }

private:
    std::uint32_t BandHeight(std::uint32_t band) const { return std::min(kBandRows, m_grid.height - band * kBandRows); }
    // The number of position rows and columns of a band: centres, or corners for mode.
    std::uint32_t PositionRows(std::uint32_t band) const { return BandHeight(band) + (m_kernel.UsesCorners() ? 1 : 0); }
    std::uint32_t PositionColumns() const { return m_grid.width + (m_kernel.UsesCorners() ? 1 : 0); }

    // Runs work(task, first, end) over [0, count) split among the workers; each task index
    // has its own PROJ worker, whatever thread runs it.
    void InParallel(std::uint32_t count, const std::function<void(unsigned, std::uint32_t, std::uint32_t)>& work);
    // Source pixel positions of the points (column, row) of the output grid, for the given
    // output rows and columns, into u and v (NaN where PROJ gives none).
    void Positions(unsigned worker, double firstRow, std::uint32_t rows, double firstColumn, std::uint32_t columns,
                   double* u, double* v);
    // The same, the points step rows and columns apart.
    void Positions(unsigned worker, double firstRow, std::uint32_t rows, double firstColumn, std::uint32_t columns,
                   std::nullptr_t, std::nullptr_t, double* u, double* v, std::int64_t step);
    // The same for a band's points of columns [firstColumn, endColumn) of a row of columns
    // points (a stride), from PROJ's positions every kLatticeStep points, interpolated where
    // the bound holds (see the definition).
    void BandPositions(unsigned worker, double firstRow, std::uint32_t rows, double offset, std::uint32_t columns,
                       std::uint32_t firstColumn, std::uint32_t endColumn, double* u, double* v);
    // Carries target coordinates into source pixel positions in place (NaN where PROJ cannot).
    void ToSourcePixels(unsigned worker, double* x, double* y, std::size_t count);
    bool PlanWindow();
    bool ComputeBand(std::uint32_t band);
    bool FillWindow(std::int64_t firstNeeded, std::int64_t lastNeeded, std::int64_t keepFrom);

    std::unique_ptr<InputRaster> m_source;
    const ProjLibrary& m_proj;
    std::unique_ptr<ProjContext> m_context;
    ProjObject m_transformation; // source CRS to target CRS, x east and y north on both sides
    SourceGeoreferencing m_georeferencing;
    Affine m_toPixels;
    TargetGrid m_grid;
    TargetKeys m_keys;
    Resampler m_kernel;
    ConvertStatus m_failure = ConvertStatus::ReadFailed;

    std::shared_ptr<WorkerPool> m_pool; // nullptr: the job's thread alone
    std::vector<ProjWorker> m_workers;

    std::vector<std::int64_t> m_keepFrom; // per band: the first source row it or a later band reads
    Buffer<double> m_u, m_v;
    Buffer<std::int16_t> m_band; // the current band's output rows
    std::int64_t m_currentBand = -1;
    Buffer<std::int16_t> m_window; // source rows [m_windowFirst, m_windowFirst + m_windowRows)
    std::int64_t m_windowFirst = 0, m_windowRows = 0;
    std::uint32_t m_nextSourceRow = 0; // the next row the source has not delivered
    bool m_sourceSetUp = false;
};

bool WarpedInput::Start()
{
    // The pool the pipeline's workers come from: jobs that run at once share the machine's cores.
    m_pool = WorkerPool::Acquire();
    const unsigned workers = (m_pool ? m_pool->Size() : 0) + 1;
    for (unsigned i = 0; i < workers; ++i) {
        ProjWorker worker;
        worker.context.reset(new (std::nothrow) ProjContext(m_proj));
        if (!worker.context || !worker.context->Get())
            return false;
        worker.transformation = ProjObject(&m_proj, m_proj.proj_clone(worker.context->Get(), m_transformation.Get()));
        if (!worker.transformation)
            return false;
        m_workers.push_back(std::move(worker));
    }
    return PlanWindow();
}

void WarpedInput::InParallel(std::uint32_t count,
                             const std::function<void(unsigned, std::uint32_t, std::uint32_t)>& work)
{
    const unsigned tasks = std::max(1u, std::min<unsigned>(static_cast<unsigned>(m_workers.size()), count));
    std::mutex mutex;
    std::condition_variable done;
    unsigned remaining = tasks - 1;
    auto range = [&](unsigned task) {
        const std::uint32_t first = static_cast<std::uint32_t>(std::uint64_t{count} * task / tasks);
        const std::uint32_t end = static_cast<std::uint32_t>(std::uint64_t{count} * (task + 1) / tasks);
        work(task, first, end);
    };
    for (unsigned task = 1; task < tasks; ++task)
        m_pool->Submit([&, task] {
            range(task);
            std::lock_guard lock(mutex);
            if (--remaining == 0)
                done.notify_one();
        });
    range(0);
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return remaining == 0; });
}

void WarpedInput::Positions(unsigned worker, double firstRow, std::uint32_t rows, double firstColumn,
                            std::uint32_t columns, double* u, double* v)
{
    Positions(worker, firstRow, rows, firstColumn, columns, nullptr, nullptr, u, v, 1);
}

void WarpedInput::Positions(unsigned worker, double firstRow, std::uint32_t rows, double firstColumn,
                            std::uint32_t columns, std::nullptr_t, std::nullptr_t, double* u, double* v,
                            std::int64_t step)
{
    for (std::uint32_t row = 0; row < rows; ++row) {
        double* x = u + std::size_t{row} * columns;
        double* y = v + std::size_t{row} * columns;
        const double northing = m_grid.north - (firstRow + static_cast<double>(row * step)) * m_grid.yResolution;
        for (std::uint32_t column = 0; column < columns; ++column) {
            x[column] = m_grid.west + (firstColumn + static_cast<double>(column * step)) * m_grid.xResolution;
            y[column] = northing;
        }
        ToSourcePixels(worker, x, y, columns);
    }
}

void WarpedInput::ToSourcePixels(unsigned worker, double* x, double* y, std::size_t count)
{
    if (count == 0)
        return;
    m_proj.proj_trans_generic(m_workers[worker].transformation.Get(), PJ_INV, x, sizeof(double), count, y,
                              sizeof(double), count, nullptr, 0, 0, nullptr, 0, 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (x[i] == HUGE_VAL || y[i] == HUGE_VAL || !std::isfinite(x[i]) || !std::isfinite(y[i])) {
            x[i] = y[i] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        double column = 0, row = 0;
        m_toPixels.Apply(x[i], y[i], column, row);
        x[i] = column;
        y[i] = row;
    }
}

// The bilinear interpolation of a function f over a cell of the lattice errs by at most
// (|f_xx| h^2 + |f_yy| h^2) / 8, h the lattice step; the second differences of PROJ's
// positions at the cell's corners (over the lattice's neighbours) give h^2 f_xx and h^2 f_yy
// there. The bound taken is twice the larger of that estimate and the error found at the
// cell's centre, which is carried by PROJ too. A cell above kInterpolationBound, or with a
// point PROJ does not carry, is carried by PROJ point by point; so are the points that fall
// within the bound of a source pixel's edge, for near and mode, so that which pixel holds
// them is PROJ's own answer.
void WarpedInput::BandPositions(unsigned worker, double firstRow, std::uint32_t rows, double offset,
                                std::uint32_t columns, std::uint32_t firstColumn, std::uint32_t endColumn, double* u,
                                double* v)
{
    constexpr std::int64_t h = kLatticeStep;
    // Lattice points from one before the first to one past the last, either way.
    const std::int64_t firstX = static_cast<std::int64_t>(firstColumn) / h - 1;
    const std::int64_t endX = (static_cast<std::int64_t>(endColumn) + h - 1) / h + 2;
    const std::int64_t endY = (static_cast<std::int64_t>(rows) + h - 1) / h + 2;
    const std::size_t latticeColumns = static_cast<std::size_t>(endX - firstX);
    const std::size_t latticeRows = static_cast<std::size_t>(endY + 1);
    thread_local std::vector<double> lu, lv, cu, cv;
    lu.assign(latticeRows * latticeColumns, 0);
    lv.assign(latticeRows * latticeColumns, 0);
    for (std::size_t row = 0; row < latticeRows; ++row)
        Positions(worker, firstRow + (static_cast<double>(row) - 1) * h, 1, offset + static_cast<double>(firstX) * h,
                  static_cast<std::uint32_t>(latticeColumns), nullptr, nullptr, lu.data() + row * latticeColumns,
                  lv.data() + row * latticeColumns, h);
    auto at = [&](const std::vector<double>& lattice, std::int64_t y, std::int64_t x) {
        return lattice[static_cast<std::size_t>(y + 1) * latticeColumns + static_cast<std::size_t>(x - firstX)];
    };
    // The cells' centres.
    const std::size_t cellRows = latticeRows - 3, cellColumns = latticeColumns - 3;
    cu.assign(cellRows * cellColumns, 0);
    cv.assign(cellRows * cellColumns, 0);
    for (std::size_t row = 0; row < cellRows; ++row)
        Positions(worker, firstRow + (static_cast<double>(row) + 0.5) * h, 1,
                  offset + (static_cast<double>(firstX + 1) + 0.5) * h, static_cast<std::uint32_t>(cellColumns),
                  nullptr, nullptr, cu.data() + row * cellColumns, cv.data() + row * cellColumns, h);

    const bool edgesMatter = m_kernel.ExactAtEdges();
    thread_local std::vector<std::size_t> exact;
    exact.clear();
    for (std::int64_t cy = 0; cy < static_cast<std::int64_t>(cellRows); ++cy) {
        for (std::int64_t cx = firstX + 1; cx < firstX + 1 + static_cast<std::int64_t>(cellColumns); ++cx) {
            const std::int64_t x0 = cx * h, y0 = cy * h;
            if (x0 >= endColumn || y0 >= rows)
                continue;
            double bound = 0;
            for (const std::vector<double>* lattice : {&lu, &lv}) {
                for (std::int64_t y = cy; y <= cy + 1; ++y)
                    for (std::int64_t x = cx; x <= cx + 1; ++x) {
                        const double xx = at(*lattice, y, x - 1) - 2 * at(*lattice, y, x) + at(*lattice, y, x + 1);
                        const double yy = at(*lattice, y - 1, x) - 2 * at(*lattice, y, x) + at(*lattice, y + 1, x);
                        // std::max would drop a NaN: one makes the bound infinite.
                        const double estimate = (std::abs(xx) + std::abs(yy)) / 8;
                        bound = std::isfinite(estimate) ? std::max(bound, estimate) : HUGE_VAL;
                    }
                const double centre = (at(*lattice, cy, cx) + at(*lattice, cy, cx + 1) + at(*lattice, cy + 1, cx) +
                                       at(*lattice, cy + 1, cx + 1)) /
                                      4;
                const std::vector<double>& exactCentre = lattice == &lu ? cu : cv;
                const double found =
                    exactCentre[static_cast<std::size_t>(cy) * cellColumns + static_cast<std::size_t>(cx - firstX - 1)];
                const double error = std::abs(centre - found);
                bound = std::isfinite(error) ? std::max(bound, error) : HUGE_VAL;
            }
            bound *= 2;
            const bool interpolate = bound <= kInterpolationBound;
            const std::int64_t x1 = std::min<std::int64_t>(x0 + h, endColumn),
                               y1 = std::min<std::int64_t>(y0 + h, rows);
            const double u00 = at(lu, cy, cx), u10 = at(lu, cy, cx + 1), u01 = at(lu, cy + 1, cx),
                         u11 = at(lu, cy + 1, cx + 1);
            const double v00 = at(lv, cy, cx), v10 = at(lv, cy, cx + 1), v01 = at(lv, cy + 1, cx),
                         v11 = at(lv, cy + 1, cx + 1);
            for (std::int64_t y = y0; y < y1; ++y) {
                const double fy = static_cast<double>(y - y0) / h;
                const double ua = u00 + (u01 - u00) * fy, ub = u10 + (u11 - u10) * fy;
                const double va = v00 + (v01 - v00) * fy, vb = v10 + (v11 - v10) * fy;
                for (std::int64_t x = x0; x < x1; ++x) {
                    const std::size_t index = static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x);
                    if (!interpolate) {
                        exact.push_back(index);
                        continue;
                    }
                    const double fx = static_cast<double>(x - x0) / h;
                    const double pu = ua + (ub - ua) * fx, pv = va + (vb - va) * fx;
                    u[index] = pu;
                    v[index] = pv;
                    if (edgesMatter && (NearWhole(pu, bound) || NearWhole(pv, bound)))
                        exact.push_back(index);
                }
            }
        }
    }
    // The points left to PROJ, in one call.
    thread_local std::vector<double> ex, ey;
    ex.resize(exact.size());
    ey.resize(exact.size());
    for (std::size_t i = 0; i < exact.size(); ++i) {
        ex[i] = m_grid.west + (offset + static_cast<double>(exact[i] % columns)) * m_grid.xResolution;
        ey[i] = m_grid.north - (firstRow + static_cast<double>(exact[i] / columns)) * m_grid.yResolution;
    }
    ToSourcePixels(worker, ex.data(), ey.data(), exact.size());
    for (std::size_t i = 0; i < exact.size(); ++i) {
        u[exact[i]] = ex[i];
        v[exact[i]] = ey[i];
    }
}

// Which source rows each band reads, from its edges: the image of a band's inside lies
// within the image of its edges, so the extremes of their rows bound the band's. A band
// whose edges PROJ cannot all carry keeps every row from the first.
bool WarpedInput::PlanWindow()
{
    const std::uint32_t bands = (m_grid.height + kBandRows - 1) / kBandRows;
    std::vector<std::int64_t> firstRow(bands, 0);
    const double offset = m_kernel.UsesCorners() ? 0.0 : 0.5;
    const std::uint32_t columns = PositionColumns();
    std::vector<std::vector<double>> scratch(m_workers.size());
    InParallel(bands, [&](unsigned worker, std::uint32_t first, std::uint32_t end) {
        std::vector<double>& points = scratch[worker];
        for (std::uint32_t band = first; band < end; ++band) {
            const std::uint32_t rows = PositionRows(band);
            const std::size_t edgePoints = 2 * std::size_t{columns} + 2 * std::size_t{rows};
            points.assign(2 * edgePoints, 0);
            double* u = points.data();
            double* v = points.data() + edgePoints;
            const double top = band * kBandRows + offset;
            Positions(worker, top, 1, offset, columns, u, v);
            Positions(worker, top + rows - 1, 1, offset, columns, u + columns, v + columns);
            double* left = u + 2 * columns;
            double* leftV = v + 2 * columns;
            for (std::uint32_t row = 0; row < rows; ++row) {
                Positions(worker, top + row, 1, offset, 1, left + row, leftV + row);
                Positions(worker, top + row, 1, offset + columns - 1, 1, left + rows + row, leftV + rows + row);
            }
            double least = std::numeric_limits<double>::infinity();
            bool whole = true;
            for (std::size_t i = 0; i < edgePoints; ++i) {
                if (std::isnan(v[i]))
                    whole = false;
                else
                    least = std::min(least, v[i]);
            }
            firstRow[band] = whole ? static_cast<std::int64_t>(std::floor(std::max(least, -1.0))) - kRowMargin : 0;
        }
    });
    m_keepFrom.assign(bands, 0);
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (std::uint32_t band = bands; band-- > 0;) {
        least = std::min(least, firstRow[band]);
        m_keepFrom[band] = std::max<std::int64_t>(0, least);
    }
    return true;
}

bool WarpedInput::FillWindow(std::int64_t firstNeeded, std::int64_t lastNeeded, std::int64_t keepFrom)
{
    const std::size_t width = m_source->Width();
    // Rows no band reads again go first.
    const std::int64_t drop = std::clamp<std::int64_t>(keepFrom - m_windowFirst, 0, m_windowRows);
    if (drop > 0) {
        std::memmove(m_window.Data(), m_window.Data() + drop * width, (m_windowRows - drop) * width * 2);
        m_windowFirst += drop;
        m_windowRows -= drop;
    }
    // Rows no band reads at all are skipped.
    if (m_windowRows == 0) {
        m_nextSourceRow =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(keepFrom, m_nextSourceRow, m_source->Height()));
        m_windowFirst = m_nextSourceRow;
    }
    if (lastNeeded < firstNeeded)
        return true;
    if (firstNeeded < m_windowFirst) {
        // The plan's bound failed: the output must not hide it.
        m_failure = ConvertStatus::ReadFailed;
        return false;
    }
    const std::int64_t last = std::min<std::int64_t>(lastNeeded, m_source->Height() - 1);
    if (last < m_nextSourceRow)
        return true;
    const std::int64_t newRows = last + 1 - m_nextSourceRow;
    if (!m_window.Resize((m_windowRows + newRows) * width)) {
        m_failure = ConvertStatus::OutOfMemory;
        return false;
    }
    if (!m_source->ReadRows(m_nextSourceRow, static_cast<std::uint32_t>(newRows),
                            m_window.Data() + m_windowRows * width)) {
        m_failure = m_source->ReadFailure();
        return false;
    }
    m_windowRows += newRows;
    m_nextSourceRow = static_cast<std::uint32_t>(last + 1);
    return true;
}

bool WarpedInput::ComputeBand(std::uint32_t band)
{
    const std::uint32_t rows = BandHeight(band), positionRows = PositionRows(band), columns = PositionColumns();
    const std::size_t points = std::size_t{positionRows} * columns;
    if (!m_u.Resize(points) || !m_v.Resize(points) || !m_band.Resize(std::size_t{rows} * m_grid.width)) {
        m_failure = ConvertStatus::OutOfMemory;
        return false;
    }
    const double offset = m_kernel.UsesCorners() ? 0.0 : 0.5;
    const std::uint32_t cells = (columns + kLatticeStep - 1) / kLatticeStep;
    const double width = m_source->Width(), height = m_source->Height();
    std::vector<double> leastOf(m_workers.size(), HUGE_VAL), mostOf(m_workers.size(), -HUGE_VAL);
    InParallel(cells, [&](unsigned worker, std::uint32_t first, std::uint32_t end) {
        const std::uint32_t firstColumn = first * kLatticeStep, endColumn = std::min(columns, end * kLatticeStep);
        BandPositions(worker, band * kBandRows + offset, positionRows, offset, columns, firstColumn, endColumn,
                      m_u.Data(), m_v.Data());
        // The source rows the points read.
        double least = HUGE_VAL, most = -HUGE_VAL;
        for (std::uint32_t row = 0; row < positionRows; ++row)
            for (std::uint32_t column = firstColumn; column < endColumn; ++column) {
                const std::size_t i = std::size_t{row} * columns + column;
                double u = m_u.Data()[i], v = m_v.Data()[i];
                if (m_kernel.UsesCorners()) {
                    // A footprint reaches the rows between its corners, wherever they are.
                    if (std::isnan(v))
                        continue;
                    v = std::clamp(v, 0.0, height - 1);
                } else if (!(u >= 0 && u < width && v >= 0 && v < height)) {
                    continue; // a centre off the image reads nothing
                }
                least = std::min(least, v);
                most = std::max(most, v);
            }
        leastOf[worker] = least;
        mostOf[worker] = most;
    });
    const double least = *std::min_element(leastOf.begin(), leastOf.end());
    const double most = *std::max_element(mostOf.begin(), mostOf.end());
    std::int64_t firstNeeded = 0, lastNeeded = -1;
    if (least <= most) {
        firstNeeded = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(least)) - m_kernel.Reach());
        lastNeeded = static_cast<std::int64_t>(std::floor(most)) + m_kernel.Reach();
    }
    if (!FillWindow(firstNeeded, lastNeeded, m_keepFrom[band]))
        return false;
    SourceWindow window{m_window.Data(), m_windowFirst, m_windowRows};
    InParallel(rows, [&](unsigned, std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t row = first; row < end; ++row)
            m_kernel.ResampleRow(window, m_u.Data(), m_v.Data(), columns, row, m_grid.width,
                                 m_band.Data() + std::size_t{row} * m_grid.width);
    });
    m_currentBand = band;
    return true;
}

bool WarpedInput::ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out)
{
    // The source's own setup, once: a second call would ask for row 0 again after later ones.
    if (!m_sourceSetUp) {
        if (!m_source->ReadRows(0, 0, nullptr)) {
            m_failure = m_source->ReadFailure();
            return false;
        }
        m_sourceSetUp = true;
    }
    for (std::uint32_t row = firstRow; row < firstRow + count; ++row) {
        const std::uint32_t band = row / kBandRows;
        if (band != m_currentBand && !ComputeBand(band))
            return false;
        std::memcpy(out + std::size_t{row - firstRow} * m_grid.width,
                    m_band.Data() + std::size_t{row - band * kBandRows} * m_grid.width, std::size_t{m_grid.width} * 2);
    }
    return true;
}

bool WarpedInput::WriteGeoreferencing(TIFF* output)
{
    double tiepoint[6] = {0, 0, 0, m_grid.west, m_grid.north, 0};
    double scale[3] = {m_grid.xResolution, m_grid.yResolution, 0};
    if (!TIFFSetField(output, TIFFTAG_GEOTIEPOINTS, 6, tiepoint) ||
        !TIFFSetField(output, TIFFTAG_GEOPIXELSCALE, 3, scale))
        return false;
    GTIF* keySet = NewKeySet(output);
    if (!keySet)
        return false;
    WriteTargetKeys(keySet, m_keys);
    const bool written = GTIFWriteKeys(keySet) != 0;
    GTIFFree(keySet);
    if (!written || !m_georeferencing.nodataText)
        return written;
    static const TIFFFieldInfo kNodataTag[] = {
        {TIFFTAG_GDAL_NODATA, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALNoDataValue")}};
    if (!TIFFFieldWithTag(output, TIFFTAG_GDAL_NODATA) && TIFFMergeFieldInfo(output, kNodataTag, 1) != 0)
        return false;
    return TIFFSetField(output, TIFFTAG_GDAL_NODATA, m_georeferencing.nodataText->c_str()) == 1;
}

OpenedInput Refused(OpenedInput& source, ConvertStatus status)
{
    OpenedInput refused;
    refused.status = status;
    refused.file = source.file;
    return refused;
}

} // namespace

std::string TargetCrsDefinition(const std::string& targetCrs)
{
    // A PROJ string names a CRS only with +type=crs, which users (and gdalwarp) leave out.
    std::string definition = targetCrs;
    const std::size_t start = definition.find_first_not_of(" \t\n");
    if (start != std::string::npos && definition.compare(start, 6, "+proj=") == 0 &&
        definition.find("+type=crs") == std::string::npos)
        definition += " +type=crs";
    return definition;
}

OpenedInput OpenWarpedInput(OpenedInput source, const ConvertOptions& options)
{
    const ReprojectionOptions& reprojection = options.reprojection;
    if (!source.raster || reprojection.targetCrs.empty())
        return source;
    if (reprojection.resampling == Resampling::Bilinear || reprojection.resampling == Resampling::Cubic) {
        const MappingRule rule = options.chooseRule ? options.chooseRule(source.raster->RuleText()) : options.rule;
        if (rule == MappingRule::Quality)
            return Refused(source, ConvertStatus::ResamplingNotForQuality);
    }
    const ProjLibrary* proj = LoadProj();
    if (!proj)
        return Refused(source, ConvertStatus::ReprojectionUnavailable);
    std::unique_ptr<ProjContext> context(new (std::nothrow) ProjContext(*proj));
    if (!context || !context->Get())
        return Refused(source, ConvertStatus::OutOfMemory);
    PJ_CONTEXT* ctx = context->Get();

    ProjObject target(proj, proj->proj_create(ctx, TargetCrsDefinition(reprojection.targetCrs).c_str()));
    if (!target)
        return Refused(source, ConvertStatus::TargetCrsUnknown);
    std::optional<TargetKeys> keys = DescribeTargetKeys(*proj, ctx, target.Get());
    if (!keys)
        return Refused(source, ConvertStatus::TargetCrsNotSupported);

    std::optional<SourceGeoreferencing> georeferencing = ReadSourceGeoreferencing(*source.raster);
    if (!georeferencing)
        return Refused(source, ConvertStatus::SourceCrsNotReprojectable);
    ProjObject sourceCrs(proj, proj->proj_create(ctx, georeferencing->crs.c_str()));
    if (!sourceCrs)
        return Refused(source, ConvertStatus::SourceCrsNotReprojectable);
    ProjObject raw(proj, proj->proj_create_crs_to_crs_from_pj(ctx, sourceCrs.Get(), target.Get(), nullptr, nullptr));
    if (!raw)
        return Refused(source, ConvertStatus::SourceCrsNotReprojectable);
    ProjObject transformation(proj, proj->proj_normalize_for_visualization(ctx, raw.Get()));
    if (!transformation)
        return Refused(source, ConvertStatus::SourceCrsNotReprojectable);

    const ChosenGrid chosen = ChooseTargetGrid(*proj, transformation.Get(), keys->geographic, *georeferencing,
                                               source.raster->Width(), source.raster->Height(), reprojection);
    if (chosen.choice == GridChoice::AcrossAntimeridian)
        return Refused(source, ConvertStatus::FootprintAcrossAntimeridian);
    if (chosen.choice != GridChoice::Ok)
        return Refused(source, ConvertStatus::TargetGridInvalid);

    // Released before the context they were made in passes to the stage.
    raw.Reset();
    sourceCrs.Reset();
    target.Reset();
    std::unique_ptr<WarpedInput> warped(
        new (std::nothrow) WarpedInput(std::move(source.raster), *proj, std::move(context), std::move(transformation),
                                       *georeferencing, chosen.grid, std::move(*keys), reprojection.resampling));
    if (!warped || !warped->Start())
        return Refused(source, ConvertStatus::OutOfMemory);
    OpenedInput opened;
    opened.raster = std::move(warped);
    opened.file = source.file;
    return opened;
}

} // namespace pardovex
