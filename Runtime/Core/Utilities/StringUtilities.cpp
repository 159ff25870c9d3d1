/*
 * Small helpers convert, compare, join and split C strings, handling letters and digits as plain
 * ASCII whatever the locale, apart from the strtol and snprintf calls. They keep no state between
 * calls except for the copy buffer, one string that GetCopyBuffer and SetCopyBuffer share.
 * StringToInt and SetCopyBuffer accept a null text; the other functions need real, terminated
 * strings.
 */
#include "Runtime/Core/Utilities/StringUtilities.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}
} // namespace

EngineString IntToString(int value)
{
    // The longest result, "-2147483648", takes 11 characters and a terminator.
    char buffer[16];
    int length = snprintf(buffer, sizeof(buffer), "%i", value);
    return EngineString(buffer, static_cast<size_t>(length));
}

int StringToInt(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    errno = 0;
    long value = strtol(text, nullptr, 10);
    // strtol saturates at the range of long. Where long is wider than int, these two tests do the
    // clamping: "3000000000" gives INT_MAX.
    if (value > INT_MAX)
    {
        return INT_MAX;
    }
    if (value < INT_MIN)
    {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

float SimpleStringToFloat(const char* text, int* count)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // For "-12.5" the digits build 12, the fraction adds 5 * 0.1, and the sign is applied last;
    // count is 5. A lone "-" gives zero with a count of 1, so a non-zero count does not prove that
    // a digit was read.
    double value = 0.0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10.0 + (*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        double scale = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += (*p - '0') * scale;
            scale *= 0.1;
            ++p;
        }
    }
    if (count != nullptr)
    {
        *count = static_cast<int>(p - text);
    }
    return static_cast<float>(negative ? -value : value);
}

EngineString ToUpperAscii(const char* text)
{
    EngineString result(text);
    for (char& c : result)
    {
        if (c >= 'a' && c <= 'z')
        {
            c = static_cast<char>(c - ('a' - 'A'));
        }
    }
    return result;
}

bool BeginsWith(const char* text, const char* prefix)
{
    // A text shorter than the prefix fails at its terminator, so nothing past its end is read.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int StrCmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    // Testing only x for the end is enough: if y ends first, the bytes differ and the loop stops.
    while (*x != 0 && *x == *y)
    {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

int StrICmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && LowerAscii(*x) == LowerAscii(*y))
    {
        ++x;
        ++y;
    }
    return static_cast<int>(LowerAscii(*x)) - static_cast<int>(LowerAscii(*y));
}

EngineString ConcatCStrings(const char* a, const char* b)
{
    EngineString result(a);
    result += b;
    return result;
}

TempString JoinWithSeparator(const char* a, const char* separator, const char* b)
{
    TempString result(a);
    if (*a != '\0' && *b != '\0')
    {
        result += separator;
    }
    result += b;
    return result;
}

// Pieces are appended, and what the vector already holds stays. With "a,,b,c" and a maximum of 2,
// "a" is stored, the empty stretch is skipped, and "b,c" becomes the last piece with its separator
// inside.
void SplitString(const char* text, char separator, std::vector<EngineString>& pieces, int maximumCount)
{
    const char* p = text;
    int left = maximumCount;
    while (true)
    {
        const char* next = std::strchr(p, separator);
        // strchr finds the terminator when asked for '\0'; without the second test, p would step
        // past the end of the text.
        if (next == nullptr || separator == '\0')
        {
            if (*p != '\0')
            {
                pieces.emplace_back(p);
            }
            return;
        }
        if (next == p)
        {
            ++p; // empty stretches are skipped and do not count
            continue;
        }
        if (left == 1)
        {
            pieces.emplace_back(p);
            return;
        }
        pieces.emplace_back(p, static_cast<size_t>(next - p));
        if (left > 0)
        {
            --left;
        }
        p = next + 1;
    }
}

namespace
{
EngineString& CopyBuffer()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    // References from GetCopyBuffer see later changes.
    static EngineString buffer;
    return buffer;
}
} // namespace

const EngineString& GetCopyBuffer()
{
    return CopyBuffer();
}

void SetCopyBuffer(const char* text)
{
    CopyBuffer() = text != nullptr ? text : "";
}
