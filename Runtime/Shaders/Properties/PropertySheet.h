#pragma once

#include "Runtime/Core/Allocator/ThreadSharedObject.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

class Material;
class ShaderTextureSource;
struct BuiltinShaderValues;

namespace Prismark
{
struct GlobalShaderState;

// Where a lookup found its value; recording patches the kinds that can change after recording.
enum PropertySource : int32_t
{
    kPropertySourceSheet = 0,
    kPropertySourceGlobal = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNoName = 3,
    kPropertySourceDefault = 4,
};

// The values shader programs and fixed-function state read by property name. Every map is
// ordered by name id and its nodes never move, so value pointers stay valid until the entry goes.
// Sheets are reference counted; create them with Create and drop them with Release.
class PropertySheet : public ThreadSharedObject
{
public:
    // A texture property: its slot and the derived "_ST", "_TexelSize" and "_HDR" vectors, which
    // live in this sheet's vectors or, for built-in names, in the device's built-in values.
    struct TextureProperty
    {
        TextureProperty() = default;

        explicit TextureProperty(const TexEnv& source)
            : texEnv(source)
        {
        }

        TextureProperty(const TextureProperty&) = delete;
        TextureProperty& operator=(const TextureProperty&) = delete;

        // Which derived vectors are built-in ones, by bit: 1 "_ST", 2 "_TexelSize", 4 "_HDR".
        static constexpr uint8_t kBuiltinScaleOffset = 1;
        static constexpr uint8_t kBuiltinTexelSize = 2;
        static constexpr uint8_t kBuiltinHDRDecode = 4;

        TexEnv texEnv;
        Vector4f* scaleOffset = nullptr;
        Vector4f* texelSize = nullptr;
        Vector4f* hdrDecode = nullptr;
        uint8_t builtinDerived = 0;
        // The device's block those built-in vectors lie in; a device switch replaces it.
        const BuiltinShaderValues* builtinValues = nullptr;
    };

    template <class T>
    using PropertyMap = std::map<FastPropertyName, T, std::less<FastPropertyName>,
                                 stl_allocator<std::pair<const FastPropertyName, T>, kMemShader>>;
    using FloatMap = PropertyMap<float>;
    using VectorMap = PropertyMap<Vector4f>;
    using MatrixMap = PropertyMap<Matrix4x4f>;
    using TextureMap = PropertyMap<TextureProperty>;
    using BufferMap = PropertyMap<uint64_t>;
    using NameSet =
        std::set<FastPropertyName, std::less<FastPropertyName>, stl_allocator<FastPropertyName, kMemShader>>;

    PropertySheet();
    // Values are copied; every texture gets a slot of its own, owned by the new sheet.
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;
    ~PropertySheet() override;

    // On the shader memory label, with one reference for the caller.
    static PropertySheet* Create();
    static PropertySheet* Create(const PropertySheet& source);
    static void Release(const PropertySheet* sheet);

    void SetFloat(FastPropertyName name, float value);
    void SetVector(FastPropertyName name, const Vector4f& value);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& value);
    // A missing vector starts as (0, 0, 0, 0).
    void SetVectorComponent(FastPropertyName name, int index, float value);
    void SetComputeBuffer(FastPropertyName name, uint64_t handle);
    void AddGammaProperty(FastPropertyName name);
    bool IsGammaProperty(FastPropertyName name) const;
    // The gamma set alone does not make a property.
    bool HasProperty(FastPropertyName name) const;
    size_t GetMemorySize() const;

    TextureProperty& GetOrCreateTexEnv(FastPropertyName name);
    void UpdateDerivedTextureVectors(FastPropertyName name, TextureProperty& property);
    // After a device switch: the built-in derived vectors are found in the current device's block and
    // written there again from their slots (defaults for a slot without a texture object).
    void FollowCurrentBuiltinValues();
    // None clears the slot, which then binds its default texture.
    TexEnv& SetTexture(FastPropertyName name, ShaderTextureSource* texture);
    void SetTextureWithScaleOffset(FastPropertyName name, ShaderTextureSource* texture, float scaleX, float scaleY,
                                   float offsetX, float offsetY);
    // A texture known only by its device id (camera targets); id 0 clears the slot.
    void SetTextureWithSize(FastPropertyName name, int32_t textureID, int32_t width, int32_t height, float texelWidth,
                            float texelHeight, float uvScaleX, float uvScaleY);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    void SetTextureScale(FastPropertyName name, float x, float y);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y; no snapping.
    void SetTextureScaleOffsetComponent(FastPropertyName name, int index, float value);
    // Every slot leaves its texture's user list (before the sheet's owner drops it).
    void ReleaseTextureSlots();
    // Every property goes, textures with their slots.
    void Clear();

    const FloatMap& GetFloats() const { return m_Floats; }

    const VectorMap& GetVectors() const { return m_Vectors; }

    const MatrixMap& GetMatrices() const { return m_Matrices; }

    const TextureMap& GetTextures() const { return m_Textures; }

    const BufferMap& GetComputeBuffers() const { return m_ComputeBuffers; }

    const NameSet& GetGammaProperties() const { return m_GammaProperties; }

    // Changes whenever a property is added and is never shared by two sheets, so a value address
    // found in this sheet stays right while the stamp does.
    uint64_t GetStamp() const { return m_Stamp; }

    Material* GetOwner() const { return m_Owner; }

    void SetOwner(Material* owner) { m_Owner = owner; }

    // The lookups for binding: the address of the value and, in `source`, where it was found.
    // Order: no name (-1), the current device's built-in values (tagged ids; an id tagged for
    // another table gets the default), the sheet, the global sheet, then a zero default. Either
    // sheet may be none.
    static const float* LookupFloat(const PropertySheet* sheet, const PropertySheet* globalSheet, int32_t nameID,
                                    int32_t* source);
    static const Vector4f* LookupVector(const PropertySheet* sheet, const PropertySheet* globalSheet, int32_t nameID,
                                        int32_t* source);
    static const Matrix4x4f* LookupMatrix(const PropertySheet* sheet, const PropertySheet* globalSheet, int32_t nameID,
                                          int32_t* source);
    static const uint64_t* LookupBuffer(const PropertySheet* sheet, const PropertySheet* globalSheet, int32_t nameID,
                                        int32_t* source);
    // In the same order; without a slot, the default slot of the wanted dimension (a neutral slot
    // while the default slots do not exist).
    static TexEnv* LookupTexture(const PropertySheet* sheet, const PropertySheet* globalSheet, int32_t nameID,
                                 int32_t dimension, int32_t* source);
    // The assigned dimension of the slot bound to the property; -1 when none is.
    static int32_t LookupTextureDimension(const PropertySheet* sheet, const PropertySheet* globalSheet, int32_t nameID);

private:
    // One map's ids with the addresses of their values in an open-addressed table at most half
    // full, so a lookup is a multiply, a shift and one or two probes instead of a walk over the
    // map's nodes. Rebuilt whenever a property is added.
    struct IndexEntry
    {
        int32_t id;
        const void* value;
    };

    // What an empty index points at, so a search needs no test for emptiness.
    static constexpr IndexEntry kFreeIndexEntry{FastPropertyName::kNotInitialized, nullptr};

    struct PropertyIndex
    {
        PropertyIndex() = default;
        PropertyIndex(const PropertyIndex&) = delete;
        PropertyIndex& operator=(const PropertyIndex&) = delete;

        // A power of two in size; a free entry has id -1 and no value.
        const IndexEntry* entries = &kFreeIndexEntry;
        uint32_t mask = 0;
        // 32 less the log2 of the size: the shift that turns an id's hash into its first entry.
        uint32_t shift = 31;
        std::vector<IndexEntry, stl_allocator<IndexEntry, kMemShader>> storage;
    };

    // Fibonacci hashing: the top bits of the id times 2^32 over the golden ratio.
    static uint32_t IndexSlot(int32_t id, uint32_t shift) { return (uint32_t(id) * 0x9E3779B1u) >> shift; }

    // A free entry ends the run: its value is none.
    static const void* FindIndexed(const PropertyIndex& index, int32_t id)
    {
        for (uint32_t slot = IndexSlot(id, index.shift) & index.mask;; slot = (slot + 1) & index.mask)
        {
            const IndexEntry& entry = index.entries[slot];
            if (entry.id == id || entry.id == FastPropertyName::kNotInitialized)
            {
                return entry.value;
            }
        }
    }

    // An ordinary id (not -1, no built-in tag, so not negative) in the sheet, then the global sheet.
    static const void* FindOrdinary(const PropertySheet* sheet, const PropertySheet* globalSheet,
                                    PropertyIndex PropertySheet::*index, int32_t nameID, int32_t* source)
    {
        if (nameID < 0)
        {
            return nullptr;
        }
        if (sheet != nullptr)
        {
            if (const void* found = FindIndexed(sheet->*index, nameID))
            {
                if (source != nullptr)
                {
                    *source = kPropertySourceSheet;
                }
                return found;
            }
        }
        if (globalSheet != nullptr)
        {
            if (const void* found = FindIndexed(globalSheet->*index, nameID))
            {
                if (source != nullptr)
                {
                    *source = kPropertySourceGlobal;
                }
                return found;
            }
        }
        return nullptr;
    }

    // What the lookups answer when FindOrdinary finds nothing: no name, built-in values, defaults.
    static const float* LookupFloatElsewhere(int32_t nameID, int32_t* source);
    static const Vector4f* LookupVectorElsewhere(int32_t nameID, int32_t* source);
    static const Matrix4x4f* LookupMatrixElsewhere(int32_t nameID, int32_t* source);

    template <class Map>
    static void BuildIndex(PropertyIndex& index, const Map& map);

    // `builtin` tells whether the vector is one of the current device's built-in values.
    Vector4f* DerivedVector(FastPropertyName name, const char* suffix, const Vector4f& initial, bool& builtin);
    void WriteScaleOffset(const TextureProperty& property);
    // A new stamp and fresh indexes.
    void PropertiesAdded();

    FloatMap m_Floats;
    VectorMap m_Vectors;
    MatrixMap m_Matrices;
    TextureMap m_Textures;
    NameSet m_GammaProperties;
    BufferMap m_ComputeBuffers;
    Material* m_Owner = nullptr;
    uint64_t m_Stamp = 0;
    PropertyIndex m_FloatIndex;
    PropertyIndex m_VectorIndex;
    PropertyIndex m_MatrixIndex;
    PropertyIndex m_TextureIndex;
    PropertyIndex m_BufferIndex;
};

inline const float* PropertySheet::LookupFloat(const PropertySheet* sheet, const PropertySheet* globalSheet,
                                               int32_t nameID, int32_t* source)
{
    if (const void* found = FindOrdinary(sheet, globalSheet, &PropertySheet::m_FloatIndex, nameID, source))
    {
        return static_cast<const float*>(found);
    }
    return LookupFloatElsewhere(nameID, source);
}

inline const Vector4f* PropertySheet::LookupVector(const PropertySheet* sheet, const PropertySheet* globalSheet,
                                                   int32_t nameID, int32_t* source)
{
    if (const void* found = FindOrdinary(sheet, globalSheet, &PropertySheet::m_VectorIndex, nameID, source))
    {
        return static_cast<const Vector4f*>(found);
    }
    return LookupVectorElsewhere(nameID, source);
}

inline const Matrix4x4f* PropertySheet::LookupMatrix(const PropertySheet* sheet, const PropertySheet* globalSheet,
                                                     int32_t nameID, int32_t* source)
{
    if (const void* found = FindOrdinary(sheet, globalSheet, &PropertySheet::m_MatrixIndex, nameID, source))
    {
        return static_cast<const Matrix4x4f*>(found);
    }
    return LookupMatrixElsewhere(nameID, source);
}

// The texture lookup for dimension 5 that fixed-function texture stages use.
TexEnv* LookupTexEnvAnyDimension(FastPropertyName name, const PropertySheet* sheet, const GlobalShaderState* state);

// "_HDR" of a slot without a texture.
Vector4f GetDefaultHDRDecodeValues();
} // namespace Prismark
