/*
 * Holds the pointer to the current block of built-in shader values and falls back to a
 * process-wide default block when none is set. A switch stores the new pointer first and then
 * tells the global property sheet, if there is one, to follow it. Writes by name go through the
 * name table to an index in whichever block is current.
 */
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"

#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

namespace
{
BuiltinShaderValues* g_Current = nullptr;
} // namespace

BuiltinShaderValues::BuiltinShaderValues()
{
    for (int i = 0; i < kVectorCount; ++i)
    {
        vectors[i] = Vector4f();
    }
    for (int i = kBuiltinVectorLightPosition0; i < kBuiltinVectorLightPosition0 + 8; ++i)
    {
        vectors[i] = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    for (Matrix4x4f& matrix : matrices)
    {
        matrix.SetZero();
    }
}

BuiltinShaderValues& GetDefaultBuiltinShaderValues()
{
    // Built on the first call, so the fallback reference is valid even during start-up.
    static BuiltinShaderValues values;
    return values;
}

void SetCurrentBuiltinShaderValues(BuiltinShaderValues* values)
{
    g_Current = values;
    // The global sheet's built-in texture vectors lay in the previous device's block.
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        sheet->FollowCurrentBuiltinValues();
    }
}

BuiltinShaderValues& GetCurrentBuiltinShaderValues()
{
    return g_Current != nullptr ? *g_Current : GetDefaultBuiltinShaderValues();
}

void SetBuiltinVectorByName(const char* name, const Vector4f& value)
{
    int index = -1;
    // An alias resolves to the index of the entry it names, so both spellings write one vector.
    if (GetBuiltinVectorIndex(name, &index) && index >= 0 && index < BuiltinShaderValues::kVectorCount)
    {
        GetCurrentBuiltinShaderValues().vectors[index] = value;
    }
}
