#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

namespace Managed
{
struct EncodingObject;
} // namespace Managed

// VorlaEngine.WWW: one download of a URL, optionally posting data with request headers, read as
// bytes, text or headers once done. A thin wrapper over the native transfer, whose address (and
// reference) it keeps in m_Ptr; System.IDisposable.
namespace VorlaEngine
{
class Object;
class AssetBundle;

class WWW : public Managed::ScriptObject
{
public:
    using HeaderDictionary = Managed::Dictionary<Managed::String*, Managed::String*>;

    // Registered as System.IntPtr; 0 once disposed.
    void* m_Ptr;

    static void Construct(WWW* self, Managed::String* url);
    static void Construct(WWW* self, Managed::String* url, Managed::ArrayOf<uint8_t>* postData,
                          HeaderDictionary* headers);

    void InitWWW(Managed::String* url, Managed::ArrayOf<uint8_t>* postData,
                 Managed::ArrayOf<Managed::String*>* iHeaders);
    // Cancels a running request, then lets go of the transfer; a second call does nothing.
    void Dispose();
    void DestroyWWW(bool cancel);
    // Lets go of the transfer without cancelling; the native side releases it on the main thread.
    void Finalize();

    bool get_isDone();
    Managed::String* get_responseHeadersString();
    // Empty before the end (unless failed); what arrived once done or failed.
    Managed::ArrayOf<uint8_t>* get_bytes();
    // Null when there is none.
    Managed::String* get_error();
    float get_progress();
    // A new texture of the downloaded image (the 8 x 8 error image before the end and for bytes that
    // are no PNG or JPEG file). Its script class is the nearest one the engine has registered.
    Object* GetTexture(bool markNonReadable);
    Object* get_texture();
    // The downloaded bundle once done; null while running, and (after the engine's report) for a
    // download that is no valid bundle.
    AssetBundle* get_assetBundle();

    // Name, value, name, value ... in the dictionary's order; null for null.
    static Managed::ArrayOf<Managed::String*>* FlattenedHeadersFrom(HeaderDictionary* headers);
    // The `responseHeaders` property; raises VorlaEngine.VorlaException while the transfer runs, as
    // the `text` property does.
    HeaderDictionary* get_responseHeaders();
    Managed::String* get_text();
    // Names upper-cased; a repeated name keeps its last value.
    static HeaderDictionary* ParseHTTPHeaderString(Managed::String* header);
    // The content type's charset when the encoding lookup knows it, else UTF-8.
    Managed::EncodingObject* GetTextEncoder();
    // The encoding name of a content type's charset parameter (compared ignoring case): the text
    // after the next "=", up to a ";", without white space and quotation marks; null without one.
    static Managed::String* CharsetOfContentType(Managed::String* contentType);
};
} // namespace VorlaEngine
