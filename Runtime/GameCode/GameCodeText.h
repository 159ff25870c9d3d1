#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdarg>

// Formats into an engine string through a bounded buffer. The format is always one of the
// engine's own texts; outside text only ever arrives as an argument.
void FormatInto(EngineString& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormatted(EngineString& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
