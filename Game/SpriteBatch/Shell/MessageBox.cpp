/*
 * Registers the message box type and creates its instances. The longer factory builds on the
 * shorter one, and neither puts the box on screen: Show and Hide only flip a flag for others to
 * read.
 */
#include "Game/SpriteBatch/Shell/MessageBox.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
namespace
{
Managed::Class* const s_MessageBoxPrompt =
    Managed::ClassBuilder<MessageBoxPrompt>(kGameImage, "Game", "MessageBoxPrompt").Register();
// This pointer is also what New allocates from, so registration has to run before the first box is
// made.
Managed::Class* const s_MessageBox = Managed::ClassBuilder<MessageBox>(kGameImage, "Game", "MessageBox")
                                         .Field<&MessageBox::Text>("Text")
                                         .Field<&MessageBox::Visible>("Visible")
                                         .Field<&MessageBox::Prompt>("Prompt")
                                         .Field<&MessageBox::Width>("Width")
                                         .Field<&MessageBox::Height>("Height")
                                         .Field<&MessageBox::DrawRectFront>("DrawRectFront")
                                         .Field<&MessageBox::TexCurrentImage>("TexCurrentImage")
                                         .Field<&MessageBox::Font>("Font")
                                         .Field<&MessageBox::TexInstructionsHeader>("TexInstructionsHeader")
                                         .Method<&MessageBox::Show>("Show")
                                         .Method<&MessageBox::Hide>("Hide")
                                         .Register();
} // namespace

// Sets nothing but the text and runs no constructor; the other fields stay as the allocation
// delivers them.
MessageBox* MessageBox::New(Managed::String* text)
{
    auto* box = reinterpret_cast<MessageBox*>(Managed::NewObject(s_MessageBox));
    box->Text = text;
    return box;
}

// Stores the size as given, without fitting it to the text. Visible isn't touched, and the pages
// of an instructions box are added separately through AddInstructionTextures.
MessageBox* MessageBox::New(Managed::String* text, SpriteFont* font, MessageBoxPrompt prompt, int32_t width,
                            int32_t height)
{
    MessageBox* box = New(text);
    box->Font = font;
    box->Prompt = prompt;
    box->Width = width;
    box->Height = height;
    return box;
}
} // namespace Game
