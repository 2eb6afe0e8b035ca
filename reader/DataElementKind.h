// The kinds of HDF4 data element this program lets the libraries read. Granules keep their
// data sets contiguous, compressed, in chunks, or in linked blocks (attributes and tables
// that grow); an external element, whose bytes lie in a file its header names, would make
// HDF4 open that path relative to the current folder when it is read, and the few other
// kinds no granule writer uses.
#pragma once

#include <cstdint>

// True for a special element (tag, with HDF4's special bit) of a kind that stays inside the
// file; also for an external element that is a data set's samples, which the listing never
// reads and HasDataInsideGranule refuses before any read. code: the first two bytes of
// the element's header.
bool IsReadableSpecialElement(std::uint16_t tag, std::uint16_t code);
bool IsSpecialTag(std::uint16_t tag);

// False when the data set's samples are an external element, or when HDF4 cannot tell;
// opens no file. Called holding LockHdf().
bool HasDataInsideGranule(std::int32_t dataSet);
