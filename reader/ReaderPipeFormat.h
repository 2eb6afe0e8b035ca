// A granule's grids and fields as the reader process sends them to the job.
#pragma once

#include "EosGranule.h"
#include "GridGeoreferencing.h"
#include "ReaderProcess.h"

#include <string>

// A request for a field read as quality: its selector after this mark, which no name begins
// with. Such a field may also be of 8 bits, and is sent widened to 16 (int8 by its sign).
inline constexpr char kQualityRequestMark = '\x01';

bool WriteGrid(ReaderPipe& pipe, const EosGrid& grid);
bool ReadGrid(ReaderProcess& helper, EosGrid& grid);
bool WriteField(ReaderPipe& pipe, const EosField& field);
bool ReadField(ReaderProcess& helper, EosField& field);
bool WriteGeoreferencing(ReaderPipe& pipe, const GridGeoreferencing& georeferencing);
bool ReadGeoreferencing(ReaderProcess& helper, GridGeoreferencing& georeferencing);
bool WriteGranule(ReaderPipe& pipe, GranuleStatus status, const EosGranule& granule);
bool ReadGranule(ReaderProcess& helper, GranuleStatus& status, EosGranule& granule);
