#pragma once

#include "ScriptAPI/Engine/Object.h"

#include <cstdint>

// VorlaEngine.Shader: finding shaders by name, their support, property name ids and the global
// shader properties every material sees. The global setters convert no colour space.
namespace VorlaEngine
{
class Texture;
struct Color;
struct Vector4;

class Shader : public Object
{
public:
    // The shader of that name (also under the current name of a renamed built-in one), or null.
    static Shader* Find(Managed::String* name);
    bool get_isSupported();
    // -1 for null; the same text always gives the same id during a run.
    static int32_t PropertyToID(Managed::String* name);

    static void SetGlobalColor(Managed::String* propertyName, const Color& color);
    static void SetGlobalColor(int32_t nameID, const Color& color);
    static void SetGlobalVector(Managed::String* propertyName, const Vector4& vec);
    static void SetGlobalFloat(Managed::String* propertyName, float value);
    static void SetGlobalFloat(int32_t nameID, float value);
    static void SetGlobalInt(Managed::String* propertyName, int32_t value);
    static void SetGlobalTexture(Managed::String* propertyName, Texture* tex);
    static void SetGlobalTexture(int32_t nameID, Texture* tex);

    // Internal call.
    static void INTERNAL_CALL_SetGlobalColor(int32_t nameID, Color* color);
};
} // namespace VorlaEngine
