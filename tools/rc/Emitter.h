// Writes a script's resources as C++ data that defines GetResourceModule().
#pragma once

#include "Module.h"

#include <string>

std::string EmitModuleSource(const ScriptModule& module, const std::string& scriptName);
