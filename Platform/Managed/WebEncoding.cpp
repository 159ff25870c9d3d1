/*
 * Implements Base64 conversion, percent-escaping and HMAC-SHA1 for managed code, with nettle doing
 * the Base64 and hashing work. Null arguments, malformed text and failed array allocations raise
 * managed exceptions instead of returning null. Escaping runs in two steps, from UTF-16 to
 * well-formed UTF-8 and then byte by byte to text, and native callers can use the second step
 * alone. The HMAC object holds just its key, which is copied on the way in and on the way out.
 * Namespace-scope initialisers register the managed classes.
 */
#include "Platform/Managed/WebEncoding.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"

#include <nettle/base64.h>
#include <nettle/hmac.h>

#include <cstring>
#include <string_view>

namespace Managed
{
namespace
{
constexpr const char* kBadBase64 = "The input is not a valid Base-64 string as it contains a non-base 64 character, "
                                   "more than two padding characters, or an illegal character among the padding "
                                   "characters.";

// The length must fit int32_t. Running out of memory raises, so callers use the result unchecked.
ArrayOf<uint8_t>* NewByteArray(size_t length)
{
    auto* bytes = reinterpret_cast<ArrayOf<uint8_t>*>(NewArray(GetCorlib().byte, static_cast<int32_t>(length)));
    if (bytes == nullptr)
    {
        Raise(GetCorlib().outOfMemory, "Insufficient memory to continue the execution of the program.");
    }
    return bytes;
}

// The source must not be null. An empty source still gives a new array of its own.
ArrayOf<uint8_t>* CopyBytes(ArrayOf<uint8_t>* source)
{
    ArrayOf<uint8_t>* copy = NewByteArray(size_t(source->Length()));
    if (source->Length() > 0)
    {
        std::memcpy(copy->Elements(), source->Elements(), size_t(source->Length()));
    }
    return copy;
}

bool IsBase64Digit(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') ||
           unit == u'+' || unit == u'/';
}

// Appends one code point as one to four bytes, the lead byte carrying the top bits and each later
// byte six more: U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC. Nothing is checked here;
// StrictUtf8 keeps surrogates out.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80)
    {
        out += char(code);
    }
    else if (code < 0x800)
    {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Well-formed UTF-8 of the units; a surrogate without its partner becomes U+FFFD.
std::string StrictUtf8(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t unit = units[i];
        // The bounds test comes before the read of the next unit, so a high surrogate at the very
        // end falls through to the replacement case.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
        {
            // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
            // extra step of i then skips the low half.
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            AppendUtf8(out, 0xFFFD);
        }
        else
        {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

bool IsUnreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

struct ConvertTag : Object
{
};

struct UriTag : Object
{
};

void ConstructHmac(HMACSHA1Object* self)
{
    // The class library's parameterless constructor draws a random 64-byte key; callers here always
    // set their own, so an empty key is the safe stand-in.
    self->m_Key = NewByteArray(0);
}

void ConstructHmacWithKey(HMACSHA1Object* self, ArrayOf<uint8_t>* key)
{
    self->set_Key(key);
}

Class* const s_Convert = ClassBuilder<ConvertTag>(kCorlib, "System", "Convert")
                             .Method<&ConvertToBase64String>("ToBase64String")
                             .Method<&ConvertFromBase64String>("FromBase64String")
                             .StaticClass()
                             .Register();

Class* const s_Uri =
    ClassBuilder<UriTag>(kCorlib, "System", "Uri").Method<&UriEscapeDataString>("EscapeDataString").Register();

Class* const s_Hmac = ClassBuilder<HMACSHA1Object>(kCorlib, "System.Security.Cryptography", "HMACSHA1")
                          .Field<&HMACSHA1Object::m_Key>("KeyValue", kFieldPrivate)
                          .Constructor<&ConstructHmac>()
                          .Constructor<&ConstructHmacWithKey>()
                          .Method<&HMACSHA1Object::get_Key>("get_Key")
                          .Method<&HMACSHA1Object::set_Key>("set_Key")
                          .Method<&HMACSHA1Object::ComputeHash>("ComputeHash")
                          .Register();
} // namespace

String* ConvertToBase64String(ArrayOf<uint8_t>* bytes)
{
    if (bytes == nullptr)
    {
        RaiseArgumentNull("inArray");
    }
    const size_t length = size_t(bytes->Length());
    // Four characters for each started group of three bytes, so 4 bytes make 8 characters. The
    // encoder writes the padding but no NUL.
    std::string text(BASE64_ENCODE_RAW_LENGTH(length), '\0');
    base64_encode_raw(text.data(), length, bytes->Elements());
    return NewString(text);
}

ArrayOf<uint8_t>* ConvertFromBase64String(String* text)
{
    if (text == nullptr)
    {
        RaiseArgumentNull("s");
    }
    // Holds the text without its white space; the padding stays in, as the decoder expects it.
    std::string digits;
    size_t padding = 0;
    for (char16_t unit : StringView(text))
    {
        if (IsStringWhiteSpace(unit))
        {
            continue;
        }
        if (unit == u'=')
        {
            ++padding;
        }
        else if (!IsBase64Digit(unit) || padding > 0)
        {
            // Also reached by a digit that follows padding, as in "AA=A".
            Raise(GetCorlib().format, kBadBase64);
        }
        digits += char(unit);
    }
    if (digits.size() % 4 != 0)
    {
        Raise(GetCorlib().format, "Invalid length for a Base-64 char array or string.");
    }
    // A group can still be mostly padding: "A===" passes the length test and is refused here.
    if (padding > 2)
    {
        Raise(GetCorlib().format, kBadBase64);
    }
    // An upper bound, not the result's size: for "TWE=" the buffer has 3 bytes and decodedLength
    // comes back as 2, which is what the array is sized by. An empty or all-white text passes the
    // checks and gives an empty array.
    std::string decoded(BASE64_DECODE_LENGTH(digits.size()), '\0');
    base64_decode_ctx context;
    base64_decode_init(&context);
    size_t decodedLength = decoded.size();
    if (base64_decode_update(&context, &decodedLength, reinterpret_cast<uint8_t*>(decoded.data()), digits.size(),
                             digits.data()) == 0 ||
        base64_decode_final(&context) == 0)
    {
        Raise(GetCorlib().format, kBadBase64);
    }
    ArrayOf<uint8_t>* bytes = NewByteArray(decodedLength);
    if (decodedLength > 0)
    {
        std::memcpy(bytes->Elements(), decoded.data(), decodedLength);
    }
    return bytes;
}

std::string EscapeDataBytes(std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(utf8.size());
    for (char c : utf8)
    {
        // Unsigned, because a negative char would index kHex out of range below. The byte 0xC3
        // gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte))
        {
            escaped += c;
        }
        else
        {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

String* UriEscapeDataString(String* text)
{
    if (text == nullptr)
    {
        RaiseArgumentNull("stringToEscape");
    }
    return NewString(EscapeDataBytes(StrictUtf8(StringView(text))));
}

HMACSHA1Object* HMACSHA1Object::New(ArrayOf<uint8_t>* key)
{
    auto* hmac = reinterpret_cast<HMACSHA1Object*>(NewObject(ClassOf<HMACSHA1Object>()));
    if (hmac == nullptr)
    {
        Raise(GetCorlib().outOfMemory, "Insufficient memory to continue the execution of the program.");
    }
    // The same path as the managed constructor with a key: set_Key copies the bytes and raises for
    // null.
    hmac->set_Key(key);
    return hmac;
}

ArrayOf<uint8_t>* HMACSHA1Object::get_Key()
{
    // A copy, so that changing the returned array leaves the key as it is. An object whose key is
    // null answers an empty array.
    return m_Key != nullptr ? CopyBytes(m_Key) : NewByteArray(0);
}

void HMACSHA1Object::set_Key(ArrayOf<uint8_t>* key)
{
    if (key == nullptr)
    {
        RaiseArgumentNull("value");
    }
    // Copied so that the caller can change or reuse its array without changing the key.
    m_Key = CopyBytes(key);
}

ArrayOf<uint8_t>* HMACSHA1Object::ComputeHash(ArrayOf<uint8_t>* buffer)
{
    if (buffer == nullptr)
    {
        RaiseArgumentNull("buffer");
    }
    // The context is local and keyed anew on each call, so calls do not affect one another and the
    // key may change between them.
    hmac_sha1_ctx context;
    static const uint8_t kNoKey = 0;
    // A null key counts as an empty one; kNoKey gives nettle a valid pointer to go with the zero
    // length.
    hmac_sha1_set_key(&context, m_Key != nullptr ? size_t(m_Key->Length()) : 0,
                      m_Key != nullptr ? m_Key->Elements() : &kNoKey);
    hmac_sha1_update(&context, size_t(buffer->Length()), buffer->Elements());
    ArrayOf<uint8_t>* digest = NewByteArray(SHA1_DIGEST_SIZE);
    hmac_sha1_digest(&context, SHA1_DIGEST_SIZE, digest->Elements());
    std::memset(&context, 0, sizeof(context));
    return digest;
}
} // namespace Managed
