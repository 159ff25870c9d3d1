#pragma once

// Pieces shared by the backends' step functions.
#include "Runtime/Scripting/Serialization/ScriptTransferState.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"

#include <cstdint>
#include <cstring>

namespace ScriptFieldSteps
{
// A value of N raw bytes, moved with one fast-path test.
template <size_t N>
struct RawValue
{
    uint8_t bytes[N];
};

// One bounds test on the fast path; values larger than a block take the large slow path.
template <size_t N>
inline void ReadRaw(CachedReader& reader, void* destination)
{
    if (reader.Fits(N))
    {
        std::memcpy(destination, reader.m_Cursor, N);
        reader.m_Cursor += N;
    }
    else
    {
        ReadCachedBytesLarge(reader, destination, N);
    }
}

template <size_t N>
inline void WriteRaw(CachedWriter& writer, const void* source)
{
    if (writer.Fits(N))
    {
        std::memcpy(writer.m_Cursor, source, N);
        writer.m_Cursor += N;
    }
    else
    {
        WriteCachedBytesLarge(writer, source, N);
    }
}

// The stream holds a matrix row by row; managed and native matrices are column-major.
inline void TransposeMatrix(const float* from, float* to)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            to[column * 4 + row] = from[row * 4 + column];
        }
    }
}

inline ScriptingObjectPtr* FieldSlot(const SerializationCommand& command, const ScriptTransferState& state)
{
    return static_cast<ScriptingObjectPtr*>(state.FieldAddress(command.data.offset));
}

// The field's object, or null when the state has no object.
inline ScriptingObjectPtr FieldValue(const SerializationCommand& command, const ScriptTransferState& state)
{
    return state.object ? *FieldSlot(command, state) : nullptr;
}
} // namespace ScriptFieldSteps
