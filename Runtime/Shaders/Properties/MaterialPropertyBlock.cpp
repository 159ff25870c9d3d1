/*
 * Stores material properties as small records that point by offset into one shared array of
 * floats. Adding appends a record and its values without looking for an existing one, while
 * replacing searches by name, overwrites the values in place if the shape agrees, and appends if
 * the name is missing. Colours are converted to linear space on the way in and back on the way out
 * when the project renders in linear space. Records may be borrowed from the caller, but the
 * values are always the block's own copy.
 */
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"

#include <cstring>
#include <utility>

namespace
{
constexpr const char* kPropertyShapeMismatch = "The material property is different from already stored property.";

uint32_t g_EmptyBlockHash = 0;

void ComputeEmptyBlockHash()
{
    // Hashes zero bytes with the seed that ComputeHash uses, so a block without values gives the
    // same result.
    g_EmptyBlockHash = MurmurHash2A(nullptr, 0, kMurmurHash2ASeed);
}

const RegisterInitCallbacksOnLoad g_RegisterEmptyBlockHash(&ComputeEmptyBlockHash, nullptr, 0);

bool HasShape(const ShaderPropertyRecord& record, int rows, int cols, int arraySize)
{
    return record.rows == rows && record.cols == cols && record.arraySize == arraySize;
}

// Copies the 64 bits unchanged across two floats; they are not numbers to calculate with. A byte
// copy also avoids asking the float array for 8-byte alignment.
void WriteTextureID(float* destination, int64_t textureID)
{
    static_assert(sizeof(int64_t) == 2 * sizeof(float));
    std::memcpy(destination, &textureID, sizeof(textureID));
}
} // namespace

MaterialPropertyBlock::MaterialPropertyBlock(const Property* records, size_t recordCount, const float* values,
                                             size_t valueCount)
{
    // The records stay the caller's: the array is marked as borrowed and never frees them.
    Property* first = const_cast<Property*>(records);
    // The caller's records must stay alive as long as this block refers to them. The const_cast
    // only satisfies the array's interface.
    m_Properties.assign_external(first, first + recordCount);
    m_Values.assign(values, values + valueCount);
}

// The copy owns its records even when the source only borrows them, so it does not depend on the
// lifetime of the caller's array.
MaterialPropertyBlock::MaterialPropertyBlock(const MaterialPropertyBlock& other)
    : m_Hash(other.m_Hash)
{
    m_Properties.assign(other.m_Properties.begin(), other.m_Properties.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
}

MaterialPropertyBlock& MaterialPropertyBlock::operator=(const MaterialPropertyBlock& other)
{
    // Self-assignment would make the value array read from the range it is rewriting.
    if (this != &other)
    {
        // A fresh array: this block's records may be borrowed ones that must not be written.
        dynamic_array<Property> properties(kMemDynamicArray);
        properties.assign(other.m_Properties.begin(), other.m_Properties.end());
        m_Properties = std::move(properties);
        m_Values.assign(other.m_Values.begin(), other.m_Values.end());
        m_Hash = other.m_Hash;
    }
    return *this;
}

void MaterialPropertyBlock::Clear()
{
    // Borrowed records are let go by swapping in an empty owned array, so later additions cannot
    // write into the caller's memory. The stored hash keeps its last computed value.
    if (!m_Properties.owns_data())
    {
        m_Properties = dynamic_array<Property>(kMemDynamicArray);
    }
    m_Properties.clear();
    m_Values.clear();
}

// Adds a record and zeroed room for its values, and returns where to write them. The pointer holds
// only until the value array next grows. Duplicates are not checked here.
float* MaterialPropertyBlock::AppendRecord(FastPropertyName name, int rows, int cols, int arraySize)
{
    Property record;
    record.nameID = name.index;
    record.rows = static_cast<uint8_t>(rows);
    record.cols = static_cast<uint8_t>(cols);
    record.textureDimension = 0;
    record.arraySize = arraySize;
    // Taken before the values grow: in a block holding a float and a vector, a matrix starts at
    // offset 5 and the array ends at 21 floats.
    record.offset = static_cast<int32_t>(m_Values.size());
    if (m_Properties.size() == m_Properties.capacity())
    {
        // Capacity doubles (1, 2, 4, 8), so repeated additions seldom reallocate.
        m_Properties.reserve(m_Properties.capacity() == 0 ? 1 : m_Properties.capacity() * 2);
    }
    m_Properties.push_back(record);
    const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols) * static_cast<size_t>(arraySize);
    const size_t offset = m_Values.size();
    // The zeros matter to ReplacePropertyVectorComponent, which fills just one component of a new
    // record.
    m_Values.resize_initialized(offset + count, 0.0f);
    return m_Values.begin() + offset;
}

void MaterialPropertyBlock::AddProperty(FastPropertyName name, const float* data, int rows, int cols, int arraySize)
{
    float* destination = AppendRecord(name, rows, cols, arraySize);
    const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols) * static_cast<size_t>(arraySize);
    if (count != 0)
    {
        std::memcpy(destination, data, count * sizeof(float));
    }
}

void MaterialPropertyBlock::AddPropertyFloat(FastPropertyName name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void MaterialPropertyBlock::AddPropertyVector(FastPropertyName name, const Vector4f& vector)
{
    const float data[4] = {vector.x, vector.y, vector.z, vector.w};
    AddProperty(name, data, 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyColor(FastPropertyName name, const ColorRGBAf& color)
{
    float data[4] = {color.r, color.g, color.b, color.a};
    if (ColorSpaceIsLinear())
    {
        // Only red, green and blue follow the gamma curve; alpha is stored as given.
        for (int i = 0; i < 3; ++i)
        {
            data[i] = GammaToLinearSpace(data[i]);
        }
    }
    AddProperty(name, data, 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    AddProperty(name, matrix.m_Data, 4, 4, 1);
}

void MaterialPropertyBlock::AddPropertyTexture(FastPropertyName name, int dimension, int64_t textureID)
{
    float data[2];
    WriteTextureID(data, textureID);
    // One row, one column and two array elements give exactly the two floats that hold the id.
    AddProperty(name, data, 1, 1, 2);
    // AppendRecord leaves the dimension at 0, so it is set on the record just added.
    m_Properties.back().textureDimension = static_cast<uint8_t>(dimension);
}

// A linear search that returns the first match, so if a name was added twice, replacing changes
// the earlier record.
MaterialPropertyBlock::Property* MaterialPropertyBlock::FindRecord(FastPropertyName name)
{
    for (Property& record : m_Properties)
    {
        if (record.nameID == name.index)
        {
            return &record;
        }
    }
    return nullptr;
}

void MaterialPropertyBlock::ReplacePropertyFloat(FastPropertyName name, float value)
{
    // A float has the same shape as a vector of one column, so component 0 is the whole value.
    ReplacePropertyVectorComponent(name, 1, 0, value);
}

void MaterialPropertyBlock::ReplacePropertyVectorComponent(FastPropertyName name, int cols, int component, float value)
{
    // Checked before anything is appended: a bad component would index outside the new record's
    // values, and this way no record is left behind.
    if (component < 0 || component >= cols)
    {
        return;
    }
    Property* record = FindRecord(name);
    if (record == nullptr)
    {
        AppendRecord(name, 1, cols, 1)[component] = value;
        return;
    }
    // A record's room is fixed when it is appended, so writing another shape could run into the
    // next record's values. A mismatch logs an error and keeps the stored value.
    if (!HasShape(*record, 1, cols, 1))
    {
        ErrorString(kPropertyShapeMismatch);
        return;
    }
    m_Values[static_cast<size_t>(record->offset + component)] = value;
}

void MaterialPropertyBlock::ReplacePropertyColorComponent(FastPropertyName name, int cols, int component, float value)
{
    ReplacePropertyVectorComponent(name, cols, component, ColorSpaceIsLinear() ? GammaToLinearSpace(value) : value);
}

void MaterialPropertyBlock::ReplacePropertyVector(FastPropertyName name, const Vector4f& vector)
{
    Property* record = FindRecord(name);
    if (record == nullptr)
    {
        AddPropertyVector(name, vector);
        return;
    }
    if (!HasShape(*record, 1, 4, 1))
    {
        ErrorString(kPropertyShapeMismatch);
        return;
    }
    float* destination = m_Values.begin() + record->offset;
    destination[0] = vector.x;
    destination[1] = vector.y;
    destination[2] = vector.z;
    destination[3] = vector.w;
}

void MaterialPropertyBlock::ReplacePropertyTexture(FastPropertyName name, int dimension, int64_t textureID)
{
    Property* record = FindRecord(name);
    if (record == nullptr)
    {
        AddPropertyTexture(name, dimension, textureID);
        return;
    }
    if (!HasShape(*record, 1, 1, 2))
    {
        ErrorString(kPropertyShapeMismatch);
        return;
    }
    WriteTextureID(m_Values.begin() + record->offset, textureID);
    // The same name may be given a texture of another dimension, since the dimension is not part
    // of the shape test.
    record->textureDimension = static_cast<uint8_t>(dimension);
}

const float* MaterialPropertyBlock::FindFloat(FastPropertyName name) const
{
    for (const Property& record : m_Properties)
    {
        if (record.nameID == name.index && record.rows == 1 && record.cols == 1)
        {
            return m_Values.begin() + record.offset;
        }
    }
    return nullptr;
}

// The result points into the value array, so it is valid only until the block next grows, is
// cleared or is assigned. The cast relies on Vector4f being four consecutive floats.
const Vector4f* MaterialPropertyBlock::FindVector(FastPropertyName name) const
{
    for (const Property& record : m_Properties)
    {
        if (record.nameID == name.index && record.rows == 1 && record.cols == 4)
        {
            return reinterpret_cast<const Vector4f*>(m_Values.begin() + record.offset);
        }
    }
    return nullptr;
}

// Undoes the conversion of AddPropertyColor, so callers get gamma values back. When there is no
// such vector, the output colour is left untouched.
bool MaterialPropertyBlock::GetColor(FastPropertyName name, ColorRGBAf& color) const
{
    const Vector4f* vector = FindVector(name);
    if (vector == nullptr)
    {
        return false;
    }
    color = ColorRGBAf(vector->x, vector->y, vector->z, vector->w);
    if (ColorSpaceIsLinear())
    {
        color.r = LinearToGammaSpace(color.r);
        color.g = LinearToGammaSpace(color.g);
        color.b = LinearToGammaSpace(color.b);
    }
    return true;
}

// Covers the bytes of the values only, not the records. Nothing else here recomputes the hash, so
// call this again after changing the block.
uint32_t MaterialPropertyBlock::ComputeHash()
{
    m_Hash = MurmurHash2A(m_Values.begin(), m_Values.size() * sizeof(float), kMurmurHash2ASeed);
    return m_Hash;
}

uint32_t MaterialPropertyBlock::GetEmptyBlockHash()
{
    return g_EmptyBlockHash;
}
