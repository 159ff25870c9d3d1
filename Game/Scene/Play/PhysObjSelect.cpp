/*
 * Works out each frame whether the aiming target is dragging this component's object, by comparing
 * Target2's DragObject with the PhysObject2 found in Awake.
 */
#include "Game/Scene/Play/PhysObjSelect.h"

#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void PhysObjSelect::Awake()
{
    PhysObj = GetComponent<PhysObject2>();
}

void PhysObjSelect::LateUpdate()
{
    // The first check keeps a missing PhysObj from matching an empty DragObject, as null equals
    // null; the second guards the read through Instance. In LateUpdate this sees changes made by
    // the same frame's Update calls.
    Selected = Object::op_Implicit(PhysObj) && Object::op_Implicit(Target2::Instance) &&
               Target2::Instance->DragObject == PhysObj;
}

namespace
{
using S = PhysObjSelect;

Managed::Class* const s_PhysObjSelect = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "PhysObjSelect")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&S::PhysObj>("PhysObj")
                                            .Field<&S::Selected>("Selected")
                                            .Method<&S::Awake>("Awake", Managed::kMethodPrivate)
                                            .Method<&S::LateUpdate>("LateUpdate", Managed::kMethodPrivate)
                                            .Register();
} // namespace
} // namespace Game::Scene
