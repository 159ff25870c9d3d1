/*
 * Runs a zapper and the beam zone it owns. Zapper::Update lays a rectangle from the zapper to the
 * edge of the screen, shortens it to the nearest obstacle and stores it as the zone's
 * BoundingRect; ZapZone::Update then sets off the drums and bombs that rectangle touches. The
 * zapper's Enabled, toggled by its button, gates the zone's effects but not the geometry, which is
 * kept up to date either way. The zone's class is registered with the managed runtime at the end.
 */
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Material.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Game
{
using Extensions::MyExtensions;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

namespace
{
constexpr const char* kBeamKey = "Beam";

// Directions on a screen whose y grows downwards, so Down is (0, 1). None stands for a rotation
// that matches no direction.
enum class Facing
{
    None,
    Right,
    Down,
    Left,
    Up,
};

// Rotation in radians to the beam's facing: within a degree of a quarter, half or three-quarter
// turn, or exactly unturned.
Facing FacingOf(float rotation)
{
    // Compared exactly, unlike the other three: 0.01 radians is about 0.57 degrees and gives None,
    // not Up.
    if (rotation == 0.0f)
    {
        return Facing::Up;
    }
    // A rotation of 1.5708 gives 90 and so Right; 4.7124 gives 270 and so Left. The angle is not
    // wrapped, so -90 degrees is None and not Left.
    const float degrees = rotation * 180.0f / std::numbers::pi_v<float>;
    if (std::fabs(degrees - 90.0f) <= 1.0f)
    {
        return Facing::Right;
    }
    if (std::fabs(degrees - 180.0f) <= 1.0f)
    {
        return Facing::Down;
    }
    if (std::fabs(degrees - 270.0f) <= 1.0f)
    {
        return Facing::Left;
    }
    return Facing::None;
}

// Solid and physical objects stop the beam, except critters, bombs, drums, saws and targets, which
// stand in it.
bool StopsTheBeam(const LevelObject* obj)
{
    if (!obj->IsSolidObject && !obj->IsPhysical)
    {
        return false;
    }
    // These kinds win over the flags tested above. A drum that stopped the beam would end the
    // rectangle at its own near edge, leaving ZapZone::Update at most a shared edge to find it by.
    switch (obj->Kind)
    {
        case LevelObjectKind::Critter:
        case LevelObjectKind::puBomb:
        case LevelObjectKind::Bomb:
        case LevelObjectKind::Oildrum:
        case LevelObjectKind::Buzzsaw:
        case LevelObjectKind::Target:
            return false;
        default:
            return true;
    }
}

// Gives each zapper a material of its own, because Zapper::Unsubcribe destroys it and must not
// take the batch's shared one along. Returns null when there is no batch or no base material.
VorlaEngine::Material* CopyOfZapperMaterial()
{
    SpriteBatch2* batch = SpriteBatch2::Instance;
    if (batch == nullptr || batch->ZapperMaterial == nullptr)
    {
        return nullptr;
    }
    auto* material =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(material, batch->ZapperMaterial);
    return material;
}
} // namespace

void ZapZone::Construct(ZapZone* self)
{
    // The base is constructed first so that the values set below have the last word.
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<ZapZone>(), LevelObjectKind::ZapZone);
    self->CollisionRules = CollisionRules::Zapping;
    // Half of kFrameWidth across and 0 down: the middle of the frame's top edge.
    self->Origin = Vector2(32, 0);
    self->Enabled = true;
    self->AnimationFrame = Rect(0, 0, kFrameWidth, kFrameHeight);
}

ZapZone* ZapZone::New(Zapper* zapper, Vector2)
{
    auto* zone = reinterpret_cast<ZapZone*>(Managed::NewObject(Managed::ClassOf<ZapZone>()));
    if (zone == nullptr)
    {
        return nullptr;
    }
    Construct(zone);
    zone->Parent = zapper;
    zone->ReferenceOffset = zone->Position - zapper->position;
    zone->despair = Managed::NewString(BubbleManager::despair);
    Animation* beam = Animation::New(zone->AnimationFrame, MKIngame::texElectricity, 12, 8, 0);
    // A beam without an animation still works as a zone, since Update checks AnimationCurrent
    // before using it.
    if (beam != nullptr)
    {
        zone->AnimationList->Set(Managed::NewString(kBeamKey), beam);
        zone->AnimationCurrent = beam;
        beam->Play(true);
    }
    zapper->Material = CopyOfZapperMaterial();
    Level* current = MKIngame::LevelCurrent;
    // With no current level the zone is still returned to the zapper; it is just not listed
    // anywhere.
    if (current != nullptr && current->ListAllObjects != nullptr)
    {
        current->ListAllObjects->Add(zone);
    }
    return zone;
}

void ZapZone::Update(Level* level)
{
    // Comes before the Enabled test, so the animation keeps advancing while the zapper is off.
    if (AnimationCurrent != nullptr)
    {
        reinterpret_cast<Animation*>(AnimationCurrent)->Update();
    }
    if (Parent == nullptr || !Parent->Enabled || level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    // Count is read on every pass, so the index stays inside the list even if setting something
    // off changes its length.
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        // Objects already waiting for removal are skipped, so they are not set off again.
        if (obj == nullptr || obj->ScheduleRemoval || !MyExtensions::Intersects(obj->BoundingRect, BoundingRect))
        {
            continue;
        }
        if (obj->Kind == LevelObjectKind::Oildrum)
        {
            PlayerStoredInfo* info = MKMain::PlayerInfo;
            // The names are compared by their text, as two managed strings with the same
            // characters can be different objects.
            if (info != nullptr && level->Name != nullptr && despair != nullptr &&
                Managed::ToUtf8(level->Name) == Managed::ToUtf8(despair))
            {
                (level->testBool ? info->Ac_Despair01 : info->Ac_Despair02) = 1;
            }
            ExplosionManager::SetOff(obj, obj->position);
        }
        else if (obj->Kind == LevelObjectKind::puBomb || obj->Kind == LevelObjectKind::Bomb)
        {
            ExplosionManager::SetOff(obj, obj->position);
        }
    }
}

void Zapper::Update(Level* level)
{
    // The zone is made on the first Update; if that fails, Child stays null and the next frame
    // tries again. ChildRotation is chosen once, together with the zone: (32, 512), the middle of
    // the frame's bottom edge, for a half turn, and zero otherwise.
    if (Child == nullptr)
    {
        Child = ZapZone::New(this, Vector2());
        const float degrees = Rotation * 180.0f / std::numbers::pi_v<float>;
        ChildRotation = std::fabs(degrees - 180.0f) <= 1.0f ? Vector2(32, 512) : Vector2();
    }
    if (Child == nullptr)
    {
        return;
    }
    // Truncated to whole units, so 300.7 counts as 300 and the rectangle's edges do not shift with
    // fractions of the position.
    const float x = float(int32_t(position.x));
    const float y = float(int32_t(position.y));
    const Rect& screen = MKMain::SCREENAREA;
    const Facing facing = FacingOf(Rotation);
    // First the uncut beam: a band 32 across, centred on the zapper and reaching to the screen's
    // edge. At (300, 200) with the screen ending at x 1280, Right gives x 300, y 184, width 980,
    // height 32, and Left gives x 0, y 184, width 300, height 32.
    switch (facing)
    {
        case Facing::Right:
            ColliderRect = Rect(x, y - 16.0f, screen.xMax() - x, 32.0f);
            Direction = Vector2(1, 0);
            break;
        case Facing::Down:
            ColliderRect = Rect(x - 16.0f, y, 32.0f, screen.yMax() - y);
            Direction = Vector2(0, 1);
            break;
        case Facing::Left:
            ColliderRect = Rect(0.0f, y - 16.0f, x, 32.0f);
            Direction = Vector2(-1, 0);
            break;
        case Facing::Up:
            ColliderRect = Rect(x - 16.0f, 0.0f, 32.0f, y);
            Direction = Vector2(0, -1);
            break;
        // ColliderRect and Direction keep the values they had before.
        case Facing::None:
            break;
    }
    if (ColliderList == nullptr)
    {
        ColliderList = Managed::NewList<LevelObject*>();
    }
    // The list is reused from frame to frame, so last frame's obstacles must go before the scan.
    ColliderList->Clear();
    checkObj = nullptr;
    if (level != nullptr && level->ListAllObjects != nullptr)
    {
        Managed::List<LevelObject*>* objects = level->ListAllObjects;
        for (int32_t k = 0; k < objects->Count(); ++k)
        {
            LevelObject* obj = (*objects)[k];
            if (obj != nullptr && MyExtensions::Intersects(obj->BoundingRect, ColliderRect) && StopsTheBeam(obj))
            {
                ColliderList->Add(obj);
            }
        }
    }
    // Picks the obstacle whose near edge is closest to the zapper: the smallest left edge for
    // Right, the largest right edge for Left, and likewise in y. Facing Right with obstacles at x
    // 700 and 500, the one at 500 wins. Comparisons are strict, so on a tie the earlier one in the
    // level's list stays.
    for (int32_t k = 0; k < ColliderList->Count(); ++k)
    {
        LevelObject* obj = (*ColliderList)[k];
        if (checkObj == nullptr)
        {
            checkObj = obj;
            continue;
        }
        const Rect& a = obj->BoundingRect;
        const Rect& best = checkObj->BoundingRect;
        const bool nearer =
            (facing == Facing::Right && a.x() < best.x()) || (facing == Facing::Down && a.y() < best.y()) ||
            (facing == Facing::Left && a.xMax() > best.xMax()) || (facing == Facing::Up && a.yMax() > best.yMax());
        if (nearer)
        {
            checkObj = obj;
        }
    }
    if (checkObj != nullptr)
    {
        const Rect& cut = checkObj->BoundingRect;
        switch (facing)
        {
            case Facing::Right:
                // With x at 300 and an obstacle starting at 500.6 the width is 200. An obstacle
                // starting at 280 already covers the zapper, and the max turns -20 into a width of
                // 0.
                ColliderRect.m_Width = float(int32_t(std::max(0.0f, cut.x() - x)));
                break;
            case Facing::Down:
                ColliderRect.m_Height = float(int32_t(std::max(0.0f, cut.y() - y)));
                break;
            case Facing::Left:
            {
                // Here the far end is the rectangle's origin, so origin and width change together
                // to keep the end at the zapper in place. With x at 300 and an obstacle ending at
                // 120.5, left is 120 and the width 180; the min keeps the width from going
                // negative when the obstacle reaches past the zapper.
                const float left = float(int32_t(std::min(x, cut.xMax())));
                ColliderRect.m_XMin = left;
                ColliderRect.m_Width = x - left;
                break;
            }
            case Facing::Up:
            {
                // The same cut as for Left, along y.
                const float top = float(int32_t(std::min(y, cut.yMax())));
                ColliderRect.m_YMin = top;
                ColliderRect.m_Height = y - top;
                break;
            }
            case Facing::None:
                break;
        }
    }
    // Handed over only after the cut, so the zone never gets the full-length rectangle when
    // something stands in the way.
    Child->BoundingRect = ColliderRect;
}

void Zapper::LegacyActivate(Level*)
{
    // The delegate is kept in a field because Unsubcribe has to remove the same one that was
    // added.
    eZapperButton = NewButtonHandler(this);
    GameEvents::add_ButtonHandler(eZapperButton);
}

void Zapper::Unsubcribe()
{
    if (eZapperButton != nullptr)
    {
        GameEvents::remove_ButtonHandler(eZapperButton);
    }
    if (Material != nullptr)
    {
        VorlaEngine::Object::Destroy(Material);
        // Cleared so that a second call does not destroy the material twice.
        Material = nullptr;
    }
}

void Zapper::OnButtonClick(Button* button, ButtonAlert)
{
    // Every button's click arrives here, so the ID decides whether it is this zapper's. Zappers
    // sharing an Activator switch together, each flipping its own state.
    if (button != nullptr && button->UniqueID == Activator)
    {
        Enabled = !Enabled;
    }
}

namespace
{
// Runs during static initialisation. Update is registered as a virtual method, so a managed call
// made through LevelObject can reach the zone's own version. A field added to ZapZone needs a line
// here to be known to the runtime by name.
Managed::Class* const s_ZapZone = Managed::ClassBuilder<ZapZone>(kGameImage, "Game", "ZapZone")
                                      .Parent<LevelObject>()
                                      .Field<&ZapZone::Position>("Position")
                                      .Field<&ZapZone::ReferenceOffset>("ReferenceOffset")
                                      .Field<&ZapZone::Origin>("Origin")
                                      .Field<&ZapZone::Parent>("Parent")
                                      .Field<&ZapZone::drawRect>("drawRect", Managed::kFieldPrivate)
                                      .Field<&ZapZone::despair>("despair", Managed::kFieldPrivate)
                                      .Constructor<&ZapZone::Construct>()
                                      .VirtualMethod<&ZapZone::Update>("Update")
                                      .Register();
} // namespace
} // namespace Game
