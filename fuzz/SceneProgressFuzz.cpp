// Arbitrary bytes as the stored campaign progress and options of the scene generation: the score
// text, the perfect text (present or not) and the eight option values, loaded by the progress
// store and the options screen on the play fixture, the level buttons set, then one progress save and
// one options save. Every score read lies in -9 to 99 (a two-character signed field), every slider
// stays in its range, and the stored characters of levels that could not be read go back unchanged.
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/ProgressButton.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Toggle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::PlayerPrefs;
namespace N = ServiceNames;

// Opens the fixture's set-up, tear-down and frame stepping to the fuzzer's entry points, which run
// outside any test runner. TestBody is empty and only makes the class one that can be created.
class Scene final : public SceneTesting::ScenePlayFixture
{
public:
    void TestBody() override {}

    void Start() { SetUp(); }

    void Stop() { TearDown(); }

    void Frames(int32_t count) { RunFrames(count); }
};

// One boot and one scene serve every input in the process, so each run has to remove the objects
// and stored values that would reach the next.
GameTesting::BootedGame* g_Boot = nullptr;
Scene* g_Scene = nullptr;

// Aborting, rather than returning a failure, is what makes the fuzzer keep the input that broke a
// rule.
void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "SceneProgressFuzz: %s\n", what);
        std::abort();
    }
}

// The input taken from the front: a length byte and that many bytes, or fixed-size values.
class Bytes
{
public:
    // Keeps the pointer without copying, so the input must outlive the reader.
    Bytes(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    // Past the end this gives 0 and does not move, so a short input still fills every later value.
    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }

    // The single length byte limits a text to 255 bytes. Zero bytes inside it are kept, since the
    // string is built from a length.
    std::string Text()
    {
        const size_t length = std::min<size_t>(Byte(), m_Size - m_At);
        std::string text(reinterpret_cast<const char*>(m_Data + m_At), length);
        m_At += length;
        return text;
    }

    // The braces fix the order of the four reads. Any bit pattern can come out, NaN and the
    // infinities included, so the options load meets those too.
    float Float()
    {
        uint8_t raw[4] = {Byte(), Byte(), Byte(), Byte()};
        float value = 0.0f;
        std::memcpy(&value, raw, sizeof(value));
        return value;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

Managed::String* Key(const char* key)
{
    return Managed::InternString(key);
}

GameObject* NewObject(const char* name)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    return object;
}

// Gives a slider running from 0 to the maximum, hung under the parent so that it is destroyed
// along with it.
VorlaEngine::UI::Slider* NewSlider(GameObject* parent, float maximum)
{
    GameObject* object = NewObject("Slider");
    object->get_transform()->SetParent(parent->get_transform(), false);
    auto* slider = object->AddComponent<VorlaEngine::UI::Slider>();
    slider->set_minValue(0.0f);
    slider->set_maxValue(maximum);
    return slider;
}

// A NaN value fails both comparisons and so counts as out of range.
bool InRange(VorlaEngine::UI::Slider* slider)
{
    const float value = slider->get_value();
    return value >= slider->get_minValue() && value <= slider->get_maxValue();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_Boot = new GameTesting::BootedGame();
    g_Scene = new Scene();
    g_Scene->Start();
    // Tears down in the reverse order of creation, with the boot last. The lambda captures nothing
    // because atexit takes a plain function pointer, which is why both objects are globals.
    std::atexit(
        []
        {
            g_Scene->Stop();
            delete g_Scene;
            delete g_Boot;
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One run reads at most 791 bytes, so larger inputs would add nothing but time.
    if (size > 4096)
    {
        return 0;
    }
    Bytes in(data, size);
    // Clears what the previous input stored, including its two saves at the end of the run.
    PlayerPrefs::DeleteAll();
    const uint8_t flags = in.Byte();
    // Both texts are taken whatever the flags say, so the bytes after them keep their meaning when
    // a flag bit flips.
    const std::string scores = in.Text();
    const std::string perfects = in.Text();
    if ((flags & 1) != 0)
    {
        PlayerPrefs::SetString(Key(N::kProgressScoreKey), Managed::NewString(scores));
    }
    if ((flags & 2) != 0)
    {
        PlayerPrefs::SetString(Key(N::kProgressPerfectKey), Managed::NewString(perfects));
    }
    if ((flags & 4) != 0)
    {
        PlayerPrefs::SetFloat(Key(N::kOptionsSFXVolumeKey), in.Float());
        PlayerPrefs::SetFloat(Key(N::kOptionsMusicVolumeKey), in.Float());
        PlayerPrefs::SetFloat(Key(N::kOptionsVoiceVolumeKey), in.Float());
        PlayerPrefs::SetFloat(Key(N::kOptionsSensitivityKey), in.Float());
        // Taking 1 from the byte gives -1 to 254, so a negative value is tried as well as 0 and 1.
        PlayerPrefs::SetInt(Key(N::kOptionsTrajectoryKey), int32_t(in.Byte()) - 1);
        PlayerPrefs::SetInt(Key(N::kOptionsInvertKey), int32_t(in.Byte()) - 1);
        PlayerPrefs::SetInt(Key(N::kOptionsSwearingKey), int32_t(in.Byte()) - 1);
        PlayerPrefs::SetString(Key(N::kOptionsCritterArtKey), Managed::NewString(in.Text()));
    }

    // The store on a canvas with six stages of level buttons, as the level-select screen holds it.
    GameObject* root = NewObject("Progress Fuzz");
    root->AddComponent<VorlaEngine::Canvas>();
    // Inactive until the button lists and sliders are assigned, so the store and the options
    // screen do not start up with those fields still null.
    root->SetActive(false);
    // Without a campaign this is 0, the loop below does not run and the list entries stay null.
    const int32_t perStage = Game::Campaign::Instance != nullptr ? Game::Campaign::Instance->LevelsPerStage : 0;
    auto* lists = reinterpret_cast<Managed::ArrayOf<ProgressButtonList*>*>(
        Managed::NewArray(Managed::ClassOf<ProgressButtonList>(), ProgressManager::kStages));
    for (int32_t s = 0; s < ProgressManager::kStages && perStage > 0; ++s)
    {
        auto* list = root->AddComponent<ProgressButtonList>();
        list->Buttons = reinterpret_cast<Managed::ArrayOf<ProgressButton*>*>(
            Managed::NewArray(Managed::ClassOf<ProgressButton>(), perStage));
        for (int32_t j = 0; j < perStage; ++j)
        {
            (*list->Buttons)[j] = root->AddComponent<ProgressButton>();
        }
        (*lists)[s] = list;
    }
    auto* store = root->AddComponent<ProgressManager>();
    store->ButtonLists = lists;
    auto* options = root->AddComponent<Options2>();
    options->SFXBar = NewSlider(root, 10.0f);
    options->MusicBar = NewSlider(root, 10.0f);
    options->VoiceBar = NewSlider(root, 10.0f);
    options->SensitivityBar = NewSlider(root, 5.0f);
    root->SetActive(true);
    g_Scene->Frames(2);

    Check(store->iBestScore != nullptr && store->bPerfectScore != nullptr, "the load made no arrays");
    const int32_t count = store->iBestScore->Length();
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t score = (*store->iBestScore)[k];
        // The limits are the smallest and largest numbers two characters can spell, "-9" and "99".
        Check(score >= -9 && score <= 99, "a score outside a two-character field");
    }
    for (VorlaEngine::UI::Slider* slider :
         {options->SFXBar, options->MusicBar, options->VoiceBar, options->SensitivityBar})
    {
        Check(InRange(slider), "a slider outside its range");
    }

    // An empty score array would make the remainder below divide by zero.
    if (count > 0)
    {
        const int32_t saved = int32_t(in.Byte()) % count;
        // The new score runs from 0 to 119, so values too wide for two characters are saved too.
        store->SaveProgressSP(saved, int32_t(in.Byte()) % 120, (in.Byte() & 1) != 0);
        Managed::String* text = PlayerPrefs::GetString(Key(N::kProgressScoreKey), Managed::NewString(""));
        const std::u16string stored(text->Chars(), size_t(text->m_Length));
        for (int32_t k = 0; k < count; ++k)
        {
            Managed::String* kept = (*store->KeptScoreFields)[k];
            // The saved level is skipped because its field was just rewritten. A null entry means
            // no characters were kept for that level.
            if (k == saved || kept == nullptr)
            {
                continue;
            }
            // Only the text's last field can be short, so every unread field starts at twice its level.
            const std::u16string field(kept->Chars(), size_t(kept->m_Length));
            // For level 3 the kept characters must stand at offset 6. The size is tested first
            // because compare throws when its start lies past the end of the text.
            Check(stored.size() >= size_t(k) * 2 && stored.compare(size_t(k) * 2, field.size(), field) == 0,
                  "an unread level's stored characters changed");
        }
    }
    options->SaveIfNecessary();
    Check(!options->bUpdatedValues, "the options save left a change pending");

    // Removes the store, options and sliders at once, so the next input's root is the only one.
    // The frame after it runs the scene without them, inside the run that destroyed them.
    VorlaEngine::Object::DestroyImmediate(root);
    g_Scene->Frames(1);
    return 0;
}
