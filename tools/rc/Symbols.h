// The names a script may use without defining them: styles, languages and the version
// record's fields, with the values the program's platform layer gives the styles it reads.
#pragma once

#include <cstdint>
#include <string>

bool LookUpBuiltInSymbol(const std::string& name, std::int64_t& value);
