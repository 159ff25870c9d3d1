#pragma once

#include "Runtime/Core/Containers/EngineString.h"

// Formats into a 10240-byte buffer (longer results are cut at 10239 characters) and returns the
// text as a string on the temporary label.
TempString FormatToTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));
