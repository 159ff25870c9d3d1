#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class AudioSource;
}

namespace Game::Scene
{
// The modal dialog box, as far as loading and the rate prompt need it: Show keeps a text that is not
// empty and turns the box's object on; the first box to wake is the scene's default one.
class DialogBox : public VorlaEngine::MonoBehaviour
{
public:
    static DialogBox* DefaultDialogBox;

    VorlaEngine::AudioSource* AudioSource;
    // The text shown last; null before the first Show.
    Managed::String* Text;

    void Awake();
    void Show(Managed::String* text);
};
} // namespace Game::Scene
