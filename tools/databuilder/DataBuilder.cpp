/*
 * Makes a player's data files from nothing: project managers with new-project defaults, generated
 * built-in resources and the caller's scene and script objects become serialized bytes, then files
 * in a folder. BuildDataFolder drives it: a builder per file fills a SerializedFileWriter, and the
 * resulting bytes are held in memory until the disk stage. Objects name one another by instance
 * id; BuildMainData registers the ids of objects in other files with its writer, so a reference
 * becomes a file and a local id. InitializeDataBuilder has to run first, because the builders read
 * the manager table and the built-in resource table.
 */
#include "tools/databuilder/DataBuilder.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/ResourceManager.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderNameTable.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/UI/UIImage.h"
#include "tools/databuilder/BuiltinFontBuilder.h"
#include "tools/databuilder/BuiltinShaderTexts.h"
#include "tools/databuilder/BuiltinSkinBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The name a shader text gives its shader: the quoted text after the leading "Shader" word.
std::string BuiltinShaderTextName(const char* text)
{
    // Finds the first such word anywhere in the text, so comments or blank lines may come before
    // it. A text without it, or without the closing quote, gives an empty name.
    const char* word = std::strstr(text, "Shader \"");
    if (word == nullptr)
    {
        return std::string();
    }
    const char* begin = word + std::strlen("Shader \"");
    const char* end = std::strchr(begin, '"');
    return end != nullptr ? std::string(begin, end) : std::string();
}

// The names a shader text looks up while it is built: its "Dependency" targets and its fallback.
std::vector<std::string> ReferencedShaderNames(const char* text)
{
    std::vector<std::string> names;
    // Takes what stands between the first two quotes from the given place on. The searches can run
    // past the line, so the closing quote must come before the next newline; a last line without a
    // newline is accepted.
    const auto quotedAfter = [&](const char* from)
    {
        const char* begin = std::strchr(from, '"');
        const char* lineEnd = std::strchr(from, '\n');
        const char* end = begin != nullptr ? std::strchr(begin + 1, '"') : nullptr;
        if (begin != nullptr && end != nullptr && (lineEnd == nullptr || end < lineEnd))
        {
            names.emplace_back(begin + 1, end);
        }
    };
    for (const char* line = text; line != nullptr && *line != '\0';)
    {
        // Indentation is skipped so that the keyword tests below can compare from the line's first
        // word.
        while (*line == ' ' || *line == '\t')
        {
            ++line;
        }
        // The opening quote is part of the test, so a fallback given as a bare word, such as
        // Fallback Off, adds no name.
        if (std::strncmp(line, "Fallback \"", std::strlen("Fallback \"")) == 0)
        {
            quotedAfter(line);
        }
        else if (std::strncmp(line, "Dependency \"", std::strlen("Dependency \"")) == 0)
        {
            // In a line such as Dependency "A" = "B" the search starts at the equals sign, which
            // gives B, the shader referred to, and passes over A.
            if (const char* equals = std::strchr(line, '='))
            {
                quotedAfter(equals);
            }
        }
        // Moves to the character after the newline. Without a further newline the pointer becomes
        // null and ends the loop.
        line = std::strchr(line, '\n');
        line = line != nullptr ? line + 1 : nullptr;
    }
    return names;
}

// A stored shader finds the shaders it names only in the list it carries: each built-in shader
// lists the built-in shaders of the same file its dependencies and fallback name, old names
// included.
void ListBuiltinShaderDependencies(const std::vector<std::pair<const char*, Object*>>& built)
{
    // The shaders are gathered under their declared names before any reference is resolved, so a
    // shader can name one that comes later in the list.
    std::vector<std::pair<std::string, Shader*>> shaders;
    for (const auto& [name, object] : built)
    {
        // The list holds resource entry names, which find the text; references inside shader texts
        // use the name declared in the text instead. Objects that are not shaders are left out
        // here.
        const char* text = FindBuiltinShaderText(name);
        if (auto* shader = dynamic_cast<Shader*>(object); shader != nullptr && text != nullptr)
        {
            shaders.emplace_back(BuiltinShaderTextName(text), shader);
        }
    }
    for (const auto& [name, object] : built)
    {
        const char* text = FindBuiltinShaderText(name);
        auto* shader = dynamic_cast<Shader*>(object);
        if (shader == nullptr || text == nullptr)
        {
            continue;
        }
        std::vector<int32_t> dependencies;
        for (const std::string& referenced : ReferencedShaderNames(text))
        {
            // An old name may have a current one; null means there is none to try, and the name as
            // written is then the sole candidate.
            const char* current = GetCurrentBuiltinShaderName(referenced.c_str());
            for (const auto& [otherName, other] : shaders)
            {
                const bool named = otherName == referenced || (current != nullptr && otherName == current);
                const int32_t id = other->GetInstanceID();
                // A shader does not list itself, and one that is named twice, say as a dependency
                // and again as the fallback, is listed once. Order follows the first mention.
                if (named && other != shader &&
                    std::find(dependencies.begin(), dependencies.end(), id) == dependencies.end())
                {
                    dependencies.push_back(id);
                }
            }
        }
        // Replaces the whole list, so a shader that names no other built-in one ends with an empty
        // list.
        shader->GetDependencies() = std::move(dependencies);
    }
}

// The stored record of a project manager whose class is only a stand-in here: the type of that
// class with no fields of its own, so the file lists the manager and a reader finds its type.
class EmptyManagerRecord final : public GlobalGameManager
{
public:
    explicit EmptyManagerRecord(MemLabelIdentifier label)
        : GlobalGameManager(label)
    {
    }

    // Keeps the pointer and not a copy, so the name has to outlive the record.
    void SetStoredClass(int32_t classID, const char* className)
    {
        m_ClassID = classID;
        m_ClassName = className;
    }

    // Reports the id of the class being stood for, so the object is stored under that class and
    // not under this helper's own.
    int32_t ClassIDOfInstance() const override { return m_ClassID; }

    const char* GetName() const override { return m_ClassName; }

    // The root carries the class name, so HasTypeTree accepts this record and BuildMainData stores
    // it directly, without wrapping it in a DescribedManagerRecord.
    void Transfer_TypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.BeginField(CommonName::Base(), m_ClassName, this, 0);
        transfer.EndField();
    }

private:
    int32_t m_ClassID = GlobalGameManager::kClassID;
    const char* m_ClassName = "GlobalGameManager";
};

// Stands in for a manager whose class writes its fields but describes no type tree yet: the
// stream comes from the manager itself, the tree from the class's stored layout given here.
class DescribedManagerRecord final : public GlobalGameManager
{
public:
    using Describe = void (*)(TypeTreeTransfer& transfer);

    explicit DescribedManagerRecord(MemLabelIdentifier label)
        : GlobalGameManager(label)
    {
    }

    // Must be called before the record is used, as the class id and the written bytes are fetched
    // through the source. The source is not owned and has to live until the file is written.
    void SetSource(Object& source, const char* className, Describe describe)
    {
        m_Source = &source;
        m_ClassName = className;
        m_Describe = describe;
    }

    int32_t ClassIDOfInstance() const override { return m_Source->ClassIDOfInstance(); }

    const char* GetName() const override { return m_ClassName; }

    // The manager writes its own bytes, while the tree comes from the function below. A reader
    // walks the bytes by the tree, so the two must agree in field order and types.
    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override { m_Source->Transfer_BinaryWrite(transfer); }

    void Transfer_TypeTree(TypeTreeTransfer& transfer) override
    {
        // Without a describing function the tree is the named root alone.
        transfer.BeginField(CommonName::Base(), m_ClassName, nullptr, 0);
        if (m_Describe != nullptr)
        {
            m_Describe(transfer);
        }
        transfer.EndField();
    }

private:
    Object* m_Source = nullptr;
    const char* m_ClassName = "";
    Describe m_Describe = nullptr;
};

// The scripting manager's stored layout: the set of script references, then the assembly names.
void DescribeMonoManager(TypeTreeTransfer& transfer)
{
    // The calls below have to follow the order in which the scripting manager writes its fields. A
    // field added, removed or moved there needs the same change here, or readers will misplace
    // what follows it.
    transfer.DeclareVersion(2);
    transfer.BeginField("m_Scripts", "set", nullptr, 0);
    transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 0);
    transfer.BeginField(CommonName::Data(), "PPtr<MonoScript>", nullptr, 0);
    // Placeholders: the tree records the type and name of a field, so their values do not matter.
    // The same holds for the name list below.
    int32_t fileID = 0;
    int64_t pathID = 0;
    transfer.Transfer(fileID, "m_FileID", 1);
    transfer.Transfer(pathID, "m_PathID", 1);
    transfer.EndField();
    transfer.EndArrayField();
    transfer.EndField();
    std::vector<EngineString> names;
    transfer.Transfer(names, "m_AssemblyNames");
}

// Finds out by trying: the object is asked to describe itself into a scratch tree, and a root that
// still has no type name means it described nothing. BuildMainData uses the answer to decide
// whether a manager needs a DescribedManagerRecord.
bool HasTypeTree(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(tree, kReadWriteFromSerializedFile, &object, 0,
                     [](void* o, TypeTreeTransfer& t) { static_cast<Object*>(o)->Transfer_TypeTree(t); });
    // A class without its own description leaves the tree's blank root.
    const char* root = tree.Root().TypeName();
    return root != nullptr && root[0] != '\0';
}

// The engine's script classes that the default resources name, all in the engine's assembly.
constexpr const char* kEngineNamespace = "VorlaEngine";
// Shared by the script resources and by the first assembly name of the scripting manager, so the
// scripts name an assembly that the manager lists.
constexpr const char* kEngineAssembly = "VorlaEngine.dll";

// Turns the writer's objects into bytes in memory and touches no disk; BuildDataFolder does that
// later. The last argument serves the error message alone.
bool WriteFile(const SerializedFileWriter& writer, std::vector<uint8_t>& bytes, const char* what)
{
    if (!writer.WriteToMemory(bytes))
    {
        ErrorString((std::string("Data builder: could not write ") + what).c_str());
        return false;
    }
    return true;
}

// Used both to recognise the table entry in MakeResource and as the finished texture's name.
constexpr const char* kSoftCookieName = "Soft.psd";
constexpr int32_t kSoftCookieSize = 64;
// Clamped at the edges, so the light beyond the disc stays dark.
constexpr int32_t kSoftCookieWrapClamp = 1;

// The spot lights' default cookie: a white disc whose alpha falls smoothly from 1 at the centre to
// 0 at the edge, 0 outside it.
BuiltObject MakeSoftCookie()
{
    // The returned pointer owns the texture and the raw pointer below is a typed view of it, so an
    // early return of nullptr also deletes the half-made object.
    BuiltObject object(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
    auto* made = dynamic_cast<Texture2D*>(object.get());
    if (made == nullptr ||
        !made->InitTexture(kSoftCookieSize, kSoftCookieSize, int32_t(TextureFormat::RGBA32), 0, 1, 0))
    {
        return nullptr;
    }
    const float half = 0.5f * float(kSoftCookieSize);
    for (int32_t y = 0; y < kSoftCookieSize; ++y)
    {
        for (int32_t x = 0; x < kSoftCookieSize; ++x)
        {
            // Distance of the texel's centre from the middle, 1 at the edge's midpoints.
            const float dx = (float(x) + 0.5f - half) / half;
            const float dy = (float(y) + 0.5f - half) / half;
            // The clamp matters beyond the disc. The corner texel lies about 1.39 from the middle,
            // so t would be -0.39, and the squared curve below would turn that into an alpha of
            // about 0.58 where it must be 0.
            const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // The colour stays white and the shape lives in alpha alone. The curve is flat at both
            // ends: t of 0.25 gives 0.156, 0.5 gives 0.5 and 1 gives 1, so neither centre nor rim
            // shows a crease.
            made->SetPixel(0, x, y, ColorRGBAf(1.0f, 1.0f, 1.0f, t * t * (3.0f - 2.0f * t)));
        }
    }
    made->SetWrapMode(kSoftCookieWrapClamp);
    made->SetName(kSoftCookieName);
    return object;
}

// A caller that wants no report passes null and the line is dropped.
void NoteSkipped(DataBuildReport* report, std::string line)
{
    if (report != nullptr)
    {
        report->skipped.push_back(std::move(line));
    }
}

// A resource object of the entry's class with the entry's name; none when this build has no such
// class or cannot fill it yet. `findBuilt` gives a resource of the same file built before this one
// (by name and class id, -1 for any class), for resources that refer to others.
BuiltObject MakeResource(const BuiltinResourceManager::Entry& entry,
                         const std::function<Object*(const char*, int32_t)>& findBuilt, DataBuildReport* report)
{
    // The name is tested before the class, so entries of different classes that share the font's
    // name all reach the font builder, which is told the class to make.
    if (std::strcmp(entry.name, kBuiltinFontName) == 0)
    {
        return MakeBuiltinFontResource(entry.classID, findBuilt, report);
    }
    // The tests go from particular names to whole classes. A MonoBehaviour entry with any other
    // name matches nothing and ends at the nullptr below.
    if (entry.classID == MonoBehaviour::kClassID && std::strcmp(entry.name, kBuiltinSkinName) == 0)
    {
        return MakeBuiltinSkin(findBuilt);
    }
    // A prefix test: a texture whose name begins with the skin folder is made by the skin's own
    // texture builder.
    if (entry.classID == Texture2D::kClassID &&
        std::strncmp(entry.name, kBuiltinSkinFolder, std::strlen(kBuiltinSkinFolder)) == 0)
    {
        return MakeBuiltinSkinTexture(entry.name);
    }
    if (entry.classID == Texture2D::kClassID && std::strcmp(entry.name, kSoftCookieName) == 0)
    {
        return MakeSoftCookie();
    }
    // A placeholder class fails this test, falls through to the final nullptr and is reported as
    // skipped by BuildDefaultResources. The shader and mesh branches work the same way.
    if (entry.classID == MonoScript::kClassID && !IsPlaceholderClass(entry.classID))
    {
        BuiltObject object(CreateObjectByClassID(entry.classID, 0, kMemTextAsset));
        auto* script = dynamic_cast<MonoScript*>(object.get());
        if (script == nullptr)
        {
            return nullptr;
        }
        script->Init(EngineString(), EngineString(entry.name), EngineString(kEngineNamespace),
                     EngineString(kEngineAssembly), false);
        // The object's name has to equal the entry's name, because BuildDefaultResources looks up
        // a behaviour's script in the resource table by it.
        script->SetName(entry.name);
        return object;
    }
    if (entry.classID == Shader::kClassID && !IsPlaceholderClass(entry.classID))
    {
        // The same lookup decides in IsReferableDefaultResource whether other files may refer to
        // the shader, so a shader without a text is neither stored nor referred to.
        const char* text = FindBuiltinShaderText(entry.name);
        if (text == nullptr)
        {
            return nullptr;
        }
        BuiltObject object(CreateObjectByClassID(entry.classID, 0, kMemTextAsset));
        auto* shader = dynamic_cast<Shader*>(object.get());
        if (shader == nullptr)
        {
            return nullptr;
        }
        // Two names are in play: the object takes the entry's name, and the shader name that other
        // shaders and the name table use is read from the text.
        shader->SetName(entry.name);
        shader->SetTextWithoutParsing(EngineString(text), EngineString(BuiltinShaderTextName(text).c_str()));
        return object;
    }
    if (entry.classID == Mesh::kClassID && !IsPlaceholderClass(entry.classID))
    {
        struct GeneratedMesh
        {
            const char* name;
            void (*build)(Mesh&);
        };

        // A further generated mesh needs a row here whose name matches its table entry exactly,
        // case included.
        static constexpr GeneratedMesh kGeneratedMeshes[] = {
            {"Cube.fbx", &BuildBuiltinCubeMesh},
            {"Quad.fbx", &BuildBuiltinQuadMesh},
            {"icosahedron.fbx", &BuildBuiltinIcosahedronMesh},
            {"icosphere.fbx", &BuildBuiltinIcosphereMesh},
            {"pyramid.fbx", &BuildBuiltinPyramidMesh},
        };
        void (*build)(Mesh&) = nullptr;
        for (const GeneratedMesh& generated : kGeneratedMeshes)
        {
            if (std::strcmp(entry.name, generated.name) == 0)
            {
                build = generated.build;
            }
        }
        if (build == nullptr)
        {
            return nullptr; // the other built-in meshes are not generated yet
        }
        BuiltObject object(CreateObjectByClassID(entry.classID, 0, kMemBaseObject));
        auto* mesh = dynamic_cast<Mesh*>(object.get());
        if (mesh == nullptr)
        {
            return nullptr;
        }
        build(*mesh);
        const std::string name(entry.name);
        // Drops the extension from the last dot on, so "Cube.fbx" is stored as "Cube". A name
        // without a dot stays whole, since the search then gives npos.
        mesh->SetName(name.substr(0, name.rfind('.')).c_str());
        return object;
    }
    if (entry.classID == Material::kClassID && std::strcmp(entry.name, kSpriteDefaultMaterialName) == 0)
    {
        // The sprite renderers' default material: the sprite shader with its own defaults.
        auto* shader = dynamic_cast<Shader*>(findBuilt(kSpriteDefaultShaderName, -1));
        // The shader must already have been built, which the making order in BuildDefaultResources
        // sees to. If it was skipped, the material is skipped as well.
        if (shader == nullptr)
        {
            return nullptr;
        }
        // Made without the reset of a material made from code, which would look for the error
        // shader among the resources this build has not written yet.
        BuiltObject object(CreateObjectByClassID(entry.classID, 0, kMemBaseObject));
        auto* material = dynamic_cast<Material*>(object.get());
        if (material == nullptr)
        {
            return nullptr;
        }
        material->SetShader(shader);
        material->SetName(entry.name);
        return object;
    }
    // Reached by entries that no branch handles; the caller notes them in the report and goes on.
    return nullptr;
}
} // namespace

namespace
{
// Without a persistent manager the resource table holds no instance ids; references to the stored
// shaders then use ids from a range this process never hands out, which the writer turns into
// (default resource file, local id).
constexpr InstanceID kBuiltinShaderReferenceBase = 0x7F000000;

// The built-in shaders the default resource file stores, each with the instance id to name it by.
InstanceID BuiltinReferenceID(const BuiltinResourceManager::Entry& entry)
{
    // With no instance id in the table, an entry with local id 10 is named by 0x7F00000A.
    // References and their registration in BuildMainData both take the id from here, so they
    // match.
    return entry.instanceID != 0 ? entry.instanceID : kBuiltinShaderReferenceBase + InstanceID(entry.localID);
}

// The default resources that scene objects may refer to: the stored shaders and the sprite material.
bool IsReferableDefaultResource(const BuiltinResourceManager::Entry& entry)
{
    // BuildMainData registers exactly the entries that pass here as external objects, and
    // DefaultResourceReferenceID hands out ids for no others, so an id given out has a place to
    // point to.
    return (entry.classID == Shader::kClassID && FindBuiltinShaderText(entry.name) != nullptr) ||
           (entry.classID == Material::kClassID && std::strcmp(entry.name, kSpriteDefaultMaterialName) == 0);
}

// Goes through the table in its own order and hands over the text it found, which saves the
// visitor a second lookup.
template <class Visit>
void ForEachStoredBuiltinShader(Visit visit)
{
    for (const BuiltinResourceManager::Entry& entry : GetBuiltinResourceManager().GetEntries())
    {
        const char* text = entry.classID == Shader::kClassID ? FindBuiltinShaderText(entry.name) : nullptr;
        if (text != nullptr)
        {
            visit(entry, BuiltinReferenceID(entry), text);
        }
    }
}

} // namespace

// Gives the id by which mainData objects can name a default resource. The result is 0 when no
// entry has this name or the entry may not be referred to.
int32_t DefaultResourceReferenceID(const char* name)
{
    for (const BuiltinResourceManager::Entry& entry : GetBuiltinResourceManager().GetEntries())
    {
        if (std::strcmp(entry.name, name) == 0 && IsReferableDefaultResource(entry))
        {
            return BuiltinReferenceID(entry);
        }
    }
    return 0;
}

void BuiltObjectDeleter::operator()(Object* object) const
{
    if (object == nullptr)
    {
        return;
    }
    // Instance id 0 marks an object that was never registered, and such an object has its own way
    // of deletion.
    if (object->GetInstanceID() == 0)
    {
        DeleteUnregisteredObject(object);
    }
    else
    {
        DeleteObjectNow(object);
    }
}

// The order counts: classes are started before the manager slots are resolved to class ids, and
// the built-in resource table is set up last. Call it before any builder.
void InitializeDataBuilder()
{
    RunInitCallbacks();
    StartEngineClasses();
    ResolveManagerClassIDs();
    InitializeBuiltinResources();
}

bool IsStandInManager(int32_t slot)
{
    const int32_t classID = GetManagerTable().classIDs[slot];
    return classID != -1 && IsPlaceholderClass(classID);
}

namespace
{
constexpr const char* kPrePassLightingShaderName = "Internal-PrePassLighting.shader";
constexpr const char* kDeferredShadingShaderName = "Internal-DeferredShading.shader";
} // namespace

// Gives nullptr for an unregistered class or one that is no GameManager, an EmptyManagerRecord for
// a placeholder class, and otherwise a real manager with a new project's values. Callers check for
// null and use IsStandInManager to tell the other two apart.
BuiltObject MakeNewProjectManager(int32_t slot)
{
    const int32_t classID = GetManagerTable().classIDs[slot];
    if (classID == -1)
    {
        return nullptr;
    }
    if (IsPlaceholderClass(classID))
    {
        auto* record = static_cast<EmptyManagerRecord*>(ProduceObject<EmptyManagerRecord>(kMemBaseObject, 0));
        // Gives the record its identity at once; until then it would report itself as a plain
        // GlobalGameManager.
        record->SetStoredClass(classID, GetManagerSlotClassName(slot));
        return BuiltObject(record);
    }
    BuiltObject object(CreateObjectByClassID(classID, 0, kMemBaseObject));
    auto* manager = dynamic_cast<GameManager*>(object.get());
    if (manager == nullptr)
    {
        return nullptr;
    }
    // Comes before the class-specific steps below, so that general defaults cannot overwrite what
    // they set.
    manager->Reset();
    // A new project names the built-in tags, layers and the default sorting layer; a tag manager
    // made from code holds none until a read fills them.
    if (auto* tags = dynamic_cast<TagManager*>(manager))
    {
        tags->ResetToDefaults();
    }
    // The shader name table names the built-in shaders of the default resource file.
    if (auto* mapper = dynamic_cast<ScriptMapper*>(manager))
    {
        // These ids belong to objects in another file. They resolve because BuildMainData
        // registers the same ids with its writer as external objects.
        ForEachStoredBuiltinShader([&](const BuiltinResourceManager::Entry&, InstanceID id, const char* text)
                                   { mapper->AddShader(id, EngineString(BuiltinShaderTextName(text).c_str())); });
    }
    // Both deferred paths draw their lights with the built-in lighting shaders.
    if (auto* graphics = dynamic_cast<GraphicsSettings*>(manager))
    {
        graphics->GetLegacyDeferredShaderSettingsForEditing().shader =
            PPtr<Shader>(DefaultResourceReferenceID(kPrePassLightingShaderName));
        graphics->GetDeferredShaderSettingsForEditing().shader =
            PPtr<Shader>(DefaultResourceReferenceID(kDeferredShadingShaderName));
    }
    // Built content carries the engine version it was built with, which later steps compare with
    // fixed versions (a record made from code stands for old content).
    if (auto* build = dynamic_cast<BuildSettings*>(manager))
    {
        build->version = SerializedFileFormat::kEngineVersion;
        build->AfterLoad(0);
    }
    // The engine's script-side assembly comes first: engine classes are looked up in image 0. The UI
    // toolkit's follows, for the toolkit's scripts in scenes.
    if (auto* scripting = dynamic_cast<MonoManager*>(manager))
    {
        scripting->GetAssemblyNames().assign({EngineString(kEngineAssembly), EngineString(VorlaEngine::UI::kUIImage)});
    }
    return object;
}

namespace
{
// Adds the caller's objects to a file under the local ids they bring. Ids below lowestLocalID
// belong to objects the builder places itself: 1 for the preload list of the shared assets, the
// manager slots in mainData. It stops at the first bad object and callers then give up the file.
bool AddStoredObjects(SerializedFileWriter& writer, const std::vector<StoredObject>& objects, int64_t lowestLocalID,
                      const char* fileName)
{
    for (const StoredObject& stored : objects)
    {
        // The instance id is required because references between objects are expressed through it;
        // an object without one could not be pointed at.
        if (stored.object == nullptr || stored.localID < lowestLocalID || stored.object->GetInstanceID() == 0)
        {
            ErrorString(
                FormatString("Data builder: %s: an object without an instance id or with local id %lld, below %lld",
                             fileName, static_cast<long long>(stored.localID), static_cast<long long>(lowestLocalID))
                    .c_str());
            return false;
        }
        // -1 says that the object has no script; script types added to the writer get their own
        // indices.
        int16_t scriptType = -1;
        if (stored.scriptLocalID != 0)
        {
            FileIdentifier shared;
            shared.pathName = kFirstSharedAssetsFileName;
            // Scripts live in the first shared assets file. While that very file is being written
            // they are in the same file, which index 0 means; any other file has to list it as an
            // external one and use the index it gets.
            const bool sameFile = std::string(fileName) == kFirstSharedAssetsFileName;
            const int32_t fileIndex = sameFile ? 0 : writer.AddExternal(shared);
            scriptType = writer.AddScriptType(SerializedScriptType{fileIndex, stored.scriptLocalID});
        }
        if (!writer.AddObject(stored.localID, *stored.object, scriptType))
        {
            ErrorString(FormatString("Data builder: %s: two objects share local id %lld", fileName,
                                     static_cast<long long>(stored.localID))
                            .c_str());
            return false;
        }
    }
    return true;
}
} // namespace

// Local id 1 is the preload list, which names the shared assets by instance id; the assets
// themselves follow from local id 2 on.
bool BuildFirstSharedAssets(std::vector<uint8_t>& bytes, const FirstScene& scene)
{
    BuiltObject preload(CreateObjectByClassID(PreloadData::kClassID, 0, kMemBaseObject));
    if (preload == nullptr)
    {
        ErrorString("Data builder: PreloadData is not registered");
        return false;
    }
    auto& list = static_cast<PreloadData&>(*preload);
    for (const StoredObject& asset : scene.sharedAssets)
    {
        // A null asset is passed over here so that the list can be filled; AddStoredObjects below
        // then refuses it and the build fails with a message.
        if (asset.object != nullptr)
        {
            list.assets.push_back(asset.object->GetInstanceID());
        }
    }
    SerializedFileWriter writer;
    writer.AddObject(1, list);
    if (!AddStoredObjects(writer, scene.sharedAssets, 2, kFirstSharedAssetsFileName))
    {
        return false;
    }
    return WriteFile(writer, bytes, kFirstSharedAssetsFileName);
}

bool BuildLaterScene(int32_t index, const std::vector<StoredObject>& objects, std::vector<uint8_t>& scene,
                     std::vector<uint8_t>& sharedAssets)
{
    // The two file names count differently: index 1 gives level0 and sharedassets1.assets. The
    // first scene has no level file, since its objects are stored in mainData.
    const std::string sceneName = "level" + std::to_string(index - 1);
    SerializedFileWriter writer;
    // An index below 1 fails before anything is added. The scene's objects may use local ids from
    // 1 on, as this file has no managers.
    if (index < 1 || !AddStoredObjects(writer, objects, 1, sceneName.c_str()) ||
        !WriteFile(writer, scene, sceneName.c_str()))
    {
        return false;
    }
    BuiltObject preload(CreateObjectByClassID(PreloadData::kClassID, 0, kMemBaseObject));
    if (preload == nullptr)
    {
        ErrorString("Data builder: PreloadData is not registered");
        return false;
    }
    // The scene's shared assets file holds an empty preload list at local id 1 and nothing else.
    SerializedFileWriter shared;
    shared.AddObject(1, *preload);
    return WriteFile(shared, sharedAssets, ("sharedassets" + std::to_string(index) + ".assets").c_str());
}

bool BuildScriptResources(std::vector<uint8_t>& bytes, const ScriptResources& resources)
{
    // The objects alone are stored here. Their paths go into the resource manager in
    // BuildMainData, which points at this file with the same local ids, so both must be given the
    // same resources.
    std::vector<StoredObject> objects;
    for (const ScriptResource& resource : resources)
    {
        objects.push_back(resource.stored);
    }
    SerializedFileWriter writer;
    if (!AddStoredObjects(writer, objects, 1, kScriptResourcesFileName))
    {
        return false;
    }
    return WriteFile(writer, bytes, kScriptResourcesFileName);
}

bool BuildMainData(std::vector<uint8_t>& bytes, DataBuildReport* report, const FirstScene* scene,
                   const ScriptResources* resources, const ProjectSettings& settings)
{
    std::vector<BuiltObject> managers;
    // Declared after the managers and so destroyed before them: a record reads through its source
    // manager, which must still exist when the record is deleted.
    std::vector<BuiltObject> records;
    SerializedFileWriter writer;
    if (scene != nullptr)
    {
        FileIdentifier shared;
        shared.pathName = kFirstSharedAssetsFileName;
        for (const StoredObject& asset : scene->sharedAssets)
        {
            if (asset.object != nullptr)
            {
                // Lets scene objects and managers refer to a shared asset that this file does not
                // contain: its instance id is written as the shared assets file and the asset's
                // local id.
                writer.AddExternalObject(asset.object->GetInstanceID(), shared, asset.localID);
            }
        }
        // The lowest id allowed is the one just past the last manager slot, so a scene object
        // cannot take a manager's place, even that of a slot left empty.
        if (!AddStoredObjects(writer, scene->sceneObjects, MainDataLocalID(kGlobalManagerSlotCount), kMainDataFileName))
        {
            return false;
        }
    }
    FileIdentifier defaultResources;
    defaultResources.pathName = kDefaultResourcesPath;
    for (const BuiltinResourceManager::Entry& entry : GetBuiltinResourceManager().GetEntries())
    {
        if (IsReferableDefaultResource(entry))
        {
            // Registered without regard to a scene, because the shader name table and the graphics
            // settings refer to built-in shaders too.
            writer.AddExternalObject(BuiltinReferenceID(entry), defaultResources, entry.localID);
        }
    }
    for (int32_t slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        BuiltObject manager = MakeNewProjectManager(slot);
        if (manager == nullptr)
        {
            // The slot's local id stays unused. Ids come from the slot number and not from a
            // running count, so the later managers keep theirs.
            NoteSkipped(report, std::string("mainData: ") + GetManagerSlotClassName(slot) + " is not registered");
            continue;
        }
        if (IsStandInManager(slot))
        {
            NoteSkipped(report, std::string("mainData: ") + GetManagerSlotClassName(slot) +
                                    " stored as its least record (no fields yet)");
        }
        if (auto* paths = dynamic_cast<ResourceManager*>(manager.get()); paths != nullptr && resources != nullptr)
        {
            FileIdentifier file;
            file.pathName = kScriptResourcesFileName;
            const int32_t fileID = writer.AddExternal(file);
            for (const ScriptResource& resource : *resources)
            {
                std::string lowered = resource.path;
                for (char& c : lowered)
                {
                    // Paths are entered in lower case, so "UI/Icon" becomes "ui/icon". Only A to Z
                    // change, whatever the locale; other bytes, such as those of UTF-8 letters,
                    // stay as they are.
                    c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                }
                paths->AddPath(lowered, fileID, resource.stored.localID);
            }
        }
        // The caller's settings come after the new-project defaults, so they win, and before the
        // manager is handed to the writer. An empty function is allowed and changes nothing.
        if (auto* project = dynamic_cast<GameManager*>(manager.get()); project != nullptr && settings)
        {
            settings(*project);
        }
        Object* stored = manager.get();
        // A manager without a type tree is stored through a record that supplies one. The manager
        // still writes the bytes, so both are kept in their lists until WriteFile has run.
        if (!HasTypeTree(*manager))
        {
            auto* record =
                static_cast<DescribedManagerRecord*>(ProduceObject<DescribedManagerRecord>(kMemBaseObject, 0));
            const bool scripting = manager->ClassIDOfInstance() == MonoManager::kClassID;
            record->SetSource(*manager, GetManagerSlotClassName(slot), scripting ? &DescribeMonoManager : nullptr);
            stored = record;
            records.push_back(BuiltObject(record));
        }
        writer.AddObject(MainDataLocalID(slot), *stored);
        managers.push_back(std::move(manager));
    }
    return WriteFile(writer, bytes, kMainDataFileName);
}

bool BuildDefaultResources(std::vector<uint8_t>& bytes, DataBuildReport* report)
{
    // The skin's fields are written through the script-field serialization; it outlives the
    // resources made here.
    BuiltinSkinFieldWriting fieldWriting;
    std::vector<BuiltObject> resources;
    // Borrowed pointers: the names belong to the resource table and the objects to the list above.
    // It is what findBuilt searches, so a resource can find just those made before it.
    std::vector<std::pair<const char*, Object*>> built;
    const auto findBuilt = [&](const char* name, int32_t classID) -> Object*
    {
        for (const auto& [builtName, object] : built)
        {
            // The name alone can be ambiguous, as the font's entries show, so a caller can add the
            // class id; a negative one accepts the first object of that name.
            if (std::strcmp(builtName, name) == 0 && (classID < 0 || object->ClassIDOfInstance() == classID))
            {
                return object;
            }
        }
        return nullptr;
    };
    // Materials refer to shaders, the skin to its script and textures, and fonts to their textures
    // and materials, so materials and the skin are made after every other resource and fonts last.
    const auto rank = [](const BuiltinResourceManager::Entry& entry)
    {
        return entry.classID == Material::kClassID || entry.classID == MonoBehaviour::kClassID ? 1
               : entry.classID == TextRenderingPrivate::Font::kClassID                         ? 2
                                                                                               : 0;
    };
    std::vector<const BuiltinResourceManager::Entry*> order;
    // Three passes keep the table's order within a rank. The order of making does not affect local
    // ids, which come from the entries.
    for (const int pass : {0, 1, 2})
    {
        for (const BuiltinResourceManager::Entry& entry : GetBuiltinResourceManager().GetEntries())
        {
            if (rank(entry) == pass)
            {
                order.push_back(&entry);
            }
        }
    }
    SerializedFileWriter writer;
    for (const BuiltinResourceManager::Entry* next : order)
    {
        const BuiltinResourceManager::Entry& entry = *next;
        BuiltObject resource = MakeResource(entry, findBuilt, report);
        if (resource == nullptr)
        {
            NoteSkipped(report, std::string(kDefaultResourcesFileName) + ": " + entry.name + " (" +
                                    ClassIDToName(entry.classID) + ") has no class yet");
            continue;
        }
        int16_t scriptType = -1;
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(resource.get()))
        {
            // The behaviour's script is stored in this same file, hence file index 0, and is found
            // by the name MakeResource gave it.
            const int64_t scriptLocalID = GetBuiltinResourceManager().GetResourceLocalID(
                MonoScript::kClassID, behaviour->GetScript() != nullptr ? behaviour->GetScript()->GetName() : "");
            scriptType = writer.AddScriptType(SerializedScriptType{0, scriptLocalID});
        }
        writer.AddObject(entry.localID, *resource, scriptType);
        // Must come before the move below, which leaves the pointer empty.
        built.emplace_back(entry.name, resource.get());
        resources.push_back(std::move(resource));
    }
    // Needs the finished list, since a shader may name one made after it, and must precede the
    // writing so that the stored shaders carry their lists.
    ListBuiltinShaderDependencies(built);
    const bool written = WriteFile(writer, bytes, kDefaultResourcesFileName);
    // Runs after the writing, whether it succeeded or not, because the skin's fields are still
    // needed while the file is written.
    ReleaseBuiltinSkinStyles();
    return written;
}

// Writes a valid file without objects. Nothing can be skipped here, so the report is left unnamed.
bool BuildExtraResources(std::vector<uint8_t>& bytes, DataBuildReport*)
{
    SerializedFileWriter writer;
    return WriteFile(writer, bytes, kExtraResourcesFileName);
}

// Builds the three standing files and adds others for what the caller passes: a null scene,
// resources or laterScenes leaves out the files that belong to it. The first failure ends the work
// with false.
bool BuildDataFolder(const char* folder, DataBuildReport* report, const FirstScene* scene,
                     const ScriptResources* resources, const ProjectSettings& settings, const LaterScenes* laterScenes)
{
    using Build = std::function<bool(std::vector<uint8_t>&)>;

    // The name is a borrowed pointer, so whatever text it points to must outlive the list.
    struct File
    {
        const char* name;
        Build build;
    };

    // The functions capture by reference, which holds because they run inside this call. Position
    // matters from here on: the bytes of files[i] are kept in contents[i].
    std::vector<File> files = {
        {kMainDataFileName,
         [&](std::vector<uint8_t>& bytes)
         {
             return BuildMainData(bytes, report, scene, resources, settings);
         }},
        {kDefaultResourcesFileName,
         [&](std::vector<uint8_t>& bytes)
         {
             return BuildDefaultResources(bytes, report);
         }},
        {kExtraResourcesFileName,
         [&](std::vector<uint8_t>& bytes)
         {
             return BuildExtraResources(bytes, report);
         }},
    };
    if (scene != nullptr)
    {
        files.push_back({kFirstSharedAssetsFileName, [&](std::vector<uint8_t>& bytes)
                         {
                             return BuildFirstSharedAssets(bytes, *scene);
                         }});
    }

    if (resources != nullptr)
    {
        files.push_back({kScriptResourcesFileName, [&](std::vector<uint8_t>& bytes)
                         {
                             return BuildScriptResources(bytes, *resources);
                         }});
    }

    // Every file is built before any is written, so a failed build leaves the folder as it was.
    std::vector<std::vector<uint8_t>> contents(files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (!files[i].build(contents[i]))
        {
            return false;
        }
    }
    std::vector<std::string> laterNames;
    for (size_t i = 0; laterScenes != nullptr && i < laterScenes->size(); ++i)
    {
        // Later scenes count from 1, so the first of them gives level0 and sharedassets1.assets.
        // Names and contents are added in the same order, scene before shared assets, to keep both
        // lists parallel.
        const int32_t index = int32_t(i + 1);
        laterNames.push_back("level" + std::to_string(index - 1));
        laterNames.push_back("sharedassets" + std::to_string(index) + ".assets");
        // Both slots are added before references to them are taken, because growing the vector
        // could move its elements. The last but one is then the scene and the last its shared
        // assets.
        contents.emplace_back();
        contents.emplace_back();
        if (!BuildLaterScene(index, (*laterScenes)[i], contents[contents.size() - 2], contents.back()))
        {
            return false;
        }
    }
    // Done once all names exist: adding another string could move the earlier ones and leave their
    // c_str pointers dangling. The empty build function is never called, as these bytes are
    // already built.
    for (const std::string& name : laterNames)
    {
        files.push_back({name.c_str(), {}});
    }
    const std::string root(folder);
    // Creating the subfolder recursively creates the data folder itself too, so neither has to
    // exist beforehand.
    if (!CreateDirectoryRecursive((root + "/Resources").c_str()))
    {
        ErrorString(("Data builder: could not create the folder " + root + "/Resources").c_str());
        return false;
    }
    for (size_t i = 0; i < files.size(); ++i)
    {
        const std::string path = root + "/" + files[i].name;
        // The bytes go to a neighbouring temporary file that is then renamed, so a write that
        // breaks off does not leave a partial file under the real name. On failure the temporary
        // file is removed and the loop stops; files already renamed stay.
        const std::string temporary = path + ".tmp";
        if (!WriteBytesToFile(contents[i].data(), contents[i].size(), temporary.c_str()) ||
            std::rename(temporary.c_str(), path.c_str()) != 0)
        {
            std::remove(temporary.c_str());
            ErrorString(("Data builder: could not write " + path).c_str());
            return false;
        }
    }
    return true;
}
