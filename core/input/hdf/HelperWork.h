// What the helper process (pardovex-hdf-reader) does for the job, writing to its pipe.
#pragma once

#include "HelperProcess.h"

#include <functional>
#include <string>

// Called once the libraries have opened what they need of the granule, before anything of
// it is sent; false ends the work with nothing sent.
using AfterOpening = std::function<bool()>;

// The field's description (its open status, grid, field, georeferencing and the rows of a
// block), then its rows block after block, each block preceded by whether it could be read
// and its number of rows.
void SendField(HelperPipe& pipe, const std::string& path, const std::string& fieldName,
               const AfterOpening& afterOpening);

// The granule's listing: its status and its grids with their fields.
void SendListing(HelperPipe& pipe, const std::string& path, const AfterOpening& afterOpening);
