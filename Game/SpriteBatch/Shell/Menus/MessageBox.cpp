/*
 * Builds the modal boxes of the HUD and switches their texts on and off together. Both New
 * overloads run the same steps: allocate, Place to work out the rectangles, then the body texts
 * and the captions, with the finished messages handed to MKHUD. Place has to come first, because
 * MakeCaptions reads DrawRectFront and Prompt, and the bodies are laid out in displayRect. A box
 * has either one body in Message or a column in Messages; MultipleMessages records which, and
 * set_Visible follows it.
 */
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"

#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Texture.h"

#include <vector>

namespace Game
{
namespace
{
constexpr float kCaptionTime = 10.0f;
constexpr float kBodyTime = 3.0f;
// Vertical gap between one body of a column and the next.
constexpr float kBodySpacing = 24.0f;

// The boxes' texts are white on their dark panel; the HUD's palette is not used, since the storage
// handler's boxes are made before the HUD has set it, which left their texts black.
VorlaEngine::Color BoxText()
{
    return VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
}

// One caption before it becomes a message. dy is measured upwards from the panel's bottom edge, so
// the larger dy is the higher row: with yMax at 500, 96 gives y 404 and 48 gives y 452.
struct Caption
{
    const char* text;
    float dx;
    float dy;
    bool bold;
};

// The captions of a prompt in index order, at (front x + dx, front yMax - dy).
std::vector<Caption> CaptionsOf(MessageBoxPrompt prompt, bool multiple)
{
    using namespace HudTexts;
    switch (prompt)
    {
        case MessageBoxPrompt::YesAndNo:
            return {{kYes, 16, 96, false}, {kNo, 16, 48, false}};
        case MessageBoxPrompt::OkayAndCancel:
            return {{kAffirm, 16, 96, false}, {kCancel, 16, 48, false}};
        case MessageBoxPrompt::OkayAndDelete:
            return {{kAffirm, 16, 96, false}, {multiple ? kDeleteMulti : kDelete, 16, 48, false}};
        case MessageBoxPrompt::Paused:
            // Four messages in three rows: the last two share the row at 48. With a column of
            // bodies the first caption changes and that bottom row loses its bold font.
            return {{multiple ? kPause1Multi : kPause1, 16, 144, false},
                    {kPause2, 16, 96, false},
                    {kPause3, 16, 48, !multiple},
                    {kPause4, 112, 48, !multiple}};
        case MessageBoxPrompt::Instructions:
            return {{kInstructions1, 16, 96, false}, {kInstructions2, 160, 96, false}, {kInstructions3, 16, 48, false}};
        case MessageBoxPrompt::Okay:
        // A prompt without a case of its own gets the single caption too, so the result is not
        // empty for any value.
        case MessageBoxPrompt::OkayAndQuit:
        default:
            return {{kAffirm, 16, 48, false}};
    }
}

Managed::ArrayOf<Message*>* NewMessageArray(int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<Message*>*>(Managed::NewArray(Managed::ClassOf<Message>(), length));
}

// Fields that New leaves unset, such as Message in a box without a font, keep what NewObject gives
// them; set_Visible tests those pointers for null.
MessageBox* Allocate()
{
    return reinterpret_cast<MessageBox*>(Managed::NewObject(Managed::ClassOf<MessageBox>()));
}
} // namespace

// Centres the panel in the title-safe area. With the area's centre at (640, 360), a 600 x 400 box
// gets its front at (340, 160).
void MessageBox::Place(MessageBoxPrompt prompt, int32_t width, int32_t height, bool multiple)
{
    MultipleMessages = multiple;
    const VorlaEngine::Rect& area = MKMain::TITLESAFEAREA;
    const float cx = area.x() + area.width() * 0.5f;
    const float cy = area.y() + area.height() * 0.5f;
    // Whole-number halves, truncated before the conversion: a width of 801 moves the panel by 400.
    DrawRectFront = VorlaEngine::Rect(cx - float(width / 2), cy - float(height / 2), float(width), float(height));
    drawRectBack = DrawRectFront;
    const VorlaEngine::Rect& f = DrawRectFront;
    // Both forms keep 16 pixels free at the left, right and bottom; a single body starts 32 below
    // the panel's top, a column 16. For a 600 x 400 front at (340, 160) that is (356, 192, 568,
    // 352) or (356, 176, 568, 368).
    displayRect = multiple ? VorlaEngine::Rect(f.x() + 16.0f, f.y() + 16.0f, f.width() - 32.0f, f.height() - 32.0f)
                           : VorlaEngine::Rect(f.x() + 16.0f, f.y() + 32.0f, f.width() - 32.0f, f.height() - 48.0f);
    Prompt = prompt;
    // Sets the box's own flag only; set_Visible is what passes the state on to the messages.
    visible = false;
}

// Input keeps the order of CaptionsOf, so an index stands for a choice: for YesAndNo, Input[0] is
// the yes caption and Input[1] the no caption.
void MessageBox::MakeCaptions(bool multiple)
{
    const std::vector<Caption> captions = CaptionsOf(Prompt, multiple);
    Input = NewMessageArray(int32_t(captions.size()));
    for (size_t i = 0; i < captions.size(); ++i)
    {
        const Caption& c = captions[i];
        const VorlaEngine::Vector2 at(DrawRectFront.x() + c.dx, DrawRectFront.yMax() - c.dy);
        (*Input)[int32_t(i)] = Game::Message::New(Managed::NewString(c.text), c.bold ? MKMain::Font24b : MKMain::Font24,
                                                  BoxText(), kCaptionTime, at);
    }
}

MessageBox* MessageBox::New(Managed::String* text, SpriteFont* font, MessageBoxPrompt prompt, int32_t width,
                            int32_t height)
{
    MessageBox* box = Allocate();
    box->Place(prompt, width, height, false);
    box->MakeCaptions(false);
    // Normally the number of captions, 1 for Okay and 2 for YesAndNo. Paused makes 4 messages and
    // Instructions 3, yet both pass 2.
    const int32_t numInputs =
        prompt == MessageBoxPrompt::Paused || prompt == MessageBoxPrompt::Instructions ? 2 : box->Input->Length();
    if (font != nullptr)
    {
        box->Message = Game::Message::New(text, font, BoxText(), kBodyTime, box->displayRect, numInputs);
        MKHUD::AddMessage(box->Message);
    }
    else
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString("MessageBox: no font for the body; the box has none"));
    }
    // The captions are added whether or not there is a body, so a box without a font still offers
    // its choices.
    for (int32_t i = 0; i < box->Input->Length(); ++i)
    {
        MKHUD::AddMessage((*box->Input)[i]);
    }
    return box;
}

MessageBox* MessageBox::New(Managed::ArrayOf<Managed::String*>* msgs, SpriteFont* font, MessageBoxPrompt prompt,
                            int32_t width, int32_t height)
{
    MessageBox* box = Allocate();
    box->Place(prompt, width, height, true);
    if (msgs == nullptr || font == nullptr)
    {
        VorlaEngine::Debug::LogWarning(
            Managed::NewString(msgs == nullptr ? "MessageBox: no list of texts; the box has no body"
                                               : "MessageBox: no font for the texts; the box has no body"));
        // An empty array in place of null: the loop in set_Visible then simply finds nothing to
        // switch.
        box->Messages = NewMessageArray(0);
    }
    else
    {
        box->Messages = NewMessageArray(msgs->Length());
        for (int32_t i = 0; i < msgs->Length(); ++i)
        {
            // A column's bodies carry no buttons of their own: the input count is 0 and the button
            // list is emptied. The choices are in the captions made after the loop.
            Game::Message* body = Game::Message::New((*msgs)[i], font, BoxText(), kBodyTime, box->displayRect, 0);
            body->ButtonList->Clear();
            // The first body stays where Message::New put it. Each later one is set from the final
            // position of the body above, so the loop must run from top to bottom: a body at y 176
            // whose text measures 40 puts the next at 176 + 40 + 24 = 240.
            if (i > 0)
            {
                Game::Message* above = (*box->Messages)[i - 1];
                body->Position.y = above->Position.y + font->Measurestring(above->Text).y + kBodySpacing;
            }
            (*box->Messages)[i] = body;
            MKHUD::AddMessage(body);
        }
    }
    // Made after the bodies, so the captions are also added to the HUD after them.
    box->MakeCaptions(true);
    for (int32_t i = 0; i < box->Input->Length(); ++i)
    {
        MKHUD::AddMessage((*box->Input)[i]);
    }
    return box;
}

void MessageBox::set_Visible(bool value)
{
    visible = value;
    if (Input != nullptr)
    {
        for (int32_t i = 0; i < Input->Length(); ++i)
        {
            (*Input)[i]->Visible = value;
        }
    }
    // Just the body form that the box was built with is touched. Message is null when the box was
    // made without a font.
    if (MultipleMessages)
    {
        if (Messages != nullptr)
        {
            for (int32_t i = 0; i < Messages->Length(); ++i)
            {
                (*Messages)[i]->Visible = value;
            }
        }
    }
    else if (Message != nullptr)
    {
        Message->Visible = value;
    }
}

// Worked out afresh from DrawRectFront on each call, so it follows a panel that was moved. Until
// the first call drawRectBack holds the unshifted copy made by Place.
VorlaEngine::Rect MessageBox::get_DrawRectBack()
{
    drawRectBack = VorlaEngine::Rect(DrawRectFront.x() + 32.0f, DrawRectFront.y() + 32.0f, DrawRectFront.width(),
                                     DrawRectFront.height());
    return drawRectBack;
}

// Keeps the caller's array itself and goes back to the first image, since an index left from an
// earlier array might lie past the end of this one.
void MessageBox::AddInstructionTextures(Managed::ArrayOf<VorlaEngine::Texture2D*>* textures)
{
    TexInstructionsHeader = textures;
    TexCurrentImage = 0;
}

namespace
{
using B = MessageBox;

// These constants exist for their initialisers, which register the types. They run from top to
// bottom, so the prompt enum is registered before the class with a field of that type.
Managed::Class* const s_MessageBoxPrompt =
    Managed::ClassBuilder<MessageBoxPrompt>(kGameImage, "Game", "MessageBoxPrompt").Register();
Managed::Class* const s_MessageBox = Managed::ClassBuilder<B>(kGameImage, "Game", "MessageBox")
                                         .Field<&B::TexInstructionsHeader>("TexInstructionsHeader")
                                         .Field<&B::TexCurrentImage>("TexCurrentImage")
                                         .Field<&B::MessageReceived>("MessageReceived")
                                         .Field<&B::MultipleMessages>("MultipleMessages")
                                         .Field<&B::Message>("Message")
                                         .Field<&B::Messages>("Messages")
                                         .Field<&B::Input>("Input")
                                         .Field<&B::DrawRectFront>("DrawRectFront")
                                         .Field<&B::drawRectBack>("drawRectBack", Managed::kFieldPrivate)
                                         .Field<&B::displayRect>("displayRect", Managed::kFieldPrivate)
                                         .Field<&B::Prompt>("Prompt")
                                         .Field<&B::visible>("visible", Managed::kFieldPrivate)
                                         .Method<&B::get_Visible>("get_Visible")
                                         .Method<&B::set_Visible>("set_Visible")
                                         .Method<&B::get_DrawRectBack>("get_DrawRectBack")
                                         .Method<&B::get_DisplayRect>("get_DisplayRect")
                                         .Method<&B::AddInstructionTextures>("AddInstructionTextures")
                                         .Register();
} // namespace
} // namespace Game
