/*
 * Builds the network sample's first scene in memory: a texture, a sprite and a script asset first,
 * then a camera and a marker, and last the two lists that pair each object with its local id. The
 * order matters, because the sprite is made from the filled texture, and the marker's renderer and
 * behaviour take the instance ids of the sprite and the script. The game objects and assets are
 * recorded in the content as they are made, and its destructor destroys them, so a build that
 * stops half-way needs no clean-up of its own.
 */
#include "tools/databuilder/NetSampleScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

namespace NetSampleIDs
{
// Local ids of the scene's objects in "mainData" (above the managers) and of its assets in
// "sharedassets0.assets" (above the PreloadData).
constexpr int64_t kCameraObjectLocalID = 100;
constexpr int64_t kCameraTransformLocalID = 101;
constexpr int64_t kCameraLocalID = 102;
// The marker's ids start a new run after the camera's 100 to 102; no two objects of one file may
// share an id.
constexpr int64_t kMarkerObjectLocalID = 110;
constexpr int64_t kMarkerTransformLocalID = 111;
constexpr int64_t kMarkerRendererLocalID = 112;
constexpr int64_t kMarkerViewLocalID = 113;
constexpr int64_t kMarkerScriptLocalID = 114;
// These three belong to the other file's numbering, so they need not differ from the scene ids
// above.
constexpr int64_t kTextureLocalID = 2;
constexpr int64_t kSpriteLocalID = 3;
// Used twice, as the script asset's own id and as the link from the marker's behaviour to it.
constexpr int64_t kScriptAssetLocalID = 4;

constexpr int32_t kFilterPoint = 0;
constexpr int32_t kWrapClamp = 1;
} // namespace NetSampleIDs

// The game objects go first, because the marker's renderer and behaviour refer to the sprite and
// the script. Each list is walked backwards, so the sprite goes before the texture it was made
// from. The pointers in the scene's lists are dead afterwards.
NetSampleContent::~NetSampleContent()
{
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        DestroyObjectChecked(*it, false);
    }
    for (auto it = assets.rbegin(); it != assets.rend(); ++it)
    {
        DeleteObjectNow(*it);
    }
}

// Expects fresh content, since objects and assets are appended to what is there. On false the
// scene's lists have not been filled, and the content is fit only to be destroyed.
bool MakeNetSampleContent(NetSampleContent& content)
{
    auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    auto* sprite = dynamic_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemBaseObject));
    auto* script = dynamic_cast<MonoScript*>(CreateObjectByClassID(MonoScript::kClassID, 0, kMemTextAsset));
    // Recorded before the null test below, so that if only the sprite is missing, the texture and
    // the script are still deleted with the content. The casts give the list one element type.
    for (Object* asset : {static_cast<Object*>(texture), static_cast<Object*>(sprite), static_cast<Object*>(script)})
    {
        if (asset != nullptr)
        {
            content.assets.push_back(asset);
        }
    }
    if (texture == nullptr || sprite == nullptr || script == nullptr)
    {
        ErrorString("Data builder: the network sample's assets could not be made");
        return false;
    }
    const int32_t side = NetSampleContent::kMarkerTextureSize;
    // One opaque white entry for each pixel, 32 * 32 = 1024 of them.
    const std::vector<ColorRGBA32> white(size_t(side) * side, ColorRGBA32(255, 255, 255, 255));
    if (!texture->InitTexture(side, side, int32_t(TextureFormat::RGBA32), 0, 1, 0) ||
        !texture->SetPixels32(0, white.data(), int32_t(white.size())))
    {
        ErrorString("Data builder: the network sample's texture could not be made");
        return false;
    }
    texture->SetName("NetSampleMarker");
    texture->SetFilterMode(NetSampleIDs::kFilterPoint);
    texture->SetWrapMode(NetSampleIDs::kWrapClamp);
    // The rectangle covers the whole texture and the pivot is its middle. At 32 pixels to the unit
    // the 32-pixel square is one unit wide, so at x -3 the marker spans -3.5 to -2.5.
    if (!sprite->Initialize(texture, Rectf(0, 0, float(side), float(side)), Vector2f(0.5f, 0.5f), 0, FullRect,
                            Vector4f(), NetSampleContent::kPixelsPerUnit))
    {
        ErrorString("Data builder: the network sample's sprite could not be made");
        return false;
    }
    sprite->SetName("NetSampleMarker");
    script->Init(EngineString(), EngineString("NetworkSampleMarker"), EngineString(), EngineString("VorlaSamples.dll"),
                 false);
    script->SetName("NetworkSampleMarker");
    // Classified now, so that the behaviour is made with its script's class.
    script->Rebuild();

    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
    content.objects.push_back(&cameraObject);
    cameraObject.SetTag(uint16_t(TagManager::kMainCameraTag));
    auto* camera = dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    Vorla::GameObject& marker =
        CreateGameObjectWithComponents("Marker", "Transform", "SpriteRenderer", "NetworkView", nullptr);
    content.objects.push_back(&marker);
    auto* renderer = dynamic_cast<SpriteRenderer*>(marker.FindComponentOfExactClass(SpriteRenderer::kClassID));
    auto* view = dynamic_cast<NetworkView*>(marker.FindComponentOfExactClass(NetworkView::kClassID));
    // The script is set before the behaviour joins its game object, which would otherwise report it
    // missing.
    auto* behaviour = dynamic_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
    // A null behaviour is only passed over here; the joint test below reports it.
    if (behaviour != nullptr)
    {
        behaviour->SetScript(script->GetInstanceID());
        marker.AttachComponent(*behaviour);
    }
    // A built-in resource, referred to by id and not made here, so it is not recorded for
    // deletion. An id of 0 counts as a failure below.
    const InstanceID material = DefaultResourceReferenceID(kSpriteDefaultMaterialName);
    if (camera == nullptr || renderer == nullptr || view == nullptr || behaviour == nullptr || material == 0)
    {
        ErrorString("Data builder: the network sample's objects could not be made");
        return false;
    }
    static_cast<Transform*>(cameraObject.GetTransform())
        ->SetLocalPosition(Vector3f(0.0f, 0.0f, NetSampleContent::kCameraZ));
    camera->SetOrthographic(true);
    // The size is half the height of the view, so 4 shows 8 units and the marker fills an eighth
    // of that.
    camera->SetOrthographicSize(NetSampleContent::kOrthographicSize);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0.08f, 0.08f, 0.12f, 1.0f));

    static_cast<Transform*>(marker.GetTransform())
        ->SetLocalPosition(Vector3f(NetSampleContent::kMarkerStartX, 0.0f, 0.0f));
    renderer->SetSprite(sprite->GetInstanceID());
    // The count comes first, so that slot 0 exists when the material is set.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, PPtr<Material>(material));
    view->SetStateSynchronization(NetworkView::kReliableDeltaCompressed);
    view->SetObserved(marker.GetTransform());
    view->SetViewID(NetworkViewID::Scene(1, 0));

    // Filled only now, when no later step can fail. The behaviour's entry has a third value, the
    // id of its script among the shared assets, which must match the script's entry below.
    content.scene.sceneObjects = {
        {NetSampleIDs::kCameraObjectLocalID, &cameraObject},
        {NetSampleIDs::kCameraTransformLocalID, cameraObject.GetTransform()},
        {NetSampleIDs::kCameraLocalID, camera},
        {NetSampleIDs::kMarkerObjectLocalID, &marker},
        {NetSampleIDs::kMarkerTransformLocalID, marker.GetTransform()},
        {NetSampleIDs::kMarkerRendererLocalID, renderer},
        {NetSampleIDs::kMarkerViewLocalID, view},
        {NetSampleIDs::kMarkerScriptLocalID, behaviour, NetSampleIDs::kScriptAssetLocalID},
    };
    content.scene.sharedAssets = {{NetSampleIDs::kTextureLocalID, texture},
                                  {NetSampleIDs::kSpriteLocalID, sprite},
                                  {NetSampleIDs::kScriptAssetLocalID, script}};
    return true;
}
