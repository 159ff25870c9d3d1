/*
 * Keeps saved floats, colours and textures in three maps by property name, and moves them between
 * assets and a runtime property sheet. Transfer turns the maps into lists of name and value
 * entries for storage and rebuilds them on reading. AddMissingDefaults and MergeMissingFrom fill
 * gaps without overwriting saved values, and AssignToPropertySheet writes the saved values the
 * sheet has a property for. Values are kept as saved; conversion to linear colour space happens
 * during assignment.
 */
#include "Runtime/Shaders/VorlaPropertySheet.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include <type_traits>
#include <vector>

namespace
{
// A colour as saved properties store it: four floats under a "ColorRGBA" node.
struct SavedColorValue
{
    static constexpr size_t kMinimumSerializedSize = 16;

    static const char* GetTypeString() { return "ColorRGBA"; }

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(color.r, "r");
        transfer.Transfer(color.g, "g");
        transfer.Transfer(color.b, "b");
        transfer.Transfer(color.a, "a");
    }

    ColorRGBAf color;
};

// A saved property's name as stored: its text under a "FastPropertyName" node. The checked read
// notes whether the file held the text at all.
struct SavedPropertyName
{
    static constexpr size_t kMinimumSerializedSize = 4;

    static const char* GetTypeString() { return "FastPropertyName"; }

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(name, "name");
        if constexpr (std::is_same_v<T, SafeReadTransfer>)
        {
            present = transfer.DidReadLastField();
        }
    }

    EngineString name;
    bool present = true;
};

// One stored map entry: the name as text, then the value.
template <class Value>
using SavedPropertyEntry = StoredPair<SavedPropertyName, Value, 4 + MinimumSerializedSize<Value>()>;

// Entries come out in the map's order, with convert adapting each value to its stored type.
template <class Value, class Map, class Convert>
std::vector<SavedPropertyEntry<Value>> EntriesFromMap(const Map& map, Convert convert)
{
    std::vector<SavedPropertyEntry<Value>> entries(map.size());
    size_t i = 0;
    for (const auto& [name, value] : map)
    {
        entries[i].first.name = name.GetName();
        entries[i].second = convert(value);
        ++i;
    }
    return entries;
}

// Transfers one stored map; false when a reading transfer found no such field, so the map stays.
template <class T, class Entries>
bool TransferSavedMap(T& transfer, Entries& entries, const char* name)
{
    // Only the safe read can report a missing field; the other transfers return true, the binary
    // reads included.
    if constexpr (std::is_same_v<T, SafeReadTransfer>)
    {
        if (transfer.BeginField(name, "map", nullptr, true) == SafeReadTransfer::kNotFound)
        {
            return false;
        }
        transfer.TransferFieldBody(entries);
        transfer.EndField();
        return true;
    }
    else
    {
        TransferMapField(transfer, entries, name);
        return true;
    }
}

template <class Value, class Map, class Convert>
void MapFromEntries(const std::vector<SavedPropertyEntry<Value>>& entries, Map& map, Convert convert)
{
    map.clear();
    for (const SavedPropertyEntry<Value>& entry : entries)
    {
        // Of two entries with one name the first stays; a name the file lacks stays uninterned (-1).
        const FastPropertyName name =
            entry.first.present ? FastPropertyName(entry.first.name.c_str()) : FastPropertyName();
        map.emplace(name, convert(entry.second));
    }
}

// The object of a saved texture id, or none; resolving may load it.
ShaderTextureSource* ResolveSavedTexture(const PPtr<Texture>& texture)
{
    if (texture.GetInstanceID() == 0)
    {
        return nullptr;
    }
    // The cast gives null both for an id that resolves to nothing and for an object that is no
    // texture source, so callers see one kind of missing texture.
    Object* object = DereferenceInstanceID(texture.GetInstanceID());
    return dynamic_cast<ShaderTextureSource*>(object);
}
} // namespace

template <class T>
void VorlaTexEnv::Transfer(T& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

// Returns true when at least one entry was added, so a caller can tell whether the saved set
// changed. Present entries keep their values.
bool VorlaPropertySheet::AddMissingDefaults(const Prismark::PropertySheet& defaultSheet)
{
    bool added = false;
    for (const auto& [name, value] : defaultSheet.GetFloats())
    {
        // The |= runs emplace on each turn, even once added is true; with a short-circuiting ||
        // the later floats would be skipped.
        added |= m_Floats.emplace(name, value).second;
    }
    const Prismark::PropertySheet::TextureMap& textures = defaultSheet.GetTextures();
    for (const auto& [name, value] : defaultSheet.GetVectors())
    {
        // A texture's "_ST", "_TexelSize" and "_HDR" vectors are carried by its slot.
        bool companion = false;
        for (const auto& [textureName, texture] : textures)
        {
            // Compares addresses, not values: the slot points at the vector inside the same sheet,
            // so value must stay a reference. With a copy no pointer would match, and
            // "_MainTex_ST" would be saved as a colour of its own.
            if (texture.scaleOffset == &value || texture.texelSize == &value || texture.hdrDecode == &value)
            {
                companion = true;
                break;
            }
        }
        if (!companion)
        {
            added |= m_Colors.emplace(name, ColorRGBAf(value.x, value.y, value.z, value.w)).second;
        }
    }
    for (const auto& [name, texture] : textures)
    {
        if (m_TexEnvs.find(name) == m_TexEnvs.end())
        {
            VorlaTexEnv entry;
            // Takes over the default scale and offset but no texture; m_Texture keeps its
            // default-constructed state.
            entry.m_Scale = Vector2f(texture.texEnv.m_Scale[0], texture.texEnv.m_Scale[1]);
            entry.m_Offset = Vector2f(texture.texEnv.m_Offset[0], texture.texEnv.m_Offset[1]);
            m_TexEnvs.emplace(name, entry);
            added = true;
        }
    }
    return added;
}

// Walks the sheet's properties and looks up the saved ones, so a saved name the sheet lacks is
// ignored and a sheet property without a saved value keeps what it has.
void VorlaPropertySheet::AssignToPropertySheet(Prismark::PropertySheet& sheet) const
{
    const bool linear = ColorSpaceIsLinear();
    // The sheet's maps keep their nodes while values are written, so walking them is safe.
    for (const auto& [name, value] : sheet.GetFloats())
    {
        const auto saved = m_Floats.find(name);
        if (saved == m_Floats.end())
        {
            continue;
        }
        const float stored = saved->second;
        // Converted on the way into the sheet, so the saved float keeps its stored value and
        // assigning twice does not convert twice.
        sheet.SetFloat(name, linear && sheet.IsGammaProperty(name) ? GammaToLinearSpace(stored) : stored);
    }
    for (const auto& [name, value] : sheet.GetVectors())
    {
        const auto saved = m_Colors.find(name);
        if (saved == m_Colors.end())
        {
            continue;
        }
        // A copy, so the conversion does not touch the saved colour. Alpha is passed on as stored,
        // in linear mode too.
        ColorRGBAf color = saved->second;
        if (linear && sheet.IsGammaProperty(name))
        {
            color.r = GammaToLinearSpace(color.r);
            color.g = GammaToLinearSpace(color.g);
            color.b = GammaToLinearSpace(color.b);
        }
        sheet.SetVector(name, Vector4f(color.r, color.g, color.b, color.a));
    }
    for (const auto& [name, texture] : sheet.GetTextures())
    {
        const auto saved = m_TexEnvs.find(name);
        if (saved == m_TexEnvs.end())
        {
            continue;
        }
        const VorlaTexEnv& entry = saved->second;
        // An unresolved texture is passed as null, with its saved scale and offset still handed
        // over.
        sheet.SetTextureWithScaleOffset(name, ResolveSavedTexture(entry.m_Texture), entry.m_Scale.x, entry.m_Scale.y,
                                        entry.m_Offset.x, entry.m_Offset.y);
    }
}

void VorlaPropertySheet::MergeMissingFrom(const VorlaPropertySheet& other)
{
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

void VorlaPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

template <class T>
void VorlaPropertySheet::Transfer(T& transfer)
{
    transfer.DeclareVersion(2);
    // Remapping works on the texture references in place, so it skips names, floats, colours and
    // the temporary lists.
    if constexpr (std::is_same_v<T, RemapTransfer>)
    {
        for (auto& [name, texEnv] : m_TexEnvs)
        {
            transfer.Transfer(texEnv.m_Texture, "m_Texture");
        }
        return;
    }
    else
    {
        const auto same = [](const auto& value)
        {
            return value;
        };
        const auto toColor = [](const ColorRGBAf& value)
        {
            return SavedColorValue{value};
        };
        const auto fromColor = [](const SavedColorValue& value)
        {
            return value.color;
        };
        std::vector<SavedPropertyEntry<VorlaTexEnv>> texEnvs;
        std::vector<SavedPropertyEntry<float>> floats;
        std::vector<SavedPropertyEntry<SavedColorValue>> colors;
        if constexpr (!kIsReadingTransfer<T>)
        {
            texEnvs = EntriesFromMap<VorlaTexEnv>(m_TexEnvs, same);
            floats = EntriesFromMap<float>(m_Floats, same);
            colors = EntriesFromMap<SavedColorValue>(m_Colors, toColor);
        }
        // Writing and reading share these three calls, so the field order stays the same in both
        // directions.
        const bool hasTexEnvs = TransferSavedMap(transfer, texEnvs, "m_TexEnvs");
        const bool hasFloats = TransferSavedMap(transfer, floats, "m_Floats");
        const bool hasColors = TransferSavedMap(transfer, colors, "m_Colors");
        if constexpr (kIsReadingTransfer<T>)
        {
            // A field the file lacks leaves its map as it was, while a stored empty map clears it.
            if (hasTexEnvs)
            {
                MapFromEntries(texEnvs, m_TexEnvs, same);
            }
            if (hasFloats)
            {
                MapFromEntries(floats, m_Floats, same);
            }
            if (hasColors)
            {
                MapFromEntries(colors, m_Colors, fromColor);
            }
        }
    }
}

// The template body lives in this source file, so a transfer type used elsewhere needs its
// instantiation here; without it the link fails.
template void VorlaPropertySheet::Transfer(BinaryWriteTransfer&);
template void VorlaPropertySheet::Transfer(BinaryReadTransfer&);
template void VorlaPropertySheet::Transfer(SwappedReadTransfer&);
template void VorlaPropertySheet::Transfer(SafeReadTransfer&);
template void VorlaPropertySheet::Transfer(TypeTreeTransfer&);
template void VorlaPropertySheet::Transfer(RemapTransfer&);
