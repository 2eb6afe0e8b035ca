// Where a job's pieces come from and how they go through the in-order scheduler: whole strips
// the workers read (StripSource), the tiles of each tile row (TileRowSource), or blocks of rows
// read on the job's thread (RowBlockSource). Each works through the job it is made for
// (PipelineJob), once the job is prepared.
#pragma once

#include "pardovex/ConvertStatus.h"

#include <cstddef>

namespace pardovex {

class PieceSource {
public:
    virtual ~PieceSource() = default;

    // The scheduler's slots the source holds beyond the pieces in flight.
    virtual std::size_t ExtraSlots() const { return 0; }
    // Takes the memory the source holds for the whole job, once the scheduler is set up;
    // false when there is not enough.
    virtual bool Prepare() { return true; }
    // Converts every row of the input into the output.
    virtual ConvertStatus Run() = 0;
};

} // namespace pardovex
