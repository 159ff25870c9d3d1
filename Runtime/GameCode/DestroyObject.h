#pragma once

#include "Runtime/Core/Containers/EngineString.h"

class Object;

namespace Vorla
{
class Component;
class GameObject;
} // namespace Vorla

// Immediate destruction with the engine's rules: no component another depends on, no transform,
// nothing mid-activation, nothing during physics or animation callbacks. Refusals are error
// reports and leave the object as it was. Main thread only.
void DestroyObjectChecked(Object* object, bool skipDependencyCheck);

// True when the component may leave its game object; otherwise false with the reason in `error`.
bool CanRemoveComponent(Vorla::Component& component, EngineString& error);

// The game object, its components and its whole transform hierarchy; memory is freed by the
// batch deletion thread.
void DestroyGameObject(Vorla::GameObject& gameObject);
