/*
 * Lets animation curves read and write two things on a renderer: the material in a slot, and
 * single float, colour or vector values kept in its property block. Both bindings work in stages.
 * GenerateBinding parses the curve's text path into a 32-bit attribute, BindValue turns that into
 * the handler word of a bound property, and the getters and setters then work from that word
 * alone, without touching text again. The two binding objects are shared by all renderers and hold
 * no state per target, so the renderer is looked up from the bound property on each call.
 */
#include "Runtime/Renderers/RendererAnimationBinding.h"

#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Modules/IEnlighten.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererMaterialAccess.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
// Doubles as the sign that registration has been done: initialization returns early while it is
// set.
std::unique_ptr<RendererAnimationBinding> g_SlotBinding;
std::unique_ptr<RendererMaterialAnimationBinding> g_PropertyBinding;
// Interned again after the shader globals are rebuilt.
const CachedPropertyName g_EmissionColor("_EmissionColor");

constexpr const char kSlotPathPrefix[] = "m_Materials.Array.data[";
constexpr const char kPropertyPathPrefix[] = "material.";

// Null when the target is gone or is not a renderer; callers then skip the write or answer zero.
// The class test comes first, so the dynamic cast runs only on objects that report a renderer
// class.
Renderer* TargetRenderer(const BoundProperty& bound)
{
    Object* target = bound.target;
    return target != nullptr && target->IsDerivedFrom(Renderer::kClassID) ? dynamic_cast<Renderer*>(target) : nullptr;
}

// The decimal slot after the first "["; false for anything but digits up to "]" or a value past
// what a slot can be.
bool ParseSlot(const char* path, uint32_t& slot)
{
    const char* open = std::strchr(path, '[');
    if (open == nullptr || std::strchr(open, ']') == nullptr)
    {
        return false;
    }
    const char* digits = open + 1;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    // An empty "[]" leaves `end` at `digits`, and "[3x]" stops at the "x" instead of the bracket;
    // both are refused. The upper limit keeps the slot within int32_t, which the material
    // accessors take.
    if (end == digits || *end != ']' || value < 0 || value > 0x7FFFFFFFL)
    {
        return false;
    }
    slot = uint32_t(value);
    return true;
}

// r, g, b, a pick a colour's components and x, y, z, w a vector's; -1 for any other letter.
int ComponentOfLetter(char letter, RendererMaterialAnimationBinding::ValueKind& kind)
{
    static constexpr char kColorLetters[] = "rgba";
    static constexpr char kVectorLetters[] = "xyzw";
    // The letter's position is the component in both sets, so "g" and "y" both give 1 and only
    // `kind` tells them apart. `kind` is left alone when no letter matches.
    for (int i = 0; i < 4; ++i)
    {
        if (letter == kColorLetters[i])
        {
            kind = RendererMaterialAnimationBinding::kColorValue;
            return i;
        }
        if (letter == kVectorLetters[i])
        {
            kind = RendererMaterialAnimationBinding::kVectorValue;
            return i;
        }
    }
    return -1;
}

// The id a bound word holds; all 28 bits set is the -1 of a name that was never interned.
FastPropertyName NameOfWord(uint32_t word)
{
    const uint32_t name = RendererMaterialAnimationBinding::WordName(word);
    return FastPropertyName::FromIndex(name == RendererMaterialAnimationBinding::kNameMask ? -1 : int32_t(name));
}

float ColorComponent(const ColorRGBAf& color, int component)
{
    const float values[4] = {color.r, color.g, color.b, color.a};
    return values[component & 3];
}

// Cut to 28 bits because the component and kind share the word with it. The explicit length lets
// the part of a path before the dot be hashed without copying it.
uint32_t HashOfName(const char* name, size_t length)
{
    return ComputeCRC32(name, length) & RendererMaterialAnimationBinding::kNameMask;
}
} // namespace

void RendererAnimationBinding::SetPPtrValue(const BoundProperty& bound, InstanceID value) const
{
    Renderer* renderer = TargetRenderer(bound);
    // Checked on every call, because the material count can change after binding and SetMaterial
    // leaves the range check to its caller. A slot past the end is ignored.
    if (renderer != nullptr && bound.GetHandlerWord() < uint32_t(renderer->GetMaterialCount()))
    {
        renderer->SetMaterial(int32_t(bound.GetHandlerWord()), PPtr<Material>(value));
    }
}

InstanceID RendererAnimationBinding::GetPPtrValue(const BoundProperty& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (renderer != nullptr && bound.GetHandlerWord() < uint32_t(renderer->GetMaterialCount()))
    {
        return renderer->GetMaterial(int32_t(bound.GetHandlerWord()));
    }
    return 0;
}

// "m_Materials.Array.data[2]" gives attribute 2. On false the binding is left unchanged.
bool RendererAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReferenceCurve,
                                               GenericBinding& binding) const
{
    const char* path = attribute;
    if (path == nullptr || std::strncmp(path, kSlotPathPrefix, sizeof(kSlotPathPrefix) - 1) != 0 ||
        !isObjectReferenceCurve)
    {
        return false;
    }
    uint32_t slot = 0;
    if (!ParseSlot(path, slot))
    {
        return false;
    }
    binding.attribute = slot;
    return true;
}

// The slot passes through as it is and is not compared with the target's material count here; the
// getter and setter do that.
int32_t RendererAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundProperty& bound) const
{
    bound.SetHandlerWord(binding.attribute);
    return kMaterialClassID;
}

// "material._Color.g" hashes "_Color" and takes component 1 and the colour kind 1, so the word is
// the hash | 0x50000000. Without a dot the whole rest is the name and the kind is float, which
// sets only the top bit: hash | 0x80000000.
bool RendererMaterialAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReferenceCurve,
                                                       GenericBinding& binding) const
{
    const char* path = attribute;
    if (path == nullptr || isObjectReferenceCurve ||
        std::strncmp(path, kPropertyPathPrefix, sizeof(kPropertyPathPrefix) - 1) != 0)
    {
        return false;
    }
    const char* rest = path + sizeof(kPropertyPathPrefix) - 1;
    const char* dot = std::strchr(rest, '.');
    if (dot == nullptr)
    {
        binding.attribute = MakeWord(HashOfName(rest, std::strlen(rest)), 0, kFloatValue);
        return true;
    }
    // Exactly one letter after the dot.
    if (dot[1] == '\0' || dot[2] != '\0')
    {
        return false;
    }
    ValueKind kind = kFloatValue;
    const int component = ComponentOfLetter(dot[1], kind);
    if (component < 0)
    {
        return false;
    }
    binding.attribute = MakeWord(HashOfName(rest, size_t(dot - rest)), uint32_t(component), kind);
    return true;
}

// From here on the low 28 bits mean a property id, no longer a hash, while component and kind
// carry over. Only words that went through this step may be given to NameOfWord.
int32_t RendererMaterialAnimationBinding::BindValue(Object&, const GenericBinding& binding, BoundProperty& bound) const
{
    // The id of the interned name with the same 28-bit hash; -1 (kept to 28 bits) when none is.
    const int32_t id = FastPropertyName::InitFromHash(WordName(binding.attribute));
    bound.SetHandlerWord(MakeWord(uint32_t(id), WordComponent(binding.attribute), WordKind(binding.attribute)));
    return kFloatPseudoClassID;
}

// The property block is asked first, so an animated value reads back as it was set. Failing that,
// the first material in slot order that has the property answers, and 0 is the result when none
// does.
float RendererMaterialAnimationBinding::GetFloatValue(const BoundProperty& bound) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (renderer == nullptr)
    {
        return 0.0f;
    }
    const uint32_t word = bound.GetHandlerWord();
    const FastPropertyName name = NameOfWord(word);
    const int component = int(WordComponent(word));
    const ValueKind kind = WordKind(word);
    if (const MaterialPropertyBlock* block = renderer->GetPropertyBlock())
    {
        if (kind == kFloatValue)
        {
            if (const float* value = block->FindFloat(name))
            {
                return *value;
            }
        }
        else if (kind == kVectorValue)
        {
            if (const Vector4f* value = block->FindVector(name))
            {
                return (*value)[component];
            }
        }
        else
        {
            ColorRGBAf color;
            if (block->GetColor(name, color))
            {
                return ColorComponent(color, component);
            }
        }
    }
    IRendererMaterials* materials = GetRendererMaterials();
    for (int32_t slot = 0; materials != nullptr && slot < renderer->GetMaterialCount(); ++slot)
    {
        float value = 0.0f;
        if (materials->ReadValue(renderer->GetMaterial(slot), name.index, kind == kFloatValue, component, value))
        {
            return value;
        }
    }
    return 0.0f;
}

// Writes to the property block, creating it if needed, and never to a material. For colours and
// vectors a call replaces one component, so a full colour takes four curves.
void RendererMaterialAnimationBinding::SetFloatValue(const BoundProperty& bound, float value) const
{
    Renderer* renderer = TargetRenderer(bound);
    if (renderer == nullptr)
    {
        return;
    }
    const uint32_t word = bound.GetHandlerWord();
    const FastPropertyName name = NameOfWord(word);
    const int component = int(WordComponent(word));
    const ValueKind kind = WordKind(word);
    MaterialPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
    if (kind == kFloatValue)
    {
        block.ReplacePropertyFloat(name, value);
    }
    else if (kind == kVectorValue)
    {
        block.ReplacePropertyVectorComponent(name, 4, component, value);
    }
    else
    {
        block.ReplacePropertyColorComponent(name, 4, component, value);
    }
    // Has to follow the replacement above, so that the hash is taken over the new value.
    block.ComputeHash();
    // A colour animated component by component reaches the global illumination once, with blue.
    constexpr uint16_t kLastRealtimeLightmap = 0xFFFD;
    if (name == g_EmissionColor.Get() && component == 2 && renderer->GetLightmapIndexRaw(1) <= kLastRealtimeLightmap)
    {
        ColorRGBAf color;
        IEnlighten* enlighten = GetIEnlighten();
        // The curve delivers only blue, so the whole colour is read back from the block, with the
        // red and green stored by then. A later write to red, green or alpha alone sends nothing.
        if (block.GetColor(name, color) && enlighten != nullptr)
        {
            enlighten->UpdateRendererEmission(*renderer, color);
        }
    }
}

void InitializeRendererAnimationBindings()
{
    // Interned now so that a binding made before any material names it still finds it.
    g_EmissionColor.Get();
    IAnimation* animation = GetIAnimation();
    // A second call must not replace the objects, since the module was handed pointers to the
    // first pair.
    if (animation == nullptr || g_SlotBinding != nullptr)
    {
        return;
    }
    g_SlotBinding = std::make_unique<RendererAnimationBinding>();
    g_PropertyBinding = std::make_unique<RendererMaterialAnimationBinding>();
    // The module gets plain pointers while ownership stays with the two globals, so the bindings
    // must live as long as the module uses them.
    animation->RegisterAnimationBinding(Renderer::kClassID, RendererAnimationBinding::kBindingKind,
                                        g_SlotBinding.get());
    animation->RegisterAnimationBinding(Renderer::kClassID, RendererMaterialAnimationBinding::kBindingKind,
                                        g_PropertyBinding.get());
}

// Both getters answer null afterwards, and a later initialization makes and registers a new pair.
void CleanupRendererAnimationBindings()
{
    g_SlotBinding.reset();
    g_PropertyBinding.reset();
}

// Null until initialization has run with an animation module present.
RendererAnimationBinding* GetRendererAnimationBinding()
{
    return g_SlotBinding.get();
}

RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding()
{
    return g_PropertyBinding.get();
}
