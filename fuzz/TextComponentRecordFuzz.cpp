// The TextMesh and GUIText records from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads, then one mesh rebuild or one draw and screen-rectangle query on the
// recording test device, over a fixed-metric font of the target's own.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read, 3 with swapped
// byte order; bit 4: a GUIText instead of a TextMesh; bit 5: the record's font reference is kept
// instead of the target's font), then the record's bytes, each 16-byte stream block in its own
// allocation so that a read past any block shows. The text takes no more bytes than the input holds.
#include "FuzzRecordStream.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/tests/LayoutTestFont.h"

#include <cstdlib>

namespace
{
using TextRenderingPrivate::GUIText;
using TextRenderingPrivate::TextMesh;

TextRenderingPrivate::Font* g_Font = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    // Without recording: the call log would grow over the whole run.
    auto* device = new TestGfxDevice();
    device->SetCallLogging(false);
    SetGfxDevice(device);
    GenerateFuzzRecordTree<TextMesh>("TextMesh", kMemBaseObject);
    GenerateFuzzRecordTree<GUIText>("GUIText", kMemBaseObject);
    static ObjectPtr<TextRenderingPrivate::Font> font = LayoutTest::MakeFixedFont();
    static ObjectPtr<Material> material = MakeObject<Material>();
    font->GetWritableFields().m_DefaultMaterial = PPtr<Material>(material->GetInstanceID());
    g_Font = font.get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    const size_t length = stream.Length();
    if ((mode & 16) != 0)
    {
        GUIText* text = NewFuzzRecordObject<GUIText>(kMemBaseObject);
        ReadFuzzRecordEitherOrder(*text, mode, FuzzRecordTree<GUIText>(), "GUIText", stream);
        if (text->GetText().size() > length)
        {
            std::abort();
        }
        if ((mode & 32) == 0)
        {
            text->SetFont(g_Font->GetInstanceID());
        }
        text->Draw(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        text->GetScreenRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        DeleteObjectNow(text);
    }
    else
    {
        TextMesh* text = NewFuzzRecordObject<TextMesh>(kMemBaseObject);
        ReadFuzzRecordEitherOrder(*text, mode, FuzzRecordTree<TextMesh>(), "TextMesh", stream);
        if (text->GetText().size() > length)
        {
            std::abort();
        }
        if ((mode & 32) == 0)
        {
            text->SetFont(g_Font->GetInstanceID());
        }
        text->RebuildMesh();
        DeleteObjectNow(text);
    }
    TextRenderingPrivate::FlushTextMeshGenerators();
    return 0;
}
