#pragma once

// The field steps the script assets share across the six transfer kinds. Each kind gets its own
// overload, so one templated Transfer member serves them all.
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <cstdint>

namespace ScriptSerialize
{
// Strings: a 32-bit length, the bytes, padding to 4.
inline void TransferString(BinaryWriteTransfer& t, EngineString& text, const char*, int32_t = 0)
{
    const uint32_t size = static_cast<uint32_t>(text.size());
    t.TransferBlobSize(size);
    t.TransferBlobBytes(size, text.data());
}

// A stored length that runs past the object's bytes is refused and the string kept.
template <class Read>
void ReadStreamString(Read& t, EngineString& text)
{
    uint32_t size = 0;
    t.TransferBlobSize(size);
    CachedReader& reader = t.GetCachedReader();
    const uint64_t position = reader.GetPosition();
    const uint64_t end = reader.GetRangeEnd();
    if (reader.IsOutOfBounds() || position > end || size > end - position)
    {
        ErrorString("A stored string runs past the end of its object; the field keeps its value.");
        reader.SetPosition(end);
        return;
    }
    EngineString read;
    read.resize(size);
    if (size != 0)
    {
        t.ReadDirect(read.data(), size);
    }
    t.Align();
    text = std::move(read);
}

inline void TransferString(BinaryReadTransfer& t, EngineString& text, const char*, int32_t = 0)
{
    ReadStreamString(t, text);
}

inline void TransferString(SwappedReadTransfer& t, EngineString& text, const char*, int32_t = 0)
{
    ReadStreamString(t, text);
}

inline void TransferString(TypeTreeTransfer& t, EngineString& text, const char* name, int32_t metaFlags = 0)
{
    t.Transfer(text, name, metaFlags);
}

inline void TransferString(SafeReadTransfer& t, EngineString& text, const char* name, int32_t = 0)
{
    t.Transfer(text, name);
}

inline void TransferString(RemapTransfer&, EngineString&, const char*, int32_t = 0) {}

// Basic values in the stream's byte order.
template <class T>
void TransferValue(BinaryWriteTransfer& t, T& value, const char*, int32_t = 0)
{
    WriteCached(t.GetCachedWriter(), value);
}

template <class T>
void TransferValue(BinaryReadTransfer& t, T& value, const char*, int32_t = 0)
{
    ReadCached(t.GetCachedReader(), value);
}

template <class T>
void TransferValue(SwappedReadTransfer& t, T& value, const char*, int32_t = 0)
{
    ReadCached(t.GetCachedReader(), value);
    value = SwapSerializedBytes(value);
}

template <class T>
void TransferValue(TypeTreeTransfer& t, T& value, const char* name, int32_t metaFlags = 0)
{
    t.Transfer(value, name, metaFlags);
}

template <class T>
void TransferValue(SafeReadTransfer& t, T& value, const char* name, int32_t = 0)
{
    t.Transfer(value, name);
}

template <class T>
void TransferValue(RemapTransfer&, T&, const char*, int32_t = 0)
{
}

// The named-object part: "m_Name".
template <class Transfer, class NamedT>
void TransferName(Transfer& t, NamedT& object)
{
    EngineString name(object.GetName());
    TransferString(t, name, "m_Name");
    if (name != object.GetName())
    {
        object.SetName(name.c_str());
    }
}
} // namespace ScriptSerialize
