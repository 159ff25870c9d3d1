#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class BaseTransferContext;
struct OcclusionData;

// A scene's precomputed visibility: the occlusion module's loaded data, the renderers its baked
// objects stand for and the portal components its portals stand for (scene manager slot 18). The
// bytes are handed to the module when read; writing stores the loaded data's own bytes.
class SceneSettings final : public LevelGameManager
{
public:
    static constexpr int32_t kClassID = 29;

    explicit SceneSettings(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Makes the renderer scene drop and later rebuild its static part.
    void AfterLoad(int32_t mode) override;
    // Lets go of the data, telling the renderer scene first when it uses it.
    void CleanupBeforeDelete() override;

    // The level manager's own question: whether occlusion data is loaded.
    bool HasOcclusionData() const { return m_OcclusionData != nullptr; }

    OcclusionData* GetOcclusionData() const { return m_OcclusionData; }

    // Renderer instance ids; entry k is the renderer of the object whose user index is k.
    const std::vector<int32_t>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }

    // Portal instance ids; entry j is the component of the portal whose user id is (objects + j).
    const std::vector<int32_t>& GetPVSPortalsArray() const { return m_PVSPortalsArray; }

    void SetPVSObjectsArray(std::vector<int32_t> renderers) { m_PVSObjectsArray = std::move(renderers); }

    void SetPVSPortalsArray(std::vector<int32_t> portals) { m_PVSPortalsArray = std::move(portals); }

    // Hands the bytes to the kit as a read does, releasing the data held before.
    void LoadOcclusionData(const uint8_t* bytes, size_t size);

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferT>
    void Transfer(TransferT& transfer);

protected:
    ~SceneSettings() override;

private:
    void ReleaseOcclusionData();

    OcclusionData* m_OcclusionData = nullptr;
    std::vector<int32_t> m_PVSObjectsArray;
    std::vector<int32_t> m_PVSPortalsArray;
};

// An occlusion volume the baking used; no run-time behaviour.
class OcclusionArea final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 192;

    explicit OcclusionArea(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    const Vector3f& GetSize() const { return m_Size; }

    const Vector3f& GetCenter() const { return m_Center; }

    bool IsViewVolume() const { return m_IsViewVolume; }

    void SetSize(const Vector3f& size) { m_Size = size; }

    void SetCenter(const Vector3f& center) { m_Center = center; }

    void SetIsViewVolume(bool viewVolume) { m_IsViewVolume = viewVolume; }

    VORLA_DECLARE_OBJECT_TRANSFERS

protected:
    ~OcclusionArea() override = default;

private:
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    bool m_IsViewVolume = true;
};

// A portal of the occlusion data that opens and closes at run time. Its portal index is known only
// after the renderer scene rebuilt its static part; until then (-1) opening does nothing.
class OcclusionPortal final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 41;

    explicit OcclusionPortal(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;
    // A deactivated portal never blocks sight.
    void HandleDeactivation(int32_t operation) override;

    bool GetOpen() const { return m_Open; }

    void SetOpen(bool open);

    // Open when there is no active game object, else m_Open.
    bool IsEffectivelyOpen() const;

    int32_t GetPortalIndex() const { return m_PortalIndex; }

    void SetPortalIndex(int32_t index) { m_PortalIndex = index; }

    const Vector3f& GetCenter() const { return m_Center; }

    const Vector3f& GetSize() const { return m_Size; }

    void SetCenter(const Vector3f& center) { m_Center = center; }

    void SetSize(const Vector3f& size) { m_Size = size; }

    VORLA_DECLARE_OBJECT_TRANSFERS

protected:
    ~OcclusionPortal() override = default;

private:
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    int32_t m_PortalIndex = -1;
    bool m_Open = true;
};

template <>
struct PPtrTypeString<OcclusionPortal>
{
    static const char* Get() { return "PPtr<OcclusionPortal>"; }
};

// The scene's settings, or none; never creates one.
SceneSettings* FindSceneSettings();

// The loaded object of a renderer reference when it is of the renderer class, else none; nothing
// is loaded.
Object* FindLoadedRendererObject(int32_t instanceID);
