/*
 * Stores shader property values by name, one ordered map per value kind, and keeps for each map a
 * hash index that the binding lookups search instead of the map. A setter that finds its name
 * overwrites the value in place, so addresses handed out earlier stay right; one that adds a name
 * must end in PropertiesAdded, which gives the sheet a new stamp and rebuilds the indexes. Texture
 * setters also keep three derived vectors in step with the slot. They first get the slot, then
 * refresh the pointers to those vectors, and then write through them.
 */
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ShaderTextureSource.h"

#include <atomic>
#include <new>
#include <string>

namespace Prismark
{
namespace
{
// Laid out as an "_ST" vector: x and y scale, z and w offset, so this one leaves coordinates
// unchanged.
constexpr Vector4f kDefaultScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
// Texel width and height in x and y, texture width and height in z and w, as for a 1 by 1 texture.
constexpr Vector4f kDefaultTexelSize(1.0f, 1.0f, 1.0f, 1.0f);

// What an unencoded texture decodes with in gamma space: intensity 1, the usual 0.01 exponent.
constexpr Vector4f kDefaultHDRDecode(1.0f, 0.01f, 0.0f, 0.0f);

// The colour space the texture's "_HDR" values are taken for.
ColorSpace SheetHDRColorSpace()
{
    // Any active setting other than linear counts as gamma.
    return GetActiveColorSpace() == kLinearColorSpace ? kLinearColorSpace : kGammaColorSpace;
}

// Shared by all sheets and starting at 1, so the 0 that m_Stamp is declared with is not a stamp
// handed out here.
std::atomic<uint64_t> g_NextSheetStamp{1};

uint64_t NewSheetStamp()
{
    // Relaxed order is enough: callers need a number nobody else got, and no other memory is
    // published through the counter.
    return g_NextSheetStamp.fetch_add(1, std::memory_order_relaxed);
}

// Overwrites or inserts; true when the entry is new.
template <class Map, class Value>
bool StoreProperty(Map& map, FastPropertyName name, const Value& value)
{
    // An existing entry is left alone by try_emplace, hence the assignment below. Its node stays
    // where it is, so the indexes still point at the right address and no rebuild is needed.
    const auto [found, inserted] = map.try_emplace(name, value);
    if (!inserted)
    {
        found->second = value;
    }
    return inserted;
}
} // namespace

Vector4f GetDefaultHDRDecodeValues()
{
    return kDefaultHDRDecode;
}

// The indexes are not copied, since they hold addresses of the source's nodes, and the owner stays
// none. The vectors are copied before the body runs, so the derived vectors of ordinary names
// already exist when the loop looks them up.
PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject()
    , m_Floats(other.m_Floats)
    , m_Vectors(other.m_Vectors)
    , m_Matrices(other.m_Matrices)
    , m_GammaProperties(other.m_GammaProperties)
    , m_ComputeBuffers(other.m_ComputeBuffers)
    , m_Stamp(NewSheetStamp())
{
    for (const auto& [name, source] : other.m_Textures)
    {
        TextureProperty& property = m_Textures.try_emplace(name, source.texEnv).first->second;
        property.texEnv.m_OwnerSheet = this;
        // The copied slot still points at the source's "_ST" vector. It is cleared here and set to
        // this sheet's own vector at the end of the pass.
        property.texEnv.m_STVector = nullptr;
        UpdateDerivedTextureVectors(name, property);
        // Built-in vectors are the device's, shared rather than copied (and the source's may be stale).
        const uint8_t sourceBuiltin = source.builtinDerived;
        const auto copyOwn = [sourceBuiltin](Vector4f* to, const Vector4f* from, uint8_t bit)
        {
            if (from != nullptr && (sourceBuiltin & bit) == 0)
            {
                *to = *from;
            }
        };
        copyOwn(property.scaleOffset, source.scaleOffset, TextureProperty::kBuiltinScaleOffset);
        copyOwn(property.texelSize, source.texelSize, TextureProperty::kBuiltinTexelSize);
        copyOwn(property.hdrDecode, source.hdrDecode, TextureProperty::kBuiltinHDRDecode);
        property.texEnv.m_STVector = property.scaleOffset;
    }
    // The loop adds textures without indexing them, so the indexes are complete only after this
    // call.
    PropertiesAdded();
}

// Call this after the map has changed, because the indexes are built from what the maps hold now.
// All five are rebuilt whichever map grew, so adding a name costs time in proportion to the whole
// sheet, while overwriting a value does not.
void PropertySheet::PropertiesAdded()
{
    m_Stamp = NewSheetStamp();
    BuildIndex(m_FloatIndex, m_Floats);
    BuildIndex(m_VectorIndex, m_Vectors);
    BuildIndex(m_MatrixIndex, m_Matrices);
    BuildIndex(m_TextureIndex, m_Textures);
    BuildIndex(m_BufferIndex, m_ComputeBuffers);
}

template <class Map>
void PropertySheet::BuildIndex(PropertyIndex& index, const Map& map)
{
    if (map.empty())
    {
        // With shift 31 a hash gives 0 or 1, and mask 0 turns both into entry 0, the shared free
        // entry. A shift of 32 would be undefined for a 32-bit value.
        index.storage.clear();
        index.entries = &kFreeIndexEntry;
        index.mask = 0;
        index.shift = 31;
        return;
    }
    // At least twice as many entries as ids keeps the probe runs short.
    uint32_t bits = 1;
    // Five ids need at least 10 entries, so bits ends at 4: 16 entries, mask 15, shift 28. A
    // single id gives 2 entries and shift 31.
    while ((size_t(1) << bits) < 2 * map.size())
    {
        ++bits;
    }
    index.storage.assign(size_t(1) << bits, kFreeIndexEntry);
    // Taken after the assign, which may move the storage.
    index.entries = index.storage.data();
    index.mask = uint32_t(index.storage.size()) - 1;
    index.shift = 32 - bits;
    for (const auto& [name, value] : map)
    {
        // Lookups never search for -1, and it marks a free entry.
        if (name.index == FastPropertyName::kNotInitialized)
        {
            continue;
        }
        uint32_t slot = IndexSlot(name.index, index.shift);
        // Linear probing, wrapping at the end through the mask. It stops because at least half of
        // the entries are free, and FindIndexed relies on the same free entries to end a search
        // for a missing id.
        while (index.storage[slot].id != FastPropertyName::kNotInitialized)
        {
            slot = (slot + 1) & index.mask;
        }
        index.storage[slot] = IndexEntry{name.index, &value};
    }
}

// The slots go first: each leaves its texture's user list while the vectors they point at still exist.
PropertySheet::~PropertySheet()
{
    m_Textures.clear();
}

PropertySheet::PropertySheet()
    : m_Stamp(NewSheetStamp())
{
}

PropertySheet* PropertySheet::Create()
{
    // The label must match the one Release passes on, since the memory is given back under it.
    void* memory = VORLA_MALLOC(kMemShader, sizeof(PropertySheet));
    return new (memory) PropertySheet();
}

PropertySheet* PropertySheet::Create(const PropertySheet& source)
{
    void* memory = VORLA_MALLOC(kMemShader, sizeof(PropertySheet));
    return new (memory) PropertySheet(source);
}

void PropertySheet::Release(const PropertySheet* sheet)
{
    ThreadSharedObject::Release(sheet, kMemShader);
}

// Overwriting keeps the stamp, so whoever cached the address by stamp reads the new value through
// it. The other plain setters work the same way.
void PropertySheet::SetFloat(FastPropertyName name, float value)
{
    if (StoreProperty(m_Floats, name, value))
    {
        PropertiesAdded();
    }
}

void PropertySheet::SetVector(FastPropertyName name, const Vector4f& value)
{
    if (StoreProperty(m_Vectors, name, value))
    {
        PropertiesAdded();
    }
}

void PropertySheet::SetMatrix(FastPropertyName name, const Matrix4x4f& value)
{
    if (StoreProperty(m_Matrices, name, value))
    {
        PropertiesAdded();
    }
}

void PropertySheet::SetVectorComponent(FastPropertyName name, int index, float value)
{
    // Tested before the map is touched, so a bad index does not create a vector.
    if (index < 0 || index > 3)
    {
        return;
    }
    const auto [found, inserted] = m_Vectors.try_emplace(name, Vector4f());
    found->second[index] = value;
    if (inserted)
    {
        PropertiesAdded();
    }
}

void PropertySheet::SetComputeBuffer(FastPropertyName name, uint64_t handle)
{
    if (StoreProperty(m_ComputeBuffers, name, handle))
    {
        PropertiesAdded();
    }
}

void PropertySheet::AddGammaProperty(FastPropertyName name)
{
    // The gamma set has no index and no value addresses to hand out, so it needs no new stamp.
    m_GammaProperties.insert(name);
}

bool PropertySheet::IsGammaProperty(FastPropertyName name) const
{
    return m_GammaProperties.count(name) != 0;
}

bool PropertySheet::HasProperty(FastPropertyName name) const
{
    return m_Floats.count(name) != 0 || m_Vectors.count(name) != 0 || m_Matrices.count(name) != 0 ||
           m_Textures.count(name) != 0 || m_ComputeBuffers.count(name) != 0;
}

size_t PropertySheet::GetMemorySize() const
{
    // An estimate from entry counts, not a measurement: two floats and one vector give 168 + 16 +
    // 20 = 204. The index tables are not counted.
    return 168 + 8 * (m_Floats.size() + m_GammaProperties.size()) + 20 * m_Vectors.size() + 68 * m_Matrices.size() +
           36 * m_Textures.size() + 12 * m_ComputeBuffers.size();
}

PropertySheet::TextureProperty& PropertySheet::GetOrCreateTexEnv(FastPropertyName name)
{
    // References to map nodes survive later insertions, so `property` stays valid while the
    // derived vectors are added below. An existing slot is returned as it is, and its built-in
    // pointers may still be those of an earlier device; callers refresh them before writing
    // through them.
    const auto [found, inserted] = m_Textures.try_emplace(name);
    TextureProperty& property = found->second;
    if (inserted)
    {
        // Makes the new slot findable. Each derived vector that is new to the sheet triggers a
        // further rebuild, so the first use of a texture name can cost four.
        PropertiesAdded();
        TexEnv& slot = property.texEnv;
        slot.m_AssignedDimension = kTexDimNone;
        slot.m_DeclaredDimension = kTexDimAny;
        slot.m_DefaultTextureNameID = -1;
        slot.m_OwnerSheet = this;
        UpdateDerivedTextureVectors(name, property);
    }
    return property;
}

Vector4f* PropertySheet::DerivedVector(FastPropertyName name, const char* suffix, const Vector4f& initial,
                                       bool& builtin)
{
    // A texture "_MainTex" with suffix "_ST" gives "_MainTex_ST".
    std::string text(FastPropertyName::GetName(name.index));
    text += suffix;
    // A built-in texture's derived values are the device's own parameters.
    int builtinIndex = -1;
    builtin = GetBuiltinVectorIndex(text.c_str(), &builtinIndex);
    if (builtin)
    {
        // Points into the current device's block, so it holds only until the device is switched.
        return &GetCurrentBuiltinShaderValues().vectors[builtinIndex];
    }
    // A vector already stored under that name keeps its value, and `initial` is ignored. Setting
    // "_MainTex_ST" as a plain vector therefore writes the same storage the texture property
    // points at.
    const auto [found, inserted] = m_Vectors.try_emplace(FastPropertyName(text.c_str()), initial);
    if (inserted)
    {
        PropertiesAdded();
    }
    return &found->second;
}

void PropertySheet::UpdateDerivedTextureVectors(FastPropertyName name, TextureProperty& property)
{
    const BuiltinShaderValues* current = &GetCurrentBuiltinShaderValues();
    // Must be read before the pointers change below; afterwards nothing tells whether the slot
    // shared the old vector.
    const bool slotWritesScaleOffset = property.texEnv.m_STVector == property.scaleOffset;
    if (property.builtinDerived != 0 && property.builtinValues != current)
    {
        // The block those vectors lay in went with the device that owned it: look them up again.
        for (const auto& [bit, vector] : {std::pair{TextureProperty::kBuiltinScaleOffset, &property.scaleOffset},
                                          std::pair{TextureProperty::kBuiltinTexelSize, &property.texelSize},
                                          std::pair{TextureProperty::kBuiltinHDRDecode, &property.hdrDecode}})
        {
            if ((property.builtinDerived & bit) != 0)
            {
                *vector = nullptr;
            }
        }
        property.builtinDerived = 0;
    }
    const auto resolve = [&](Vector4f*& vector, uint8_t bit, const char* suffix, const Vector4f& initial)
    {
        // Pointers that are already set are kept, so a repeated call builds no names and searches
        // no maps.
        if (vector == nullptr)
        {
            bool builtin = false;
            vector = DerivedVector(name, suffix, initial, builtin);
            if (builtin)
            {
                property.builtinDerived |= bit;
            }
        }
    };
    resolve(property.scaleOffset, TextureProperty::kBuiltinScaleOffset, "_ST", kDefaultScaleOffset);
    resolve(property.texelSize, TextureProperty::kBuiltinTexelSize, "_TexelSize", kDefaultTexelSize);
    resolve(property.hdrDecode, TextureProperty::kBuiltinHDRDecode, "_HDR", kDefaultHDRDecode);
    property.builtinValues = property.builtinDerived != 0 ? current : nullptr;
    // Moves the slot's pointer along with the vector, or it would still lead into the old device's
    // block. A slot without a pointer keeps none.
    if (slotWritesScaleOffset && property.texEnv.m_STVector != nullptr)
    {
        property.texEnv.m_STVector = property.scaleOffset;
    }
}

void PropertySheet::FollowCurrentBuiltinValues()
{
    const BuiltinShaderValues* current = &GetCurrentBuiltinShaderValues();
    for (auto& [name, property] : m_Textures)
    {
        // Saved first, because the update below clears these bits and builds them anew.
        const uint8_t builtin = property.builtinDerived;
        if (builtin == 0 || property.builtinValues == current)
        {
            continue;
        }
        // This finds the vectors but writes no values, so the new block is filled from the slot
        // afterwards. Derived vectors in the sheet's own map kept their values and are skipped.
        UpdateDerivedTextureVectors(name, property);
        const ShaderTextureSource* texture = property.texEnv.m_Texture;
        if ((builtin & TextureProperty::kBuiltinScaleOffset) != 0)
        {
            WriteScaleOffset(property);
        }
        if ((builtin & TextureProperty::kBuiltinTexelSize) != 0)
        {
            *property.texelSize = texture != nullptr
                                      ? Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                                 float(texture->GetDataWidth()), float(texture->GetDataHeight()))
                                      : kDefaultTexelSize;
        }
        if ((builtin & TextureProperty::kBuiltinHDRDecode) != 0)
        {
            *property.hdrDecode =
                texture != nullptr ? texture->GetHDRDecodeValues(SheetHDRColorSpace()) : kDefaultHDRDecode;
        }
    }
}

// "_ST" maps mesh coordinates into the part of the texture its content covers.
void PropertySheet::WriteScaleOffset(const TextureProperty& property)
{
    // The slot's scale is multiplied by its UV scale and the offset is not: scale 2 with UV scale
    // 0.5 stores 1.
    const TexEnv& slot = property.texEnv;
    *property.scaleOffset = Vector4f(slot.m_Scale[0] * slot.m_UVScale[0], slot.m_Scale[1] * slot.m_UVScale[1],
                                     slot.m_Offset[0], slot.m_Offset[1]);
}

TexEnv& PropertySheet::SetTexture(FastPropertyName name, ShaderTextureSource* texture)
{
    TextureProperty& property = GetOrCreateTexEnv(name);
    // An existing slot may still hold pointers into a former device's block, and the lines below
    // write through all three.
    UpdateDerivedTextureVectors(name, property);
    TexEnv& slot = property.texEnv;
    if (texture != nullptr)
    {
        const int32_t dimension = texture->GetDimension();
        slot.SetTexture(texture->GetTextureID(), dimension, texture, property.scaleOffset);
        *property.texelSize = Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                       float(texture->GetDataWidth()), float(texture->GetDataHeight()));
        *property.hdrDecode = texture->GetHDRDecodeValues(SheetHDRColorSpace());
    }
    else
    {
        // The cleared slot keeps the dimension its property expects, so lookups still find it
        // and it binds its default texture.
        slot.SetTexture(0, slot.m_DeclaredDimension, nullptr, property.scaleOffset);
        *property.texelSize = kDefaultTexelSize;
        *property.hdrDecode = kDefaultHDRDecode;
    }
    // Comes after the slot assignment in both branches, so it combines the scales the slot holds
    // by then.
    WriteScaleOffset(property);
    return slot;
}

void PropertySheet::SetTextureWithScaleOffset(FastPropertyName name, ShaderTextureSource* texture, float scaleX,
                                              float scaleY, float offsetX, float offsetY)
{
    TextureProperty& property = GetOrCreateTexEnv(name);
    // Offset and scale go into the slot first, so that SetTexture writes them to "_ST" together
    // with the new texture.
    property.texEnv.SetOffset(offsetX, offsetY);
    property.texEnv.SetScale(scaleX, scaleY);
    SetTexture(name, texture);
}

void PropertySheet::SetTextureWithSize(FastPropertyName name, int32_t textureID, int32_t width, int32_t height,
                                       float texelWidth, float texelHeight, float uvScaleX, float uvScaleY)
{
    TextureProperty& property = GetOrCreateTexEnv(name);
    UpdateDerivedTextureVectors(name, property);
    TexEnv& slot = property.texEnv;
    if (textureID != 0)
    {
        slot.SetTexture(textureID, kTexDim2D, nullptr, property.scaleOffset);
        // Must precede WriteScaleOffset below, which multiplies by it.
        slot.SetUVScale(uvScaleX, uvScaleY);
        *property.texelSize = Vector4f(texelWidth, texelHeight, float(width), float(height));
    }
    else
    {
        slot.SetTexture(0, slot.m_DeclaredDimension, nullptr, property.scaleOffset);
        *property.texelSize = kDefaultTexelSize;
    }
    WriteScaleOffset(property);
    *property.hdrDecode = kDefaultHDRDecode;
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TextureProperty& property = GetOrCreateTexEnv(name);
    UpdateDerivedTextureVectors(name, property);
    property.texEnv.SetOffset(x, y);
    // The UV scale does not apply to offsets, so they are stored as given, and x and y keep the
    // scale.
    property.scaleOffset->z = x;
    property.scaleOffset->w = y;
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TextureProperty& property = GetOrCreateTexEnv(name);
    UpdateDerivedTextureVectors(name, property);
    TexEnv& slot = property.texEnv;
    slot.SetScale(x, y);
    // The slot keeps the plain scale and the vector gets the product: x = 2 with UV scale 0.75
    // stores 1.5.
    property.scaleOffset->x = slot.m_UVScale[0] * x;
    property.scaleOffset->y = slot.m_UVScale[1] * y;
}

void PropertySheet::SetTextureScaleOffsetComponent(FastPropertyName name, int index, float value)
{
    if (index < 0 || index > 3)
    {
        return;
    }
    TextureProperty& property = GetOrCreateTexEnv(name);
    UpdateDerivedTextureVectors(name, property);
    TexEnv& slot = property.texEnv;
    slot.SetScaleOffsetComponent(index, value);
    // Indices 0 and 1 are scales and take the UV scale, 2 and 3 are offsets and do not. With UV
    // scale 0.5, value 2 stores 1 at index 0 but 2 at index 2.
    const float factor = index < 2 ? slot.m_UVScale[index] : 1.0f;
    (*property.scaleOffset)[index] = value * factor;
}

void PropertySheet::Clear()
{
    m_Floats.clear();
    m_Vectors.clear();
    m_Matrices.clear();
    m_Textures.clear();
    m_GammaProperties.clear();
    m_ComputeBuffers.clear();
    // Nothing was added, but the indexes still hold addresses of freed nodes. The rebuild empties
    // them, and the new stamp tells holders of cached addresses to look again.
    PropertiesAdded();
}

// The entries stay in the map, unlike in Clear, so the indexes and the stamp remain right.
void PropertySheet::ReleaseTextureSlots()
{
    for (auto& entry : m_Textures)
    {
        entry.second.texEnv.Release();
    }
}
} // namespace Prismark
