// The stored record of a script behaviour: the behaviour's enabled byte, the script reference and
// the name, then the script instance's own fields.
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <type_traits>

template <class TransferT>
void MonoBehaviour::Transfer(TransferT& transfer)
{
    Vorla::Component::Transfer(transfer);
    TransferBehaviourFields(transfer, EnabledByteForTransfer());
    PPtr<MonoScript> script(m_Script);
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name");
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // Builds the instance when the script changed; a missing script leaves none and warns.
        SetScript(script.GetInstanceID());
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            // Renamed script fields are registered under the script's class name.
            if (ScriptingClassPtr klass = GetClass())
            {
                transfer.SetCurrentTypeName(GetScriptingClassName(klass));
            }
        }
    }
    else if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        if (transfer.IsWriteBack())
        {
            SetScript(script.GetInstanceID());
        }
    }
    TransferScriptFields(transfer);
}

template <class TransferT>
void MonoBehaviour::TransferScriptFields(TransferT& transfer)
{
    if (GetInstance() == nullptr)
    {
        return;
    }
    if (ScriptFieldTransferServices* fields = GetMonoBehaviourServices().fields)
    {
        fields->Transfer(*this, transfer);
    }
}

void MonoBehaviour::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void MonoBehaviour::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void MonoBehaviour::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void MonoBehaviour::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "MonoBehaviour", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void MonoBehaviour::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void MonoBehaviour::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "MonoBehaviour");
}
