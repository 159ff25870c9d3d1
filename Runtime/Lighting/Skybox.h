#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Material;

// Replaces the scene's skybox material for the cameras on its game object while it is enabled and
// its material resolves. It belongs to no update list.
class Skybox final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 45;

    explicit Skybox(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

    // The custom material when its reference resolves to a material.
    Material* GetMaterial() const;

    void SetMaterial(int32_t instanceID) { m_CustomSkybox.SetInstanceID(instanceID); }

protected:
    ~Skybox() override = default;

private:
    PPtr<Material> m_CustomSkybox;
};
