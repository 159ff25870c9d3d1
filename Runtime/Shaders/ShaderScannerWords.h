#pragma once

#include "Runtime/Shaders/ShaderScanner.h"

#include <cstddef>
#include <cstdint>

// One keyword of the scanner: its text in upper case (two-word entries hold exactly one space),
// the token it gives, the token's value and the state it enters (-1 keeps the state).
struct ShaderWord
{
    const char* text;
    int token;
    int32_t value;
    int nextState;
};

// The longest keyword of `state`'s word sets at `at` (at most `available` bytes are read), letter
// case ignored; between keywords of one length, the one of the earlier set and the earlier entry.
// Answers the matched length (0 when none matches) and fills `word`; the colour-mask word of
// SC_COLORMASK is computed into `scratch`.
size_t MatchShaderWord(ShaderLexState state, const char* at, size_t available, const ShaderWord*& word,
                       ShaderWord& scratch);
