// The script component's field serialization: hands the script instance's fields to the
// script-field transfer after the behaviour's own.
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"

namespace
{
// A virtual function can't be a template, so each transfer type has its own override, and all of
// them end in the one Forward template. A further transfer type needs an override here as well as
// in the interface.
class ScriptFieldSerializer final : public ScriptFieldTransferServices
{
public:
    void Transfer(MonoBehaviour& behaviour, BinaryWriteTransfer& transfer) override { Forward(behaviour, transfer); }

    void Transfer(MonoBehaviour& behaviour, BinaryReadTransfer& transfer) override { Forward(behaviour, transfer); }

    void Transfer(MonoBehaviour& behaviour, RemapTransfer& transfer) override { Forward(behaviour, transfer); }

    void Transfer(MonoBehaviour& behaviour, TypeTreeTransfer& transfer) override { Forward(behaviour, transfer); }

    void Transfer(MonoBehaviour& behaviour, SwappedReadTransfer& transfer) override { Forward(behaviour, transfer); }

    void Transfer(MonoBehaviour& behaviour, SafeReadTransfer& transfer) override { Forward(behaviour, transfer); }

private:
    template <class TransferT>
    static void Forward(MonoBehaviour& behaviour, TransferT& transfer)
    {
        ScriptingObjectPtr instance = behaviour.GetInstance();
        ScriptingClassPtr klass = behaviour.GetClass();
        // Without an instance or a class nothing is transferred, and the stream gets no script
        // fields from here.
        if (instance != nullptr && klass != nullptr)
        {
            TransferScriptFields(transfer, instance, klass, behaviour.GetScriptCache());
        }
    }
};

ScriptFieldSerializer g_Serializer;
} // namespace

void InstallScriptFieldSerialization()
{
    // Changes one entry in a copy of the table and stores the whole back, so services installed
    // earlier are kept.
    MonoBehaviourServices services = GetMonoBehaviourServices();
    services.fields = &g_Serializer;
    SetMonoBehaviourServices(services);
}
