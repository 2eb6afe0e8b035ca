// A granule's grids and fields as the reader process sends them to the job.
#pragma once

#include "EosGranule.h"
#include "GridGeoreferencing.h"
#include "ReaderProcess.h"

bool WriteGrid(ReaderPipe& pipe, const EosGrid& grid);
bool ReadGrid(ReaderProcess& helper, EosGrid& grid);
bool WriteField(ReaderPipe& pipe, const EosField& field);
bool ReadField(ReaderProcess& helper, EosField& field);
bool WriteGeoreferencing(ReaderPipe& pipe, const GridGeoreferencing& georeferencing);
bool ReadGeoreferencing(ReaderProcess& helper, GridGeoreferencing& georeferencing);
bool WriteGranule(ReaderPipe& pipe, GranuleStatus status, const EosGranule& granule);
bool ReadGranule(ReaderProcess& helper, GranuleStatus& status, EosGranule& granule);
