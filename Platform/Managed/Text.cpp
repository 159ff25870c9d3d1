// System.Text.StringBuilder and System.Math.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/SystemMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Managed
{
namespace
{
// The text is the first m_Length units of m_Chars; what lies past them is spare room whose
// contents mean nothing. Clear relies on this and resets the length alone.
struct StringBuilderObject : Object
{
    // UTF-16 units, the array's length being the capacity. It can be null while the text is empty,
    // which is why ToString tests it.
    Array* m_Chars;
    int32_t m_Length;
};

struct MathTag
{
};

// Makes room for `extra` more units, which must not be negative, and leaves m_Length alone. False
// means the length would pass INT32_MAX or the allocation failed; the builder is then unchanged,
// and the callers raise the out-of-memory exception.
bool Reserve(StringBuilderObject* self, int32_t extra)
{
    int32_t capacity = GetArrayLength(self->m_Chars);
    // Compared by subtraction because m_Length + extra could overflow int32_t.
    if (extra > INT32_MAX - self->m_Length)
    {
        return false;
    }
    int32_t needed = self->m_Length + extra;
    if (needed <= capacity)
    {
        return true;
    }
    // Doubling keeps a run of small appends from copying the text each time: with capacity 16,
    // length 10 and extra 10, needed is 20 and the new capacity 32. From about half of INT32_MAX
    // up, doubling could overflow, so the largest length is asked for instead.
    int32_t grown = std::max(needed, capacity < INT32_MAX / 2 ? capacity * 2 : INT32_MAX);
    Array* chars = NewArray(GetCorlib().charClass, std::max(grown, 16));
    if (!chars)
    {
        return false;
    }
    if (self->m_Length > 0)
    {
        std::memcpy(chars->Data(), self->m_Chars->Data(), 2 * static_cast<size_t>(self->m_Length));
    }
    self->m_Chars = chars;
    return true;
}

void AppendUnits(StringBuilderObject* self, const char16_t* units, int32_t count)
{
    if (!Reserve(self, count))
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
    // Reserve may have replaced m_Chars, so the destination is worked out after it returns.
    std::memcpy(static_cast<char16_t*>(self->m_Chars->Data()) + self->m_Length, units, 2 * static_cast<size_t>(count));
    self->m_Length += count;
}

StringBuilderObject* Append(StringBuilderObject* self, String* value)
{
    // A null string appends nothing and still returns the builder, so calls can be chained.
    if (value)
    {
        AppendUnits(self, value->m_Chars, value->m_Length);
    }
    return self;
}

StringBuilderObject* AppendChar(StringBuilderObject* self, char16_t value)
{
    AppendUnits(self, &value, 1);
    return self;
}

StringBuilderObject* AppendInt(StringBuilderObject* self, int32_t value)
{
    // The longest result, -2147483648, takes 11 characters and a NUL, so it fits.
    char text[16];
    int length = std::snprintf(text, sizeof(text), "%d", value);
    for (int i = 0; i < length; ++i)
    {
        AppendChar(self, static_cast<char16_t>(text[i]));
    }
    return self;
}

String* ToString(StringBuilderObject* self)
{
    // The length is passed along, so units left behind by Clear and spare room stay out of the
    // string.
    return NewStringUtf16(self->m_Chars ? static_cast<const char16_t*>(self->m_Chars->Data()) : u"", self->m_Length);
}

int32_t GetLength(StringBuilderObject* self)
{
    return self->m_Length;
}

StringBuilderObject* Clear(StringBuilderObject* self)
{
    self->m_Length = 0;
    return self;
}

void Ctor(StringBuilderObject*) {}

// The capacity only reserves: the text stays empty. A negative capacity is refused.
void CtorWithCapacity(StringBuilderObject* self, int32_t capacity)
{
    if (capacity < 0)
    {
        RaiseArgumentOutOfRange("capacity");
    }
    // Zero skips the reservation and leaves the array to the first append that needs room.
    if (capacity > 0 && !Reserve(self, capacity))
    {
        Raise(GetCorlib().outOfMemory, "Out of memory.");
    }
}

float AbsF(float value)
{
    return std::fabs(value);
}

int32_t AbsI(int32_t value)
{
    // -2147483648 has no positive counterpart in int32_t, whose largest value is 2147483647, so
    // negating it would overflow.
    if (value == INT32_MIN)
    {
        Raise(GetCorlib().argumentOutOfRange, "Negating the minimum value of a twos complement number is invalid.");
    }
    return value < 0 ? -value : value;
}

double Sqrt(double value)
{
    return std::sqrt(value);
}

double Pow(double x, double y)
{
    return std::pow(x, y);
}

double Floor(double value)
{
    return std::floor(value);
}

double Ceiling(double value)
{
    return std::ceil(value);
}

// Rounds half to even, as the class library does by default.
double Round(double value)
{
    // std::nearbyint follows the current floating-point rounding mode, so the rule above holds
    // while that mode is the default, round to nearest: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

double Sin(double value)
{
    return std::sin(value);
}

double Cos(double value)
{
    return std::cos(value);
}

double Atan2(double y, double x)
{
    return std::atan2(y, x);
}

double Tan(double value)
{
    return std::tan(value);
}

double Atan(double value)
{
    return std::atan(value);
}

double Exp(double value)
{
    return std::exp(value);
}

double Log(double value)
{
    return std::log(value);
}

double Log10(double value)
{
    return std::log10(value);
}

int32_t MinI(int32_t a, int32_t b)
{
    return std::min(a, b);
}

int32_t MaxI(int32_t a, int32_t b)
{
    return std::max(a, b);
}

float MinF(float a, float b)
{
    return std::isnan(a) ? a : std::min(a, b);
}

float MaxF(float a, float b)
{
    return std::isnan(a) ? a : std::max(a, b);
}
} // namespace

double MathLog(double value, double newBase)
{
    // The class library's special cases come before the quotient of the natural logarithms.
    if (std::isnan(value))
    {
        return value;
    }
    if (std::isnan(newBase))
    {
        return newBase;
    }
    // With base 1 the quotient would divide by log(1) = 0, and with base 0 or positive infinity by
    // an infinity, giving a zero for a value like 8; these answer NaN instead. The value 1 is let
    // through for bases 0 and infinity, where 0 divided by an infinity is a zero.
    if (newBase == 1.0 || (value != 1.0 && (newBase == 0.0 || std::isinf(newBase))))
    {
        return std::nan("");
    }
    return std::log(value) / std::log(newBase);
}

namespace Internal
{
void RegisterText()
{
    CorlibClasses& c = const_cast<CorlibClasses&>(GetCorlib());
    // The three appends share one managed name and differ by parameter type: string, char and int.
    c.stringBuilder = ClassBuilder<StringBuilderObject>("mscorlib.dll", "System.Text", "StringBuilder")
                          .Flags(kClassSealed)
                          .Field<&StringBuilderObject::m_Chars>("m_ChunkChars", kFieldPrivate)
                          .Field<&StringBuilderObject::m_Length>("m_ChunkLength", kFieldPrivate)
                          .Constructor<&Ctor>()
                          .InstanceMethod<&Append>("Append")
                          .InstanceMethod<&AppendChar>("Append")
                          .InstanceMethod<&AppendInt>("Append")
                          .InstanceMethod<&ToString>("ToString", kMethodPublic | kMethodVirtual)
                          .InstanceMethod<&GetLength>("get_Length")
                          .InstanceMethod<&Clear>("Clear")
                          .Constructor<&CtorWithCapacity>()
                          .Register();
    c.math = ClassBuilder<MathTag>("mscorlib.dll", "System", "Math")
                 .Method<&AbsF>("Abs")
                 .Method<&AbsI>("Abs")
                 .Method<&Sqrt>("Sqrt")
                 .Method<&Pow>("Pow")
                 .Method<&Floor>("Floor")
                 .Method<&Ceiling>("Ceiling")
                 .Method<&Round>("Round")
                 .Method<&Sin>("Sin")
                 .Method<&Cos>("Cos")
                 .Method<&Atan2>("Atan2")
                 .Method<&Tan>("Tan")
                 .Method<&Atan>("Atan")
                 .Method<&Exp>("Exp")
                 .Method<&Log>("Log")
                 .Method<&MathLog>("Log")
                 .Method<&Log10>("Log10")
                 .Method<&MinI>("Min")
                 .Method<&MaxI>("Max")
                 .Method<&MinF>("Min")
                 .Method<&MaxF>("Max")
                 .StaticClass()
                 .Register();
}
} // namespace Internal
} // namespace Managed
