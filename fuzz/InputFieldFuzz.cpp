// An input field with a label in a fixed-metrics font, configured and driven by arbitrary bytes: any
// content type, line type, character limit (0 and negative included) and validation, on the phone
// (editing through a scripted on-screen keyboard) or on a desktop (editing in place), then a sequence
// of GUI key events (codes, characters, modifiers), keyboard texts, done and cancel, composition
// strings, pastes, pointer presses and drags, focus requests and text sets. Expected after every
// step: no crash, no exception escaping, the caret and the selection's end within [0, length], the
// label's window within the shown text, the character limit held by everything but the text setter,
// and the copy buffer untouched by a password field. The field and its label are made once per run
// and put back as made before every input (their rect transforms' values and the managed state of
// their objects and the toolkit's statics), so no input's outcome depends on an earlier one; a caret
// or coroutine an input made is destroyed or stopped after it.
//
// Input: five setting bytes (content type, line type, limit as a signed byte, validation when bit 7
// of the platform byte is set, platform: bit 0 the phone), then steps: a kind byte (low three bits)
// followed by its payload (a key step: key index, modifiers, character; a text step: a length byte
// and that many bytes, each one UTF-16 unit of Latin-1; a pointer step: two position bytes).
#include "FuzzKeptRects.h"
#include "FuzzManagedHeap.h"
#include "FuzzManagedSnapshot.h"
#include "FuzzScriptComponents.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;
using VorlaEngine::EventSystems::BaseEventData;
using VorlaEngine::EventSystems::PointerEventData;

int32_t g_Platform = 8;

int32_t FuzzPlatform()
{
    return g_Platform;
}

float FuzzUnscaledTime()
{
    return 0.0f;
}

struct Keyboard
{
    static inline std::string text;
    static inline bool open = false;
    static inline bool done = false;
    static inline bool canceled = false;
};

OnScreenKeyboardFunctions KeyboardFunctions()
{
    OnScreenKeyboardFunctions functions;
    functions.open = [](int32_t, bool, bool, bool, bool, const char* initial, const char*)
    {
        Keyboard::text = initial != nullptr ? initial : "";
        Keyboard::open = true;
        Keyboard::done = Keyboard::canceled = false;
    };
    functions.close = []
    {
        Keyboard::open = false;
    };
    functions.setText = [](const char* value)
    {
        Keyboard::text = value;
    };
    functions.getText = [](std::string& value)
    {
        value = Keyboard::text;
    };
    functions.active = []
    {
        return Keyboard::open;
    };
    functions.done = []
    {
        return Keyboard::done;
    };
    functions.canceled = []
    {
        return Keyboard::canceled;
    };
    functions.setInputHidden = [](bool) {
    };
    return functions;
}

ObjectPtr<TextRenderingPrivate::Font> g_Font;

// The keys the field has commands for, then plain ones.
constexpr uint16_t kKeys[] = {8, 127, 13, 271, 27, 97, 99, 118, 120, 273, 274, 275, 276, 278, 279, 9, 0, 32, 65};

class Reader
{
public:
    Reader(const uint8_t* data, size_t size)
        : m_Data(data)
        , m_Size(size)
    {
    }

    bool More() const { return m_At < m_Size; }

    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }

    // A length byte and that many Latin-1 units, as UTF-8 for the keyboard and copy buffer.
    std::string Text()
    {
        const uint8_t length = Byte() % 24;
        std::u16string units;
        for (uint8_t i = 0; i < length && More(); ++i)
        {
            units.push_back(char16_t(Byte()));
        }
        Managed::String* text = Managed::NewStringUtf16(units.data(), int32_t(units.size()));
        return Managed::ToUtf8(text);
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// The field as every input starts from it, kept when it was made.
struct FieldScene
{
    GameObject* object = nullptr;
    InputField* field = nullptr;
    Text* label = nullptr;
    // The caret when the field was made, if it had one then.
    RectTransform* caret = nullptr;
    std::vector<RectTransform*> rects;
    std::vector<void*> objects;
};

FieldScene g_Scene;
KeptRectTransforms g_Rects;
ManagedStateSnapshot g_Managed;

GameObject* NewRectObject(FieldScene& scene, const char* name)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    object->AddComponent<RectTransform>();
    scene.objects.push_back(object);
    scene.objects.push_back(object->get_transform());
    return object;
}

void Build(FieldScene& scene)
{
    GameObject* object = NewRectObject(scene, "Field");
    scene.object = object;
    static_cast<RectTransform*>(object->get_transform())->set_sizeDelta(Vector2(55, 36));
    GameObject* labelObject = NewRectObject(scene, "Text");
    labelObject->get_transform()->SetParent(object->get_transform(), false);
    auto* labelRect = static_cast<RectTransform*>(labelObject->get_transform());
    labelRect->set_anchorMin(Vector2(0, 0));
    labelRect->set_anchorMax(Vector2(1, 1));
    labelRect->set_sizeDelta(Vector2(0, 0));
    scene.rects = {static_cast<RectTransform*>(object->get_transform()), labelRect};
    scene.objects.push_back(labelObject->AddComponent<CanvasRenderer>());
    Text* label = labelObject->AddComponent<Text>();
    scene.objects.push_back(label);
    label->set_font(reinterpret_cast<Font*>(GetOrCreateScriptingWrapper(g_Font.get())));
    label->set_fontSize(10);
    scene.label = label;
    object->SetActive(false);
    InputField* field = object->AddComponent<InputField>();
    scene.objects.push_back(field);
    field->set_textComponent(label);
    object->SetActive(true);
    scene.field = field;
    scene.caret = field->caretRectTrans;
    // The native records the field and label make on first use, made now so they belong to the kept
    // state; made by an input, they would be lost when the state is put back.
    field->get_cachedInputTextGenerator();
    if (field->m_ProcessingEvent == nullptr)
    {
        field->m_ProcessingEvent = VorlaEngine::Event::New();
    }
    label->get_cachedTextGenerator();
    label->get_cachedTextGeneratorForLayout();
}

// What an input made that the kept managed state does not reach: the caret the first geometry
// update makes, and the caret blink's and the drag's coroutines.
void ClearInputLeftovers(FieldScene& scene)
{
    InputField* field = scene.field;
    static_cast<::MonoBehaviour*>(field->m_CachedPtr)->StopAllCoroutines();
    if (field->caretRectTrans != nullptr && field->caretRectTrans != scene.caret)
    {
        VorlaEngine::Object::DestroyImmediate(field->caretRectTrans->get_gameObject());
    }
}

void Check(InputField* field, int32_t limit, bool limited, const std::string& copyBuffer)
{
    const int32_t length = field->get_text()->m_Length;
    if (field->m_CaretPosition < 0 || field->m_CaretPosition > length || field->m_CaretSelectPosition < 0 ||
        field->m_CaretSelectPosition > length)
    {
        std::abort();
    }
    if (limited && limit > 0 && field->m_Text->m_Length > limit)
    {
        std::abort();
    }
    if (field->get_inputType() == InputField::InputType::Password && std::string(GetCopyBuffer().c_str()) != copyBuffer)
    {
        std::abort();
    }
    // The window after a label update lies within the text shown, composition included.
    field->UpdateLabel();
    const int32_t full = field->get_text()->m_Length + field->get_caretPosition() - field->m_CaretPosition;
    if (field->m_DrawStart < 0 || field->m_DrawStart > field->m_DrawEnd || field->m_DrawEnd > full)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    StartFuzzRecordEngine();
    if (!StartFuzzScriptDomain())
    {
        return 1;
    }
    StartFuzzScriptObjects();
    Managed::RegisterInternalCall("VorlaEngine.Application::get_platform()",
                                  reinterpret_cast<Managed::InternalCallFunction>(&FuzzPlatform));
    Managed::RegisterInternalCall("VorlaEngine.Time::get_unscaledTime()",
                                  reinterpret_cast<Managed::InternalCallFunction>(&FuzzUnscaledTime));
    SetOnScreenKeyboardFunctions(KeyboardFunctions());
    // The input manager holds the input method's composition string.
    SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
    g_Font = LayoutTest::MakeFixedFont(10);
    ResetUIStatics();
    Build(g_Scene);
    g_Rects.Take(g_Scene.rects);
    g_Managed.Take({Managed::FindImage(kEngineImage), Managed::FindImage(kUIImage)}, g_Scene.objects);
    // The field frees its native records when it goes, ahead of the leak check at exit.
    std::atexit([] { VorlaEngine::Object::DestroyImmediate(g_Scene.object); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CollectManagedGarbageEvery(256);
    if (size < 5)
    {
        return 0;
    }
    g_Rects.Restore();
    g_Managed.Restore();
    Keyboard::text.clear();
    Keyboard::open = Keyboard::done = Keyboard::canceled = false;
    GetInputEventQueue().Clear();
    if (InputManager* input = GetInputManager())
    {
        input->SetCompositionString("");
    }
    Reader in(data, size);
    const auto contentType = InputField::ContentType(in.Byte() % 10);
    const auto lineType = InputField::LineType(in.Byte() % 3);
    const int32_t limit = int8_t(in.Byte());
    const uint8_t validation = in.Byte();
    const uint8_t platform = in.Byte();
    g_Platform = (platform & 1) != 0 ? 8 : 13;

    InputField* field = g_Scene.field;
    g_Scene.label->set_horizontalOverflow(lineType == InputField::LineType::SingleLine ? HorizontalWrapMode::Overflow
                                                                                       : HorizontalWrapMode::Wrap);
    field->set_contentType(contentType);
    field->set_lineType(lineType);
    field->set_characterLimit(limit);
    if ((platform & 0x80) != 0)
    {
        field->set_characterValidation(InputField::CharacterValidation(validation % 6));
    }
    const std::string sentinel = "copy buffer before";
    std::string copyBuffer = sentinel;
    SetCopyBuffer(copyBuffer.c_str());
    bool limited = true;

    for (int step = 0; step < 32 && in.More(); ++step)
    {
        const uint8_t kind = in.Byte();
        switch (kind & 7)
        {
            case 0:
            {
                InputEvent event;
                event.type = kInputEventKeyDown;
                event.keycode = kKeys[in.Byte() % (sizeof kKeys / sizeof kKeys[0])];
                event.modifiers = in.Byte() & 15;
                event.character = in.Byte();
                GetInputEventQueue().Push(event);
                field->OnUpdateSelected(BaseEventData::New(nullptr));
                break;
            }
            case 1:
                Keyboard::text = in.Text();
                field->LateUpdate();
                break;
            case 2:
                Keyboard::done = true;
                Keyboard::canceled = (kind & 8) != 0;
                Keyboard::open = (kind & 16) != 0;
                field->LateUpdate();
                break;
            case 3:
                if (InputManager* input = GetInputManager())
                {
                    input->SetCompositionString(in.Text());
                }
                field->UpdateLabel();
                break;
            case 4:
            {
                // What the buffer holds: a text with a NUL unit is cut there.
                SetCopyBuffer(in.Text().c_str());
                copyBuffer = GetCopyBuffer().c_str();
                InputEvent paste;
                paste.type = kInputEventKeyDown;
                paste.keycode = 118;
                paste.character = 'v';
                paste.modifiers = 2;
                GetInputEventQueue().Push(paste);
                field->OnUpdateSelected(BaseEventData::New(nullptr));
                break;
            }
            case 5:
            {
                PointerEventData* pointer = PointerEventData::New(nullptr);
                pointer->set_position(Vector2(float(int8_t(in.Byte())), float(int8_t(in.Byte()))));
                pointer->set_button(PointerEventData::InputButton((kind >> 3) % 3));
                field->OnPointerDown(pointer);
                break;
            }
            case 6:
            {
                PointerEventData* pointer = PointerEventData::New(nullptr);
                pointer->set_position(Vector2(float(int8_t(in.Byte())) * 4.0f, float(int8_t(in.Byte())) * 4.0f));
                field->OnBeginDrag(pointer);
                field->OnDrag(pointer);
                if ((kind & 8) != 0)
                {
                    field->OnEndDrag(pointer);
                }
                break;
            }
            default:
                switch ((kind >> 3) % 4)
                {
                    case 0:
                        field->ActivateInputField();
                        field->LateUpdate();
                        break;
                    case 1:
                        field->DeactivateInputField();
                        break;
                    case 2:
                    {
                        const std::string text = in.Text();
                        field->set_text(Managed::NewString(text));
                        limited = limited && (limit <= 0 || field->m_Text->m_Length <= limit);
                        break;
                    }
                    default:
                        field->OnSubmit(BaseEventData::New(nullptr));
                        field->LateUpdate();
                        break;
                }
                break;
        }
        Check(field, limit, limited, copyBuffer);
    }
    if (InputField::m_Keyboard != nullptr)
    {
        InputField::m_Keyboard->Destroy();
        InputField::m_Keyboard = nullptr;
    }
    ClearInputLeftovers(g_Scene);
    return 0;
}
