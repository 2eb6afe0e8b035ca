// What the reader process (pardovex-hdf-reader) does for the job, writing to its pipe.
#pragma once

#include "ReaderProcess.h"

#include <functional>
#include <string>

// Called once the libraries have opened what they need of the granule, before anything of
// it is sent; false ends the work with nothing sent.
using AfterOpening = std::function<bool()>;

// Opens the granule once, then sends its listing (when list is set) or the field
// firstField names, and after that each field the job asks for on requests.
//
// A field is its description (its open status, grid, field, georeferencing and the rows of a
// block), then its rows block after block, each block preceded by whether it could be read
// and its number of rows. A listing is its status and its grids with their fields. After
// either comes whether the helper serves another field of the granule: when it does, it
// waits for a request (a selector, as ReaderPipe::WriteString writes it), and ends at the
// end of the requests or on anything else.
void ServeGranule(ReaderPipe& pipe, int requests, const std::string& path, bool list, const std::string& firstField,
                  const AfterOpening& afterOpening);
