/*
 * Builds readable names from reflection records: a method's name is put together from its class
 * and parameter names, and a generic class's name recurses through its arguments.
 */
#include "Platform/Managed/Reflection.h"

#include <cstring>

namespace Managed
{
Class* Method::GetParamClass(int32_t index) const
{
    if (index < 0 || index >= GetParamCount())
    {
        return nullptr;
    }
    Class* const* slot = paramSlots[static_cast<size_t>(index)];
    // A valid index can still give null, when the slot is missing or holds null; GetFullName then
    // prints "?".
    return slot ? *slot : nullptr;
}

std::string Method::GetFullName() const
{
    std::string text = klass ? GetClassFullName(klass) : std::string("<unknown>");
    text += ':';
    text += name;
    text += " (";
    for (int32_t i = 0; i < GetParamCount(); ++i)
    {
        if (i > 0)
        {
            text += ',';
        }
        Class* parameter = GetParamClass(i);
        text += parameter ? GetClassFullName(parameter) : std::string("?");
    }
    text += ')';
    return text;
}

std::string GetClassFullName(const Class* klass)
{
    if (!klass)
    {
        return std::string();
    }
    std::string text;
    if (!klass->namespaze.empty())
    {
        text = klass->namespaze + ".";
    }
    text += klass->name;
    // A class "N.Pair" over "N.A" and "N.B" becomes "N.Pair[N.A,N.B]".
    if (!klass->genericArguments.empty())
    {
        text += '[';
        for (size_t i = 0; i < klass->genericArguments.size(); ++i)
        {
            if (i > 0)
            {
                text += ',';
            }
            text += GetClassFullName(klass->genericArguments[i]);
        }
        text += ']';
    }
    return text;
}

std::string EnumMemberName(const Class* klass, const void* value)
{
    for (const Field* field : klass->fields)
    {
        // Compares raw bytes, so `value` must point to at least valueSize readable bytes.
        // Non-static fields are skipped, and when members share a value the first in field order
        // wins.
        if (field->IsStatic() && field->staticAddress != nullptr &&
            std::memcmp(field->staticAddress, value, size_t(klass->valueSize)) == 0)
        {
            return field->name;
        }
    }
    return {};
}
} // namespace Managed
