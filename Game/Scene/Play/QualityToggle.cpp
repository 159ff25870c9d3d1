/*
 * Decides at wake-up whether the device calls for the switched version of a scene, and applies it.
 * Awake runs up to three tests, each behind its own flag, and calls Set for a match. Set first
 * sends a message to the object's behaviours, then works through the disable and enable lists.
 * Construct supplies the default cutoff and the list of older device generations.
 */
#include "Game/Scene/Play/QualityToggle.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Component.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::iOS::DeviceGeneration;

namespace
{
constexpr DeviceGeneration kOlderGens[] = {
    DeviceGeneration::iPhone,        DeviceGeneration::iPhone3G,      DeviceGeneration::iPhone3GS,
    DeviceGeneration::iPhone4,       DeviceGeneration::iPad1Gen,      DeviceGeneration::iPad2Gen,
    DeviceGeneration::iPad3Gen,      DeviceGeneration::iPodTouch1Gen, DeviceGeneration::iPodTouch2Gen,
    DeviceGeneration::iPodTouch3Gen, DeviceGeneration::iPodTouch4Gen,
};

// A null list holds nothing, so an unset array simply fails the test.
template <class T>
bool Holds(Managed::ArrayOf<T>* list, T value)
{
    for (int32_t i = 0; list != nullptr && i < list->Length(); ++i)
    {
        if ((*list)[i] == value)
        {
            return true;
        }
    }
    return false;
}
} // namespace

// Enabled alone switches nothing: Awake reaches Set only if at least one of the three Check flags
// is on as well.
void QualityToggle::Construct(QualityToggle* self)
{
    self->Enabled = true;
    self->SmallDeviceCutoff = 6.3f;
    constexpr int32_t count = int32_t(std::size(kOlderGens));
    // Each toggle gets its own array, so editing one list leaves the other toggles and the table
    // above unchanged.
    self->iOS_OlderGens = reinterpret_cast<Managed::ArrayOf<DeviceGeneration>*>(
        Managed::NewArray(Managed::ClassOf<DeviceGeneration>(), count));
    for (int32_t i = 0; i < count; ++i)
    {
        (*self->iOS_OlderGens)[i] = kOlderGens[i];
    }
}

void QualityToggle::Awake()
{
    if (!Enabled)
    {
        return;
    }
    // A match ends Awake, so the later tests cannot apply the switch again.
    if (CheckOldDevice && Holds(iOS_OlderGens, VorlaEngine::iOS::Device::get_generation()))
    {
        Set();
        return;
    }
    // The screen is measured last, only on mobile and when asked for. The comparison is strict:
    // with the default cutoff a 6.1 inch screen counts as small, one of exactly 6.3 does not.
    if (XNAGame::get_IsMobile() && CheckSmallDevice && CamMobile::CalculateScreenInches() < SmallDeviceCutoff)
    {
        Set();
    }
    // Independent of the size test, which does not return. On a second pass the lists set the same
    // states again, but the message goes out twice, so its receivers must bear repetition.
    if (CheckPlatform && Platforms != nullptr && Holds(Platforms, VorlaEngine::Application::get_platform()))
    {
        Set();
    }
}

// Looks at neither Enabled nor the Check flags, so a direct call applies the switch
// unconditionally. Something named in both a disable list and its enable list ends up on, because
// enabling comes later.
void QualityToggle::Set()
{
    // Goes out before the lists are applied, so receivers hear of the change while the scene is
    // still as it was. Having no receiver is allowed.
    SendMessage(Managed::NewString(SceneNames::kQualityToggleMessage), nullptr,
                VorlaEngine::SendMessageOptions::DontRequireReceiver);
    for (int32_t i = 0; DisableBehaviours != nullptr && i < DisableBehaviours->Length(); ++i)
    {
        // Empty slots are passed over so that the rest of the list still takes effect; the three
        // loops below do the same.
        if (Object::op_Implicit((*DisableBehaviours)[i]))
        {
            (*DisableBehaviours)[i]->set_enabled(false);
        }
    }
    for (int32_t i = 0; EnableBehaviours != nullptr && i < EnableBehaviours->Length(); ++i)
    {
        if (Object::op_Implicit((*EnableBehaviours)[i]))
        {
            (*EnableBehaviours)[i]->set_enabled(true);
        }
    }
    for (int32_t i = 0; DisableObjects != nullptr && i < DisableObjects->Length(); ++i)
    {
        if (Object::op_Implicit((*DisableObjects)[i]))
        {
            (*DisableObjects)[i]->SetActive(false);
        }
    }
    for (int32_t i = 0; EnableObjects != nullptr && i < EnableObjects->Length(); ++i)
    {
        if (Object::op_Implicit((*EnableObjects)[i]))
        {
            (*EnableObjects)[i]->SetActive(true);
        }
    }
}

namespace
{
using Q = QualityToggle;

Managed::Class* const s_QualityToggle = Managed::ClassBuilder<Q>(kGameImage, "Game.Scene", "QualityToggle")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&Q::Enabled>("Enabled")
                                            .Field<&Q::Notes>("Notes")
                                            .Field<&Q::CheckPlatform>("CheckPlatform")
                                            .Field<&Q::CheckOldDevice>("CheckOldDevice")
                                            .Field<&Q::CheckSmallDevice>("CheckSmallDevice")
                                            .Field<&Q::SmallDeviceCutoff>("SmallDeviceCutoff")
                                            .Field<&Q::DisableBehaviours>("DisableBehaviours")
                                            .Field<&Q::EnableBehaviours>("EnableBehaviours")
                                            .Field<&Q::DisableObjects>("DisableObjects")
                                            .Field<&Q::EnableObjects>("EnableObjects")
                                            .Field<&Q::Platforms>("Platforms")
                                            .Field<&Q::iOS_OlderGens>("iOS_OlderGens")
                                            .Constructor<&Q::Construct>()
                                            .Method<&Q::Awake>("Awake", Managed::kMethodPrivate)
                                            .Method<&Q::Set>("Set")
                                            .Register();
} // namespace
} // namespace Game::Scene
