/*
 * Checks the Base64, HMAC-SHA1 and URI escaping functions against known inputs and outputs. Texts
 * are turned into managed byte arrays or strings, passed through the function and turned back into
 * plain text or hex for comparison. Refused inputs go through RaisedBy, which reduces a raised
 * exception to its class name.
 */
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/WebEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

using namespace Managed;

namespace
{
// Takes a view with an explicit length, so zero bytes inside the data are copied as well.
ArrayOf<uint8_t>* BytesOf(std::string_view text)
{
    auto* bytes = reinterpret_cast<ArrayOf<uint8_t>*>(NewArray(GetCorlib().byte, int32_t(text.size())));
    std::memcpy(bytes->Elements(), text.data(), text.size());
    return bytes;
}

std::string TextOf(ArrayOf<uint8_t>* bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->Length()));
}

std::string Hex(ArrayOf<uint8_t>* bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (int32_t i = 0; i < bytes->Length(); ++i)
    {
        // High half first, then the low half: the byte 0xb6 becomes "b6". The lower-case digits
        // match the digests in the table.
        text += kHex[(*bytes)[i] >> 4];
        text += kHex[(*bytes)[i] & 0xF];
    }
    return text;
}

// The exception class name a call raised, or "" when it returned.
template <class Call>
std::string RaisedBy(Call call)
{
    try
    {
        call();
    }
    catch (const ManagedException& exception)
    {
        // The name of the object's exact class, so a derived or more general exception doesn't
        // pass for the expected one.
        return GetObjectClass(exception.GetObject())->name;
    }
    return "";
}
} // namespace

TEST(WebEncoding, Base64RoundTripsTheRfcVectorsAndRefusesBrokenTexts)
{
    // Lengths from one to six bytes cover each remainder of three: "f" needs two padding signs,
    // "fo" needs one and "foo" none.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors)
    {
        SCOPED_TRACE(plain);
        EXPECT_EQ(ToUtf8(ConvertToBase64String(BytesOf(plain))), encoded);
        EXPECT_EQ(TextOf(ConvertFromBase64String(NewString(encoded))), plain);
    }
    // Spaces, tabs and line breaks are skipped wherever they stand, also between two groups of
    // four.
    EXPECT_EQ(TextOf(ConvertFromBase64String(NewString(" Zm9v\nYmFy\t"))), "foobar");
    // The length is given because a plain literal would end at the zero byte. The bits of fb ff 00
    // split into 62, 63, 60 and 0, which covers the two signs '+' and '/'.
    EXPECT_EQ(ToUtf8(ConvertToBase64String(BytesOf(std::string_view("\xfb\xff\x00", 3)))), "+/8A");

    // In order: a length that isn't a multiple of four, a stray padding sign, padding in the
    // middle, three padding signs, a sign outside the alphabet and a non-ASCII letter.
    for (const char* broken : {"Zm9", "Zm9v=", "Zg==Zg==", "Z===", "Zm9*", "Zm\xc3\xa9v"})
    {
        SCOPED_TRACE(broken);
        EXPECT_EQ(RaisedBy([&] { ConvertFromBase64String(NewString(broken)); }), "FormatException");
    }
    EXPECT_EQ(RaisedBy([] { ConvertFromBase64String(nullptr); }), "ArgumentNullException");
    EXPECT_EQ(RaisedBy([] { ConvertToBase64String(nullptr); }), "ArgumentNullException");
}

TEST(WebEncoding, HmacSha1MatchesTheRfcVectorsAndKeepsItsOwnCopyOfTheKey)
{
    struct Case
    {
        std::string key;
        std::string data;
        const char* digest;
    };

    // SHA-1 works on blocks of 64 bytes, so the 80-byte key in the last case has to be hashed down
    // before use, unlike the shorter ones.
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.digest);
        ArrayOf<uint8_t>* key = BytesOf(c.key);
        HMACSHA1Object* hmac = HMACSHA1Object::New(key);
        (*key)[0] ^= 0xFF; // the instance holds a copy
        EXPECT_EQ(Hex(hmac->ComputeHash(BytesOf(c.data))), c.digest);
        // Checked after the caller's array was changed and a hash was computed: the key comes back
        // as given, at its full 80 bytes in the last case and not as its hash.
        EXPECT_EQ(TextOf(hmac->get_Key()), c.key);
    }
    HMACSHA1Object* hmac = HMACSHA1Object::New(BytesOf("Jefe"));
    EXPECT_EQ(RaisedBy([&] { hmac->ComputeHash(nullptr); }), "ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { hmac->set_Key(nullptr); }), "ArgumentNullException");
}

TEST(WebEncoding, EscapeDataStringKeepsOnlyTheUnreservedCharacters)
{
    // Escaping works on UTF-8 bytes, so one accented letter gives two escapes and a surrogate pair
    // gives four. A surrogate without its partner is replaced by U+FFFD, which is written as EF BF
    // BD.
    const std::pair<std::u16string, const char*> cases[] = {
        {u" ", "%20"},
        {u"#", "%23"},
        {u"!", "%21"},
        {u"~", "~"},
        {u"\u00e9", "%C3%A9"},
        {u"Az09-._~", "Az09-._~"},
        {u"a=b&c/d+e*f'g(h)", "a%3Db%26c%2Fd%2Be%2Af%27g%28h%29"},
        {u"\U0001F600", "%F0%9F%98%80"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "%EF%BF%BDx"},
        {u"", ""},
    };
    for (const auto& [text, escaped] : cases)
    {
        SCOPED_TRACE(escaped);
        // Built from UTF-16 units with a length, because the lone surrogate has no valid UTF-8
        // form to start from.
        EXPECT_EQ(ToUtf8(UriEscapeDataString(NewStringUtf16(text.data(), int32_t(text.size())))), escaped);
    }
    EXPECT_EQ(RaisedBy([] { UriEscapeDataString(nullptr); }), "ArgumentNullException");
}
