#include "Platform/Managed/CharOperations.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace Managed
{
namespace
{
// Mapped only when the result is one unit as well, so a unit never turns into half a pair.
char16_t MapUnit(char16_t unit, UChar32 (*map)(UChar32))
{
    if (U16_IS_SURROGATE(unit))
    {
        return unit;
    }
    const UChar32 mapped = map(unit);
    return mapped >= 0 && mapped <= 0xFFFF && !U16_IS_SURROGATE(mapped) ? static_cast<char16_t>(mapped) : unit;
}
} // namespace

bool CharIsLetter(char16_t unit)
{
    // The letter categories Lu, Ll, Lt, Lm and Lo.
    return !U16_IS_SURROGATE(unit) && u_isalpha(unit) != 0;
}

bool CharIsUpper(char16_t unit)
{
    return !U16_IS_SURROGATE(unit) && u_isupper(unit) != 0;
}

bool CharIsLower(char16_t unit)
{
    return !U16_IS_SURROGATE(unit) && u_islower(unit) != 0;
}

char16_t CharToUpper(char16_t unit)
{
    return MapUnit(unit, &u_toupper);
}

char16_t CharToLower(char16_t unit)
{
    return MapUnit(unit, &u_tolower);
}

namespace Internal
{
void RegisterCharMethods()
{
    Class* charClass = GetCorlib().charClass;
    AddStaticMethod<&CharIsLetter>(charClass, "IsLetter", kMethodPublic);
    AddStaticMethod<&CharIsUpper>(charClass, "IsUpper", kMethodPublic);
    AddStaticMethod<&CharIsLower>(charClass, "IsLower", kMethodPublic);
    AddStaticMethod<&CharToUpper>(charClass, "ToUpper", kMethodPublic);
    AddStaticMethod<&CharToLower>(charClass, "ToLower", kMethodPublic);
}
} // namespace Internal
} // namespace Managed
