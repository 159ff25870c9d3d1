/*
 * Hands out reference-counted material copies from one lazily created static list, keyed by base
 * material and stencil id. Add either raises the count of a matching entry or builds a copy,
 * writes the stencil values into it and lists it with a count of one. Remove finds the entry by
 * its copy, lowers the count and destroys the copy at zero, so each successful Add needs one
 * matching Remove. The static initializers at the end register both types and the hook that drops
 * the list.
 */
#include "ScriptAPI/UI/StencilMaterial.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/UI/UIStencilProperties.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/UI/Misc.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"
#include "ScriptAPI/UI/UITexts.h"

#include <string>

namespace VorlaEngine::UI
{
Managed::List<StencilMaterial::MatEntry*>* StencilMaterial::m_List = nullptr;

namespace
{
// Both Add and Remove reach the list through here, so it is created on first use and again after a
// reset has cleared m_List.
Managed::List<StencilMaterial::MatEntry*>* Entries()
{
    if (StencilMaterial::m_List == nullptr)
    {
        StencilMaterial::m_List = Managed::NewList<StencilMaterial::MatEntry*>();
    }
    return StencilMaterial::m_List;
}

std::string NameOf(Material* material)
{
    return Managed::ToUtf8(material->get_name());
}
} // namespace

Material* StencilMaterial::Add(Material* baseMat, int32_t stencilID)
{
    // The cheap checks come first because HasProperty below dereferences baseMat.
    if (stencilID <= 0 || VorlaEngine::Object::op_Equality(baseMat, nullptr))
    {
        return nullptr;
    }
    if (!baseMat->HasProperty(Managed::NewString(UIStencilProperties::kStencil)))
    {
        const std::string text = std::string(Texts::kStencilMissingLead) + NameOf(baseMat) + Texts::kStencilMissingTail;
        Debug::LogWarning(Managed::NewString(text), baseMat);
        return nullptr;
    }
    Managed::List<MatEntry*>* entries = Entries();
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        MatEntry* entry = (*entries)[i];
        // Both parts of the key must match: one base material at ids 1 and 2 gets two separate
        // copies.
        if (VorlaEngine::Object::op_Equality(entry->baseMat, baseMat) && entry->stencilID == stencilID)
        {
            // A second Add for the same pair returns the same pointer with count 2, so the first
            // Remove only brings it back to 1.
            ++entry->count;
            return entry->customMat;
        }
    }
    auto* entry = reinterpret_cast<MatEntry*>(Managed::NewObject(Managed::ClassOf<MatEntry>()));
    entry->count = 1;
    entry->baseMat = baseMat;
    entry->customMat = reinterpret_cast<Material*>(Managed::NewObject(Managed::ClassOf<Material>()));
    Material::Construct(entry->customMat, baseMat);
    entry->customMat->set_name(Managed::NewString(std::string(Texts::kStencilCopyLead) + std::to_string(stencilID) +
                                                  Texts::kStencilCopyMiddle + NameOf(baseMat) +
                                                  Texts::kStencilCopyTail));
    entry->customMat->set_hideFlags(HideFlags::HideAndDontSave);
    entry->stencilID = stencilID;
    // The comparison property is optional and is set only where the material has it; the stencil
    // property itself was already required above.
    if (baseMat->HasProperty(Managed::NewString(UIStencilProperties::kStencilComp)))
    {
        entry->customMat->SetInt(Managed::NewString(UIStencilProperties::kStencilComp),
                                 UIStencilProperties::kStencilCompEqual);
    }
    entry->customMat->SetInt(Managed::NewString(UIStencilProperties::kStencil), stencilID);
    entries->Add(entry);
    return entry->customMat;
}

void StencilMaterial::Remove(Material* customMat)
{
    if (VorlaEngine::Object::op_Equality(customMat, nullptr))
    {
        return;
    }
    Managed::List<MatEntry*>* entries = Entries();
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        MatEntry* entry = (*entries)[i];
        if (!VorlaEngine::Object::op_Equality(entry->customMat, customMat))
        {
            continue;
        }
        // Only the last holder's call reaches zero. The copy is destroyed while the entry still
        // points to it, and the entry leaves the list afterwards.
        if (--entry->count == 0)
        {
            Misc::DestroyImmediate(entry->customMat);
            entry->baseMat = nullptr;
            entries->RemoveAt(i);
        }
        // A copy belongs to one entry, so the search ends here; this also means the loop never
        // continues over a list that RemoveAt has shortened.
        return;
    }
}

namespace
{
using S = StencilMaterial;
using E = StencilMaterial::MatEntry;

// Static objects in one source file are initialized in the order written, so MatEntry is
// registered before the class whose list holds it.
Managed::Class* const s_MatEntry = Managed::ClassBuilder<E>(kUIImage, "VorlaEngine.UI", "StencilMaterial/MatEntry")
                                       .Field<&E::baseMat>("baseMat")
                                       .Field<&E::customMat>("customMat")
                                       .Field<&E::count>("count")
                                       .Field<&E::stencilID>("stencilID")
                                       .Register();

Managed::Class* const s_StencilMaterial =
    Managed::ClassBuilder<S>(kUIImage, "VorlaEngine.UI", "StencilMaterial")
        .StaticClass()
        .StaticField<Managed::List<E*>*>("m_List", &S::m_List, Managed::kFieldPrivate)
        .Method<&S::Add>("Add")
        .Method<&S::Remove>("Remove")
        .Register();

// Drops only the list pointer; the next call to Entries() starts an empty list.
const UIStaticsReset s_Reset([] { StencilMaterial::m_List = nullptr; });
} // namespace
} // namespace VorlaEngine::UI
