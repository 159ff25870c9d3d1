#pragma once

#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Object.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cmath>
#include <type_traits>

// VorlaEngine.UI.SetPropertyUtility: the compare-and-store step of the UI property setters. Each
// stores the new value only when it differs from the field's and answers whether it did, so the
// caller dirties only on a real change.
namespace VorlaEngine::UI
{
namespace Detail
{
// A value's own equality: floats exactly, except that NaN equals NaN.
inline bool ValueEquals(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

inline bool ValueEquals(Vector2 a, Vector2 b)
{
    return ValueEquals(a.x, b.x) && ValueEquals(a.y, b.y);
}

template <class T>
bool ValueEquals(const T& a, const T& b)
{
    if constexpr (requires { a.Equals(b); })
    {
        return a.Equals(b);
    }
    else
    {
        return a == b;
    }
}
} // namespace Detail

struct SetPropertyUtility
{
    // Every component compared as a float, so a NaN component always counts as a change.
    static bool SetColor(Color& currentValue, Color newValue)
    {
        if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b &&
            currentValue.a == newValue.a)
        {
            return false;
        }
        currentValue = newValue;
        return true;
    }

    template <class T>
    static bool SetStruct(T& currentValue, T newValue) requires(!std::is_pointer_v<T>)
    {
        if (Detail::ValueEquals(currentValue, newValue))
        {
            return false;
        }
        currentValue = newValue;
        return true;
    }

    // Both null references: no change. Otherwise the current value's Equals decides; for engine
    // objects that is the engine's equality, under which a destroyed object equals null.
    template <class T>
    static bool SetClass(T*& currentValue, T* newValue)
    {
        if (currentValue == nullptr && newValue == nullptr)
        {
            return false;
        }
        if (currentValue != nullptr && ClassEquals(currentValue, newValue))
        {
            return false;
        }
        currentValue = newValue;
        return true;
    }

private:
    template <class T>
    static bool ClassEquals(T* current, T* value)
    {
        if constexpr (std::is_base_of_v<Object, T>)
        {
            return current->Equals(value != nullptr ? value->AsObject() : nullptr);
        }
        else if constexpr (requires { current->Equals(value); })
        {
            return current->Equals(value);
        }
        else
        {
            return current == value;
        }
    }
};
} // namespace VorlaEngine::UI
