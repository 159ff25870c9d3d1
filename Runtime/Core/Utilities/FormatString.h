#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdarg>

// Formats into a bounded buffer: the result holds at most kFormatStringMaxLength characters and a
// longer result is cut there. Never pass outside text as the format; use FormatString("%s", text).
constexpr size_t kFormatStringBufferSize = 10240;
constexpr size_t kFormatStringMaxLength = kFormatStringBufferSize - 1;

EngineString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString FormatStringVA(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
