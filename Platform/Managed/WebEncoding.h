#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>
#include <string>

// The class library's web encodings: System.Convert's Base64 texts, System.Uri.EscapeDataString and
// System.Security.Cryptography.HMACSHA1.
namespace Managed
{
// System.Convert.ToBase64String: RFC 4648's alphabet with "=" padding, no line breaks. A null array
// raises System.ArgumentNullException.
String* ConvertToBase64String(ArrayOf<uint8_t>* bytes);
// System.Convert.FromBase64String: white space is skipped; a text whose other characters are not a
// whole number of padded four-character groups of the alphabet raises System.FormatException.
ArrayOf<uint8_t>* ConvertFromBase64String(String* text);

// System.Uri.EscapeDataString: RFC 3986's unreserved characters (letters, digits, "-", ".", "_", "~")
// stay, every other UTF-8 byte becomes "%" and two upper-case hexadecimal digits. A lone surrogate
// is escaped as the replacement character. A null text raises System.ArgumentNullException.
String* UriEscapeDataString(String* text);
// The same escape over UTF-8 bytes, for native callers.
std::string EscapeDataBytes(std::string_view utf8);

// System.Security.Cryptography.HMACSHA1 with its key.
struct HMACSHA1Object : Object
{
    ArrayOf<uint8_t>* m_Key;

    // A new instance over a copy of the key bytes (the class library's constructor copies too).
    static HMACSHA1Object* New(ArrayOf<uint8_t>* key);
    ArrayOf<uint8_t>* get_Key();
    void set_Key(ArrayOf<uint8_t>* key);
    // The 20-byte code of the whole buffer under the key. A null buffer raises
    // System.ArgumentNullException.
    ArrayOf<uint8_t>* ComputeHash(ArrayOf<uint8_t>* buffer);
};
} // namespace Managed
