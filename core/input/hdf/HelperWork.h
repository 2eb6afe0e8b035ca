// What the helper process (pardovex-hdf-reader) does for the job, writing to its pipe.
#pragma once

#include "HelperProcess.h"

#include <string>

// The field's description (its open status, grid, field, georeferencing and the rows of a
// block), then its rows block after block, each block preceded by whether it could be read
// and its number of rows.
void SendField(HelperPipe& pipe, const std::string& path, const std::string& fieldName);

// The granule's listing: its status and its grids with their fields.
void SendListing(HelperPipe& pipe, const std::string& path);
