#pragma once

// The saved half of a material's property values: every texture slot, float and colour the
// material has been given, by property name id. It survives a change of shader, is what a material
// file stores, and fills every freshly built property sheet.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <map>

class Texture;
VORLA_PPTR_TYPE_STRING(Texture, "Texture")

namespace Prismark
{
class PropertySheet;
} // namespace Prismark

struct VorlaTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    PPtr<Texture> m_Texture;

    static constexpr size_t kMinimumSerializedSize = 28;

    static const char* GetTypeString() { return "VorlaTexEnv"; }

    template <class T>
    void Transfer(T& transfer);
};

class VorlaPropertySheet
{
public:
    // Ordered by the signed id, which the binary form and the material's hash depend on.
    using TexEnvMap = std::map<FastPropertyName, VorlaTexEnv>;
    using FloatMap = std::map<FastPropertyName, float>;
    using ColorMap = std::map<FastPropertyName, ColorRGBAf>;

    static const char* GetTypeString() { return "VorlaPropertySheet"; }

    // Adds every default float, vector and texture slot of a shader's sheet that is missing here;
    // the companion vectors of texture slots are skipped. True when anything was added.
    bool AddMissingDefaults(const Prismark::PropertySheet& defaultSheet);
    // Writes the saved values of every property the sheet declares into it (gamma properties
    // converted in linear space).
    void AssignToPropertySheet(Prismark::PropertySheet& sheet) const;
    // Adds every entry of the other record whose id is missing here; existing entries stay.
    void MergeMissingFrom(const VorlaPropertySheet& other);

    void Clear();

    bool IsEmpty() const { return m_TexEnvs.empty() && m_Floats.empty() && m_Colors.empty(); }

    // Reading empties the maps first; of two stored entries with one name the first stays.
    template <class T>
    void Transfer(T& transfer);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
