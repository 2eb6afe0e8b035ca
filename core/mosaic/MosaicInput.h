// Several inputs of one lattice as one raster covering the union of their extents: GeoTIFFs,
// or the same field of several granules, placed by their own georeferencing.
//
// The inputs must share the first one's CRS (its GeoKeys, citations aside), its pixel size
// (to 1e-9 relative), its lattice (origins on it to 1e-4 pixel), its mapping rule, its kind of
// samples and its fill sample; a file named as a MODIS tile (hXXvYY) must overlap that cell of
// the sinusoidal grid. Pixels no input covers take the inputs' fill sample, or, when they name
// none, the one MODIS products use for missing data beyond any valid range: -32768 for
// signed samples, 65535 for unsigned ones. Where inputs overlap, a later input shows only
// where the earlier ones hold the fill sample.
//
// Rows are read a band at a time (what the job asks of ReadRows): the inputs a band crosses
// are read at once on the pipeline's workers, a striped GeoTIFF's strips by several of them,
// and the memory held beyond the band is one strip or row per thread.
#pragma once

#include "input/InputRaster.h"
#include "pardovex/ConvertOptions.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace pardovex {

class TiffStrips;
class WorkerPool;
struct StripScratch;

class MosaicInput : public InputRaster {
public:
    // Opens every input and checks it against the first; the refusal names the first input
    // that differs (OpenedInput::file).
    static OpenedInput Open(const std::vector<std::filesystem::path>& paths, const ConvertOptions& options);
    ~MosaicInput() override;

    std::uint32_t Width() const override { return m_width; }
    std::uint32_t Height() const override { return m_height; }
    std::string RuleText() const override;
    OutputLayout Layout() const override;
    // The first input's, moved to the union's upper-left corner.
    bool WriteGeoreferencing(TIFF* output) override;
    bool ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out) override;
    ConvertStatus ReadFailure() const override { return m_failure; }
    // Every input a striped GeoTIFF: the pipeline's workers each read their own rows.
    bool ReadsAtOnce() const override { return m_readsAtOnce; }
    bool ReadRowsAtOnce(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out) override;
    bool UnsignedSamples() const override;
    std::optional<std::int16_t> FillSample() const override { return m_fill; }

private:
    struct Tile {
        std::unique_ptr<InputRaster> raster;
        std::unique_ptr<TiffStrips> strips; // a striped GeoTIFF, read by several threads
        std::uint32_t column = 0, row = 0;  // of its upper-left pixel in the mosaic
        std::uint32_t width = 0, height = 0;
        unsigned layer = 0; // 0 when no earlier input overlaps it, else one above the highest that does
    };
    struct Piece; // a tile's rows within a band, read by one thread
    struct Band;

    MosaicInput() = default;
    bool ReadLayer(unsigned layer, std::uint32_t firstRow, std::uint32_t count, std::int16_t* out);
    bool ReadPiece(const Piece& piece, std::int16_t* out, StripScratch& scratch, std::vector<std::int16_t>& row,
                   bool throughReader);
    void FillUncovered(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out) const;
    std::unique_ptr<StripScratch> TakeScratch();
    void GiveScratch(std::unique_ptr<StripScratch> scratch);

    std::vector<Tile> m_tiles;
    std::vector<std::size_t> m_firstLayerByColumn; // the tiles of layer 0, west to east
    unsigned m_layers = 1;
    bool m_readsAtOnce = false;
    std::uint32_t m_width = 0, m_height = 0;
    std::int16_t m_fill = 0;
    ConvertStatus m_failure = ConvertStatus::ReadFailed;

    std::shared_ptr<WorkerPool> m_pool; // taken on the first band
    unsigned m_helpers = 0;             // threads of the pool a band may take, within the memory
    std::mutex m_scratchMutex;
    std::vector<std::unique_ptr<StripScratch>> m_freeScratch;
    std::vector<std::int16_t> m_row; // the job thread's, for rows read through an input's own reader
};

} // namespace pardovex
