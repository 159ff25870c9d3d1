#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class Collider2D;
class Material;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
// A floor button, the level's switch: the first critter to step on it presses it and sends the
// activator signal with the button as sender. A pressure button rises again, signalling once more,
// when the last critter has left it; a one-touch button stays down.
class Button2 : public LevelObject2
{
public:
    bool Pressure;
    // The cap's travel when pressed, and the seconds it takes.
    float PressDistance;
    float PressTime;
    VorlaEngine::Vector3 vecOrigPos;
    // The critters on the button.
    Managed::List<VorlaEngine::Collider2D*>* Colliders;
    // The cap: the button's second child.
    VorlaEngine::Transform* TransButton;
    // Objects with this tag never press a button.
    Managed::String* strDont;

    static void Construct(Button2* self);
    void Start();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
    void OnTriggerExit2D(VorlaEngine::Collider2D* collider);
    Managed::Coroutine PopDown();
    Managed::Coroutine PopUp();

    // The cap's own material and picture height: a cap pressed below its rest is cut where it meets its
    // housing, as it travels further than it is tall. Null without a cap picture.
    VorlaEngine::Material* capMaterial;
    float capHeight;

private:
    void SinkCap();
};
} // namespace Game::Scene
