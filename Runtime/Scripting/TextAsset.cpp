/*
 * Serializes a text asset and registers its class. Five of the six virtual entry points call one
 * templated field list directly, so writing, reading and remapping agree on the fields and their
 * order; the safe reader is handed the whole object instead. A static initializer registers the
 * factory and instance size under the class ID.
 */
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/ScriptSerializeHelpers.h"

template <class T>
void TextAsset::Transfer(T& transfer)
{
    // The binary kinds work straight through the stream in this order, so reordering these lines
    // breaks data already stored.
    ScriptSerialize::TransferName(transfer, *this);
    ScriptSerialize::TransferString(transfer, m_Script, "m_Script", 0x4000001);
    ScriptSerialize::TransferString(transfer, m_PathName, "m_PathName", 1);
}

void TextAsset::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void TextAsset::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void TextAsset::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void TextAsset::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "TextAsset", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void TextAsset::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void TextAsset::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "TextAsset");
}

bool TextAsset::SetScriptRaw(const EngineString& text, bool)
{
    m_Script = text;
    return true;
}

const EngineString& TextAsset::GetScriptClassName() const
{
    // Static, so the returned reference stays valid after the call.
    static const EngineString empty;
    return empty;
}

// The template's body is visible only in this file, so these instantiations supply it to code
// elsewhere.
template void TextAsset::Transfer(BinaryWriteTransfer&);
template void TextAsset::Transfer(BinaryReadTransfer&);
template void TextAsset::Transfer(RemapTransfer&);
template void TextAsset::Transfer(TypeTreeTransfer&);
template void TextAsset::Transfer(SwappedReadTransfer&);
template void TextAsset::Transfer(SafeReadTransfer&);

namespace
{
const bool g_TextAssetRegistered = []
{
    RegisterClassImplementation(
        TextAsset::kClassID,
        {&ProduceObject<TextAsset>, static_cast<int32_t>(sizeof(TextAsset)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
