/*
 * Produces numbered plain, warning and error messages in bulk and draws a centred hint. Start
 * finds the console, builds the label style and logs a first batch; Update then continues in
 * portions until the counter reaches its limit. OnGUI reads the console's show flag to decide
 * whether to draw, and depends on the style made in Start.
 */
#include "Game/Scene/Front/TestInGameLogs.h"

#include "Game/Scene/Front/InGameLog.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GUI/GUI.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/TextGenerator.h"

#include <string>

namespace Game::Scene
{
namespace
{
Managed::String* Numbered(const char* text, int32_t n)
{
    return Managed::NewString(std::string(text) + std::to_string(n));
}
} // namespace

void TestInGameLogs::Construct(TestInGameLogs* self)
{
    self->logTestCount = 1000;
    // The count of finished rounds, which also serves as the number printed in the messages: the
    // first round prints 0 and, with the limit of 1000, the last prints 999.
    self->currentLogTestCount = 0;
    self->inGameLogs = nullptr;
    self->style = nullptr;
}

void TestInGameLogs::Start()
{
    // May find nothing; OnGUI then treats the console as closed and keeps drawing the hint.
    inGameLogs = VorlaEngine::Object::FindObjectOfType<InGameLog>();
    VorlaEngine::Debug::Log(Managed::NewString(kFirstMessage));
    style = VorlaEngine::GUIStyle::New();
    style->set_alignment(VorlaEngine::TextAnchor::MiddleCenter);
    style->get_normal()->set_textColor(VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    style->set_wordWrap(true);
    style->set_richText(false);
    // Ten rounds of three make 30 messages, 31 with the first one above. They carry no number and
    // leave the counter alone.
    for (int32_t i = 0; i < 10; ++i)
    {
        VorlaEngine::Debug::Log(Managed::NewString(kPlainMessage));
        VorlaEngine::Debug::LogWarning(Managed::NewString(kWarningMessage));
        VorlaEngine::Debug::LogError(Managed::NewString(kErrorMessage));
    }
}

void TestInGameLogs::Update()
{
    // Both limits are tested before a round, so a limit of 0 logs nothing here and one of 25 gives
    // frames of 10, 10 and 5 rounds. The default 1000 takes 100 frames and 3000 messages;
    // spreading them keeps a single frame from carrying the whole load.
    for (int32_t i = 0; currentLogTestCount < logTestCount && i < 10; ++i)
    {
        VorlaEngine::Debug::Log(Numbered(kPlainMessage, currentLogTestCount));
        VorlaEngine::Debug::LogError(Numbered(kErrorMessage, currentLogTestCount));
        VorlaEngine::Debug::LogWarning(Numbered(kWarningMessage, currentLogTestCount));
        ++currentLogTestCount;
    }
}

void TestInGameLogs::OnGUI()
{
    if (inGameLogs != nullptr && inGameLogs->show)
    {
        return;
    }
    const int32_t w = VorlaEngine::Screen::get_width();
    const int32_t h = VorlaEngine::Screen::get_height();
    // A box 240 wide centred on the screen: at 800 by 600 it starts at x 280 and y 275. The second
    // label starts at y 325, just where this one's height of 50 ends.
    VorlaEngine::GUI::Label(VorlaEngine::Rect(float(w / 2 - 120), float(h / 2 - 25), 240.0f, 50.0f),
                            Managed::NewString(kHint), style);
    VorlaEngine::GUI::Label(VorlaEngine::Rect(float(w / 2 - 120), float(h / 2 + 25), 240.0f, 100.0f),
                            Managed::NewString(kHintDetail), style);
}

namespace
{
using T = TestInGameLogs;

Managed::Class* const s_TestInGameLogs = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TestInGameLogs")
                                             .Parent<VorlaEngine::MonoBehaviour>()
                                             .Field<&T::logTestCount>("logTestCount")
                                             .Field<&T::currentLogTestCount>("currentLogTestCount")
                                             .Field<&T::inGameLogs>("inGameLogs")
                                             .Field<&T::style>("style", Managed::kFieldNotSerialized)
                                             .Constructor<&T::Construct>()
                                             .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                             .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                             .Method<&T::OnGUI>("OnGUI", Managed::kMethodPrivate)
                                             .Register();
} // namespace
} // namespace Game::Scene
