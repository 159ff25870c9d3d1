#include "tools/databuilder/GISampleScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int64_t kCameraObjectLocalID = 100;
constexpr int64_t kCameraTransformLocalID = 101;
constexpr int64_t kCameraLocalID = 102;
constexpr int64_t kLightmapSettingsLocalID = 120;
} // namespace

GISampleSceneContent::~GISampleSceneContent()
{
    if (camera != nullptr)
    {
        DestroyObjectChecked(camera, false);
    }
    if (lightmapSettings != nullptr)
    {
        DeleteObjectNow(lightmapSettings);
    }
}

bool MakeGISampleSceneContent(const GISample& sample, GISampleSceneContent& content)
{
    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
    content.camera = &cameraObject;
    cameraObject.SetTag(uint16_t(TagManager::kMainCameraTag));
    auto* camera = dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    if (camera == nullptr || cameraObject.GetTransform() == nullptr)
    {
        ErrorString("Data builder: the GI sample's camera could not be made");
        return false;
    }
    // Inside the open side of the room, at half its height, looking along +z at the back wall.
    static_cast<Transform*>(cameraObject.GetTransform())->SetLocalPosition(Vector3f(2.0f, 1.5f, 0.5f));
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));

    auto* settings =
        dynamic_cast<LightmapSettings*>(CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemBaseObject));
    if (settings == nullptr)
    {
        ErrorString("Data builder: LightmapSettings is not registered");
        return false;
    }
    content.lightmapSettings = settings;
    settings->Reset();
    GISettings gi;
    gi.m_EnableRealtimeLightmaps = true;
    gi.m_EnableBakedLightmaps = false;
    settings->SetGISettings(gi);

    EnlightenSceneMapping mapping;
    for (const GISampleSystem& system : sample.systems)
    {
        EnlightenSystemInformation record;
        record.atlasIndex = 0;
        record.atlasOffsetX = system.atlasOffsetX;
        record.atlasOffsetY = system.atlasOffsetY;
        record.inputSystemHash.hash = system.inputSystemHash;
        record.radiositySystemHash.hash = system.radiositySystemHash;
        mapping.m_Systems.push_back(record);
    }
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = GISample::kAtlasSize;
    atlas.atlasHash.hash = sample.atlasHash;
    atlas.firstSystemId = 0;
    mapping.m_SystemAtlases.push_back(atlas);
    settings->SetEnlightenSceneMapping(std::move(mapping));

    content.scene.sceneObjects = {
        {kCameraObjectLocalID, &cameraObject},
        {kCameraTransformLocalID, cameraObject.GetTransform()},
        {kCameraLocalID, camera},
        {kLightmapSettingsLocalID, settings},
    };
    return true;
}
