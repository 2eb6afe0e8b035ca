// The attributes of a field's data set this program takes, its fill value and its valid
// range, each read by the type and count the file gives it, and its long name and unit. One
// that does not have the data set's type (characters, for the texts), or one value (two for a
// range; a text of at most kLongestAttributeText), or that is not finite, is left out, and the
// field says so: the library's own calls would read it as the data set's type and copy as
// many bytes as the file states.
#pragma once

#include "GranuleContents.h"

#include <cstdint>

// Far longer than any name or unit a product gives.
inline constexpr std::int32_t kLongestAttributeText = 4096;

// Fills field's fillValue, validRange, longName, units and ignoredAttributes from the data set, whose type is
// numberType; called holding LockHdf().
void ReadTypedAttributes(std::int32_t dataSet, std::int32_t numberType, EosField& field);
