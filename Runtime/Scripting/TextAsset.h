#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/EngineString.h"

// A block of text or raw bytes with the path it was made from. Any bytes are kept, zero bytes
// included: the stored length is what counts.
class TextAsset : public NamedObject
{
public:
    static constexpr int32_t kClassID = 49;

    explicit TextAsset(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t) override {}

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override;
    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override;
    void Transfer_Remap(RemapTransfer& transfer) override;
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override;
    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override;
    void Transfer_SafeRead(SafeReadTransfer& transfer) override;

    // Stores the text; the flag is for subclasses that act on it.
    virtual bool SetScriptRaw(const EngineString& text, bool actOnIt);

    virtual bool SetScript(const EngineString& text) { return SetScriptRaw(text, false); }

    // The managed class name a script asset names; one shared empty string here.
    virtual const EngineString& GetScriptClassName() const;

    const EngineString& GetScript() const { return m_Script; }

    // The path the asset was made from; subclasses answer a path of their own.
    virtual const EngineString& GetPathName() const { return m_PathName; }

    void SetPathName(const EngineString& path) { m_PathName = path; }

    // The field list of every transfer kind: name, text, path.
    template <class T>
    void Transfer(T& transfer);

protected:
    ~TextAsset() override = default;

    void CopyScript(const EngineString& text) { m_Script = text; }

private:
    EngineString m_Script;
    EngineString m_PathName;
};
