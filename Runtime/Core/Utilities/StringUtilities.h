#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <vector>

// Decimal text of an integer.
EngineString IntToString(int value);
// Leading spaces and a sign allowed, stops at the first non-digit, 0 when there is none; values
// beyond the int range are clamped.
int StringToInt(const char* text);
// Sign, digits, an optional "." and fraction digits; no exponent. `count` (may be null) receives
// the number of characters taken.
float SimpleStringToFloat(const char* text, int* count = nullptr);

// An empty prefix always matches.
bool BeginsWith(const char* text, const char* prefix);
// Byte-wise; the difference of the first differing bytes taken as unsigned, 0 when equal.
int StrCmp(const char* a, const char* b);
// As StrCmp after lowering ASCII A to Z in both.
int StrICmp(const char* a, const char* b);
// The text with ASCII a to z raised; other bytes, UTF-8 included, unchanged.
EngineString ToUpperAscii(const char* text);

EngineString ConcatCStrings(const char* a, const char* b);
// a, the separator when both parts are non-empty, then b.
TempString JoinWithSeparator(const char* a, const char* separator, const char* b);

// Non-empty stretches between separators; when the count left reaches 1 the rest of the text is the
// last piece. A maximum of 0 or less means no limit.
void SplitString(const char* text, char separator, std::vector<EngineString>& pieces, int maximumCount = 0);

// The process-wide copy buffer behind the GUI's system copy buffer (no platform clipboard).
const EngineString& GetCopyBuffer();
void SetCopyBuffer(const char* text);
