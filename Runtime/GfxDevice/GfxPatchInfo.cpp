#include "Runtime/GfxDevice/GfxPatchInfo.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderTextureSource.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <cstring>

GfxPatchInfo::GfxPatchInfo(MemLabelIdentifier label)
    : m_Lists{dynamic_array<GfxPatch>(label), dynamic_array<GfxPatch>(label), dynamic_array<GfxPatch>(label),
              dynamic_array<GfxPatch>(label), dynamic_array<GfxPatch>(label)}
{
}

void GfxPatchInfo::Add(Kind kind, const GfxPatch& patch)
{
    dynamic_array<GfxPatch>& list = m_Lists[kind];
    if (list.size() == list.capacity())
    {
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    }
    list.push_back(patch);
}

void GfxPatchInfo::Clear()
{
    for (dynamic_array<GfxPatch>& list : m_Lists)
    {
        list.resize_uninitialized(0);
    }
}

void AddPropertyPatch(GfxPatchInfo* patches, GfxPatchInfo::Kind kind, int32_t source, const void* value, int32_t nameID,
                      const void* destination, const uint8_t* recordingBase)
{
    // Values found outside the material's own sheet can change after recording.
    const bool changes = source == Prismark::kPropertySourceGlobal || source == Prismark::kPropertySourceBuiltin ||
                         source == Prismark::kPropertySourceDefault;
    if (patches == nullptr || !changes)
    {
        return;
    }
    GfxPatch patch;
    patch.source = source == Prismark::kPropertySourceDefault ? nullptr : value;
    patch.nameID = nameID;
    patch.destinationOffset = int32_t(static_cast<const uint8_t*>(destination) - recordingBase);
    patches->Add(kind, patch);
}

void PatchFloat(GfxPatchInfo* patches, const ShaderFloatParam& param, float* destination, const uint8_t* recordingBase,
                const Prismark::PropertySheet* sheet, const Prismark::PropertySheet* globalSheet)
{
    if (param.nameID == -1)
    {
        *destination = param.value;
        return;
    }
    int32_t source = Prismark::kPropertySourceDefault;
    const float* value = Prismark::PropertySheet::LookupFloat(sheet, globalSheet, param.nameID, &source);
    *destination = *value;
    AddPropertyPatch(patches, GfxPatchInfo::kFloat, source, value, param.nameID, destination, recordingBase);
}

void PatchVector(GfxPatchInfo* patches, const ShaderVectorParam& param, float* destination,
                 const uint8_t* recordingBase, const Prismark::PropertySheet* sheet,
                 const Prismark::PropertySheet* globalSheet)
{
    if (param.nameID == -1)
    {
        for (int i = 0; i < 4; ++i)
        {
            PatchFloat(patches, param.components[i], destination + i, recordingBase, sheet, globalSheet);
        }
        return;
    }
    int32_t source = Prismark::kPropertySourceDefault;
    const Vector4f* value = Prismark::PropertySheet::LookupVector(sheet, globalSheet, param.nameID, &source);
    std::memcpy(destination, value, sizeof(Vector4f));
    AddPropertyPatch(patches, GfxPatchInfo::kVector, source, value, param.nameID, destination, recordingBase);
}

bool PatchTexture(GfxPatchInfo* patches, int32_t nameID, int32_t textureStage, int32_t dimension,
                  Prismark::TexEnvBindingValue* destination, float* derivedValues, const uint8_t* recordingBase,
                  const Prismark::PropertySheet* sheet, const Prismark::PropertySheet* globalSheet)
{
    int32_t source = Prismark::kPropertySourceDefault;
    Prismark::TexEnv* slot = Prismark::PropertySheet::LookupTexture(sheet, globalSheet, nameID, dimension, &source);
    Prismark::TexEnv::PrepareBinding(*slot, *destination);
    if (derivedValues != nullptr)
    {
        const ShaderTextureSource* texture = slot->m_Texture;
        derivedValues[0] = slot->m_Scale[0] * (texture != nullptr ? texture->GetTexelSizeX() : 1.0f);
        derivedValues[1] = slot->m_Scale[1] * (texture != nullptr ? texture->GetTexelSizeY() : 1.0f);
        // Words 2 and 3 of the binding, bit for bit.
        std::memcpy(derivedValues + 2, reinterpret_cast<const uint8_t*>(destination) + 8, 8);
    }
    if (patches != nullptr && (source == Prismark::kPropertySourceGlobal || source == Prismark::kPropertySourceBuiltin))
    {
        GfxPatch patch;
        patch.source = slot;
        patch.nameID = nameID;
        patch.destinationOffset = int32_t(reinterpret_cast<const uint8_t*>(destination) - recordingBase);
        patch.textureStage = textureStage;
        patches->Add(GfxPatchInfo::kTexture, patch);
    }
    return source != Prismark::kPropertySourceDefault;
}
