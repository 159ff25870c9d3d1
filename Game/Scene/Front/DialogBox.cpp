#include "Game/Scene/Front/DialogBox.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
DialogBox* DialogBox::DefaultDialogBox = nullptr;

void DialogBox::Awake()
{
    if (!VorlaEngine::Object::op_Implicit(DefaultDialogBox))
    {
        DefaultDialogBox = this;
    }
}

void DialogBox::Show(Managed::String* text)
{
    // An empty text keeps the one the box carries in the scene.
    if (text != nullptr && text->m_Length > 0)
    {
        Text = text;
    }
    get_gameObject()->SetActive(true);
}

namespace
{
using D = DialogBox;

const GameStaticsReset s_Reset([] { D::DefaultDialogBox = nullptr; });

Managed::Class* const s_DialogBox = Managed::ClassBuilder<D>(kGameImage, "Game.Scene", "DialogBox")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .StaticField<D*>("DefaultDialogBox", &D::DefaultDialogBox)
                                        .Field<&D::AudioSource>("AudioSource")
                                        .Field<&D::Text>("Text")
                                        .Method<&D::Awake>("Awake", Managed::kMethodPrivate)
                                        .Method<&D::Show>("Show")
                                        .Register();
} // namespace
} // namespace Game::Scene
