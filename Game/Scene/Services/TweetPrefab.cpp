/*
 * Assembles the tweet template in code instead of loading it. BuildTweetPrefab makes the inactive
 * root, then hangs quads and captions under it through Child, which sets parent, position and
 * scale, and adds the Tweet component last. Objects are created through the native runtime and
 * then configured through their script wrappers, which Script supplies. Positions and sizes are in
 * the root's local units, with the origin at the frame's centre.
 */
#include "Game/Scene/Services/TweetPrefab.h"

#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Shell/Menus/Tweet.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
namespace
{
using VorlaEngine::Vector3;

// The frame's height against its width of 1, and the box around it.
constexpr float kFrameHeight = 0.35f;
// Small because the whole frame is just one unit wide.
constexpr float kTextSize = 0.004f;

// Gives the script-side view of the same native object, not a copy, so changes through either side
// meet.
VorlaEngine::GameObject* Script(Vorla::GameObject& object)
{
    return reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
}

// Makes a new material on each call, so the frame and the avatar can hold different textures
// without affecting each other.
VorlaEngine::Material* SpriteMaterial(VorlaEngine::Texture* texture)
{
    auto* material =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(material, Game::MakeGameShader(Game::DrawingNames::kSpriteShader));
    material->set_mainTexture(texture);
    return material;
}

// The component names form a list that ends at the first null, so passing null as `second` makes a
// child with one component besides its Transform.
Vorla::GameObject& Child(VorlaEngine::GameObject* root, const char* name, const Vector3& position, const Vector3& scale,
                         const char* first, const char* second)
{
    Vorla::GameObject& child = NewGameObjectWithComponents(name, true, 0, "Transform", first, second, nullptr);
    VorlaEngine::Transform* transform = Script(child)->get_transform();
    // False keeps local values instead of world ones; the position and scale set next are
    // therefore relative to the root.
    transform->SetParent(root->get_transform(), false);
    transform->set_localPosition(position);
    transform->set_localScale(scale);
    return child;
}

void Quad(VorlaEngine::GameObject* root, const char* name, const Vector3& position, const Vector3& scale,
          VorlaEngine::Material* material)
{
    Vorla::GameObject& quad = Child(root, name, position, scale, "MeshFilter", "MeshRenderer");
    // Each quad gets a mesh of its own, filled in before the filter refers to it by instance ID.
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    BuildBuiltinQuadMesh(*mesh);
    if (auto* filter = dynamic_cast<MeshFilter*>(quad.FindComponentOfExactClass(MeshFilter::kClassID)))
    {
        filter->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    }
    Script(quad)->GetComponent<VorlaEngine::Renderer>()->set_material(material);
}

void Caption(VorlaEngine::GameObject* root, const char* name, const Vector3& position, VorlaEngine::Font* font,
             VorlaEngine::Material* fontMaterial)
{
    VorlaEngine::GameObject* caption =
        Script(Child(root, name, position, Vector3(1.0f, 1.0f, 1.0f), "TextMesh", nullptr));
    auto* mesh = caption->GetComponent<VorlaEngine::TextMesh>();
    // Markup inside a tweet is shown as plain characters and cannot restyle the caption.
    mesh->set_richText(false);
    mesh->set_characterSize(kTextSize);
    if (font != nullptr)
    {
        mesh->set_font(font);
    }
    if (fontMaterial != nullptr)
    {
        // Glyphs are drawn from the font's own texture, so the material passed in has to belong to
        // the same font.
        caption->GetComponent<VorlaEngine::Renderer>()->set_material(fontMaterial);
    }
}
} // namespace

VorlaEngine::GameObject* BuildTweetPrefab(VorlaEngine::Font* font, VorlaEngine::Material* fontMaterial)
{
    // The root is inactive while the children are created active, so activating a copy's root is
    // enough to show all of it.
    Vorla::GameObject& native = NewGameObjectWithComponents("Tweet Prefab", false, 0, "Transform", nullptr);
    VorlaEngine::GameObject* root = Script(native);
    EngineString error;
    if (auto* box = dynamic_cast<BoxCollider*>(AddComponentByName(native, "BoxCollider", &error)))
    {
        // The same width and height as the frame quad, with a little depth, so the pointer area
        // matches what is seen.
        box->SetSize(Vector3f(1.0f, kFrameHeight, 0.05f));
    }
    // The z of 0.01 sets the frame slightly apart from the avatar and texts at 0, so they do not
    // share a plane and flicker.
    Quad(root, Game::Tweet::kFrameChild, Vector3(0.0f, 0.0f, 0.01f), Vector3(1.0f, kFrameHeight, 1.0f),
         SpriteMaterial(Game::MakeSolidTexture(4, 4, 0.08f, 0.1f, 0.14f, 0.85f)));
    // Spans x from -0.47 to -0.33 and y from 0.02 to 0.16, which stays inside the frame's half
    // height of 0.175. The name and handle at x -0.3 clear its right edge, and the message at y 0
    // lies below it.
    Quad(root, Game::Tweet::kAvatarChild, Vector3(-0.4f, 0.09f, 0.0f), Vector3(0.14f, 0.14f, 1.0f),
         SpriteMaterial(Game::MakeSolidTexture(4, 4, 0.5f, 0.5f, 0.5f, 1.0f)));
    // The child names come from Tweet's constants, which keeps the template in step with that
    // component.
    Caption(root, Game::Tweet::kNameChild, Vector3(-0.3f, 0.14f, 0.0f), font, fontMaterial);
    Caption(root, Game::Tweet::kHandleChild, Vector3(-0.3f, 0.08f, 0.0f), font, fontMaterial);
    Caption(root, Game::Tweet::kMessageChild, Vector3(-0.45f, 0.0f, 0.0f), font, fontMaterial);
    Caption(root, Game::Tweet::kDateChild, Vector3(-0.45f, -0.14f, 0.0f), font, fontMaterial);
    root->AddComponent<Game::Tweet>();
    return root;
}
} // namespace Game::Scene
