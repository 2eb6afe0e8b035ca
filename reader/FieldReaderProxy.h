// One 16-bit field of an HDF-EOS grid, read in order a block of rows at a time by a helper
// process (ReaderProcess.h) that streams the rows to this one. Where a ReaderReuse lives on
// the thread (ReaderPool.h), the helper of a field read whole or refused is kept, and the
// next field of the same granule asked of it.
#pragma once

#include "EosGranule.h"
#include "FieldReader.h"
#include "GridGeoreferencing.h"
#include "ReaderPool.h"
#include "ReaderProcess.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class FieldReaderProxy {
public:
    FieldReaderProxy() = default;
    ~FieldReaderProxy(); // keeps the helper, or ends it
    FieldReaderProxy(const FieldReaderProxy&) = delete;
    FieldReaderProxy& operator=(const FieldReaderProxy&) = delete;

    // fieldName is a selector (FieldSelector.h): "FIELD", "GRID:FIELD", "\"GRID\":FIELD", or
    // empty for the granule's first convertible field. A helper that ends before it has
    // answered, having crashed on a damaged file, gives NotAGranule.
    FieldOpenStatus Open(const char* path, const std::string& fieldName);

    // Set before Open: asked while the helper is silent, true gives up the read (Open gives
    // NotAGranule, ReadRows false) and Stopped() tells so.
    void SetStopCheck(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }
    bool Stopped() const { return m_helper && m_helper->Stopped(); }
    // For tests: a shorter wait for a silent helper (from now on), and the helper's process.
    void SetSilenceLimit(std::chrono::milliseconds limit)
    {
        m_silenceLimit = limit;
        if (m_helper)
            m_helper->SetSilenceLimit(limit);
    }
    pid_t HelperId() const { return m_helper ? m_helper->Child() : -1; }

    // After Open, whatever it returned: what was found (the grid, the field, as far as known).
    const EosGrid& Grid() const { return m_grid; }
    const EosField& Field() const { return m_field; }
    const GridGeoreferencing& Georeferencing() const { return m_georeferencing; }
    std::uint32_t Width() const { return m_grid.width; }
    std::uint32_t Height() const { return m_grid.height; }
    std::uint32_t BlockRows() const { return m_blockRows; }

    // Rows firstRow to firstRow + count - 1 into out (count * Width() samples), asked for in
    // ascending order (rows may be skipped); unsigned samples are delivered as their bits read
    // signed. False when the helper could not read them (damaged compressed data, a file cut
    // short) or ended.
    bool ReadRows(std::uint32_t firstRow, std::uint32_t count, std::int16_t* out);

private:
    bool Receive(std::uint32_t count, std::int16_t* out);
    bool Ask(const char* path, const std::string& fieldName);

    std::unique_ptr<ReaderProcess> m_helper;
    std::function<bool()> m_stopRequested;
    std::chrono::milliseconds m_silenceLimit = kReaderSilenceLimit;
    std::string m_path;
    std::optional<GranuleIdentity> m_granule; // as the helper was asked for the field
    bool m_refused = false;                   // the helper answered with a refusal, and goes on
    EosGrid m_grid;
    EosField m_field;
    GridGeoreferencing m_georeferencing;
    std::uint32_t m_blockRows = 1;
    std::uint32_t m_nextRow = 0;
    std::uint32_t m_rowsLeftInBlock = 0; // of the block the helper is sending
    bool m_failed = false;
};
