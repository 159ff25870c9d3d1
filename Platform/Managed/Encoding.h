#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// System.Text.Encoding for the encodings script code reads text in: UTF-8, US-ASCII and ISO-8859-1.
// And System.IDisposable.
namespace Managed
{
struct EncodingObject : Object
{
    // 65001 UTF-8, 20127 US-ASCII, 28591 ISO-8859-1.
    int32_t m_CodePage;

    static EncodingObject* get_UTF8();
    // The encoding of a name, ignoring case ("utf-8", "us-ascii", "iso-8859-1" and their usual
    // aliases); any other name raises System.ArgumentException.
    static EncodingObject* GetEncoding(String* name);
    // Malformed UTF-8 and bytes above 127 in US-ASCII become replacement characters.
    String* GetString(ArrayOf<uint8_t>* bytes);
    String* GetString(const uint8_t* bytes, int32_t count);
    String* get_WebName();
};

struct DisposableInterface
{
};
} // namespace Managed
