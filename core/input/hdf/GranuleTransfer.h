// A granule's grids and fields as the helper process sends them to the job.
#pragma once

#include "EosGranule.h"
#include "GridGeoreferencing.h"
#include "HelperProcess.h"

bool WriteGrid(HelperPipe& pipe, const EosGrid& grid);
bool ReadGrid(HelperProcess& helper, EosGrid& grid);
bool WriteField(HelperPipe& pipe, const EosField& field);
bool ReadField(HelperProcess& helper, EosField& field);
bool WriteGeoreferencing(HelperPipe& pipe, const GridGeoreferencing& georeferencing);
bool ReadGeoreferencing(HelperProcess& helper, GridGeoreferencing& georeferencing);
bool WriteGranule(HelperPipe& pipe, GranuleStatus status, const EosGranule& granule);
bool ReadGranule(HelperProcess& helper, GranuleStatus& status, EosGranule& granule);
