#pragma once

#include <cstdint>

// The four fixed tables of built-in shader parameter names. Each lookup answers the index of a
// name (or of an alias naming another entry); a name query answers the entry's primary name.
constexpr int kBuiltinStateMatrixCount = 7;
constexpr int kBuiltinVectorCount = 180;
constexpr int kBuiltinMatrixCount = 17;
constexpr int kBuiltinTextureCount = 24;

// A GL-state matrix slot of a program: where the device uploads one of the seven state matrices.
struct BuiltinMatrixParam
{
    int32_t location = -1;
    uint16_t columnCount = 0;
    uint16_t valueType = 0;
    int32_t constantBufferKey = 0;
};

struct BuiltinMatrixParams
{
    static constexpr int kCount = kBuiltinStateMatrixCount;
    BuiltinMatrixParam slots[kCount];
};

// Builds the tables once; a second call does nothing. Lookups build them on first use. They hold no
// heap memory and stay for the process.
void InitBuiltinParamNames();

// True and the index (when `index` is not none) for a name in the table; exact, case-sensitive.
bool GetBuiltinStateMatrixIndex(const char* name, int* index);
bool GetBuiltinVectorIndex(const char* name, int* index);
bool GetBuiltinMatrixIndex(const char* name, int* index);
bool GetBuiltinTextureIndex(const char* name, int* index);

// The primary name at a position, none outside the table.
const char* GetBuiltinStateMatrixName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTextureName(int index);

// Fills the slot of a GL-state matrix name; false for any other name.
bool SetBuiltinStateMatrixParam(BuiltinMatrixParams& params, const char* name, int32_t location, uint16_t columnCount,
                                uint16_t valueType, int32_t constantBufferKey);

// The shader channel of a name compared in upper case ("TEXCOORD1" and "texcoord1" give 4), or -1.
int GetShaderChannelFromName(const char* name);
