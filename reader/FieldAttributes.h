// The attributes of a field's data set this program takes, its fill value and its valid
// range, each read by the type and count the file gives it. One that does not have the data
// set's type, or one value (two for a range), or that is not finite, is left out, and the
// field says so: the library's own calls would read it as the data set's type and copy as
// many bytes as the file states.
#pragma once

#include "GranuleContents.h"

#include <cstdint>

// Fills field's fillValue, validRange and ignoredAttributes from the data set, whose type is
// numberType; called holding LockHdf().
void ReadTypedAttributes(std::int32_t dataSet, std::int32_t numberType, EosField& field);
