#pragma once

// Per-draw property overrides that a renderer applies on top of a material's sheet without
// touching the material: typed 16-byte records over one flat array of floats, and a hash of the
// floats that tells blocks apart quickly. The block knows no shader, so every colour added
// through the colour operations is converted to linear space when the project renders in it.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderPropertyRecord.h"

#include <cstdint>

struct Matrix4x4f;

class MaterialPropertyBlock
{
public:
    using Property = ShaderPropertyRecord;

    MaterialPropertyBlock() = default;
    // Refers to the given records without copying them and never frees them; copies the values.
    // Hash 0 until computed. Only read (applied), never added to.
    MaterialPropertyBlock(const Property* records, size_t recordCount, const float* values, size_t valueCount);
    MaterialPropertyBlock(const MaterialPropertyBlock& other);
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock& other);

    void Clear();

    void AddProperty(FastPropertyName name, const float* data, int rows, int cols, int arraySize);
    void AddPropertyFloat(FastPropertyName name, float value);
    void AddPropertyVector(FastPropertyName name, const Vector4f& vector);
    // In linear colour space r, g and b go from sRGB to linear; alpha stays.
    void AddPropertyColor(FastPropertyName name, const ColorRGBAf& color);
    void AddPropertyMatrix(FastPropertyName name, const Matrix4x4f& matrix);
    void AddPropertyTexture(FastPropertyName name, int dimension, int64_t textureID);

    // The replace forms overwrite the first record of the name in place when its shape is the
    // expected one, append when the name is new, and report a shape mismatch.
    void ReplacePropertyFloat(FastPropertyName name, float value);
    // `cols` is 1 for floats and 4 for vectors.
    void ReplacePropertyVectorComponent(FastPropertyName name, int cols, int component, float value);
    // Converts the value to linear space first when the project renders in it, alpha included.
    void ReplacePropertyColorComponent(FastPropertyName name, int cols, int component, float value);
    void ReplacePropertyVector(FastPropertyName name, const Vector4f& vector);
    void ReplacePropertyTexture(FastPropertyName name, int dimension, int64_t textureID);

    // The floats of the first record of the name with that shape, or none.
    const float* FindFloat(FastPropertyName name) const;
    const Vector4f* FindVector(FastPropertyName name) const;
    // The vector converted back to sRGB in linear colour space (alpha as stored); false when missing.
    bool GetColor(FastPropertyName name, ColorRGBAf& color) const;

    // MurmurHash2A of the values; stored and returned.
    uint32_t ComputeHash();

    uint32_t GetHash() const { return m_Hash; }

    const Property* GetPropertiesBegin() const { return m_Properties.begin(); }

    size_t GetPropertyCount() const { return m_Properties.size(); }

    const float* GetValuesBegin() const { return m_Values.begin(); }

    size_t GetValueCount() const { return m_Values.size(); }

    // For callers that refill a block they laid out at fixed places; the layout stays as it is, and
    // the hash is the caller's to recompute.
    float* GetWritableValuesBegin() { return m_Values.begin(); }

    bool IsEmpty() const { return m_Properties.empty(); }

    // The hash of a block without values, computed once at start-up.
    static uint32_t GetEmptyBlockHash();

private:
    Property* FindRecord(FastPropertyName name);
    // Appends a record of the shape with its floats zeroed; returns its first float.
    float* AppendRecord(FastPropertyName name, int rows, int cols, int arraySize);

    dynamic_array<Property> m_Properties; // on the "DynamicArray" label
    dynamic_array<float> m_Values;        // on the "DynamicArray" label
    uint32_t m_Hash = 0;
};
