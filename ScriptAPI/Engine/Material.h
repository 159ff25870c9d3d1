#pragma once

#include "ScriptAPI/Engine/Object.h"

#include <cstdint>

// VorlaEngine.Material: a shader with its property values. Members that take a property name turn
// it into an id first, in script code (through Shader.PropertyToID) or in the native call; a
// null name is id -1 either way. SetPass activates a pass for immediate drawing.
namespace VorlaEngine
{
class ComputeBuffer;
class Shader;
class Texture;
struct Color;
struct Matrix4x4;
struct Vector2;
struct Vector4;

class Material : public Object
{
public:
    // A null or destroyed shader or source raises System.NullReferenceException and makes nothing.
    static void Construct(Material* self, Shader* shader);
    static void Construct(Material* self, Material* source);

    Shader* get_shader();

    void set_color(const Color& value);
    void SetColor(Managed::String* propertyName, const Color& color);
    void SetColor(int32_t nameID, const Color& color);
    void SetVector(Managed::String* propertyName, const Vector4& vector);

    Texture* get_mainTexture();
    void set_mainTexture(Texture* value);
    Texture* GetTexture(Managed::String* propertyName);
    Texture* GetTexture(int32_t nameID);
    void SetTexture(Managed::String* propertyName, Texture* texture);
    void SetTexture(int32_t nameID, Texture* texture);

    void set_mainTextureOffset(const Vector2& value);
    void SetTextureOffset(Managed::String* propertyName, const Vector2& offset);
    Vector2 get_mainTextureScale();
    void set_mainTextureScale(const Vector2& value);
    // (1, 1) for a property the material does not have.
    Vector2 GetTextureScale(Managed::String* propertyName);
    void SetTextureScale(Managed::String* propertyName, const Vector2& scale);

    void SetMatrix(Managed::String* propertyName, const Matrix4x4& matrix);
    void SetMatrix(int32_t nameID, const Matrix4x4& matrix);
    void SetFloat(Managed::String* propertyName, float value);
    void SetFloat(int32_t nameID, float value);
    float GetFloat(Managed::String* propertyName);
    float GetFloat(int32_t nameID);
    void SetInt(Managed::String* propertyName, int32_t value);
    void SetBuffer(Managed::String* propertyName, ComputeBuffer* buffer);
    bool HasProperty(Managed::String* propertyName);
    bool HasProperty(int32_t nameID);

    int32_t get_passCount();
    // False for a pass out of range (reported) or one the quality level does not allow.
    bool SetPass(int32_t pass);

    // Internal calls.
    static void Internal_CreateWithShader(Material* mono, Shader* shader);
    static void Internal_CreateWithMaterial(Material* mono, Material* source);
    static void INTERNAL_CALL_SetColor(Material* self, int32_t nameID, Color* color);
    static void INTERNAL_CALL_SetTextureOffset(Material* self, Managed::String* propertyName, Vector2* offset);
    static void INTERNAL_CALL_SetTextureScale(Material* self, Managed::String* propertyName, Vector2* scale);
    static void Internal_GetTextureScale(Material* mat, Managed::String* name, Vector2* output);
    static void INTERNAL_CALL_SetMatrix(Material* self, int32_t nameID, Matrix4x4* matrix);
};
} // namespace VorlaEngine
