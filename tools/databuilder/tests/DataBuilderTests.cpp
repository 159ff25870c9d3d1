/*
 * Data files are built in memory or in a temporary folder and then checked by reading them back.
 * The in-memory tests open the bytes as a serialized file, compare the objects in it with freshly
 * made ones and search the dumper's text. The folder tests load through the real persistent
 * manager, which is process-wide: they create the async read manager before it, map the names they
 * use to the built files where needed, and remove objects and managers again at the end. A test
 * that leaves a manager or a loaded object behind can change the result of the next one.
 */
#include "Platform/Physics/VorlaPhysTestSetup.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Loading/PersistentLoadingBackend.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/GlobalManagerFileSource.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileDump.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaceMap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeManager.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/tests/DataBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The builder's own start-up: the engine's classes, the manager table and the built-in resources.
struct DataBuilderStartup
{
    DataBuilderStartup() { InitializeDataBuilder(); }
};
} // namespace

// The 3D physics kit goes in before the classes start, as the builder itself installs it.
VORLA_TEST_SETUP(TestSetup::FileSystem, VorlaPhys::KitSetup, DataBuilderStartup);

namespace
{

// The object's stream as the writer produces it.
std::vector<uint8_t> WriteStream(Object& object)
{
    // The object is written into a chain of memory blocks and then copied into one flat vector.
    // The transfer flags are those ReadStored uses, so that streams written here can be compared
    // byte for byte with stored ones.
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(kFileTransferFlags);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    // Finishing the writer comes before the length is asked for, because the cached writer may
    // still hold bytes that the blocks have not received.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()), BlockMemoryCacheWriter::kBlockSize);
    // An object with an empty stream skips the copy, as data() of an empty vector need not point
    // anywhere.
    if (!bytes.empty())
    {
        cacher.ReadDirect(bytes.data(), 0, bytes.size());
    }
    return bytes;
}

// Deletes every manager a test made, so each test starts with an empty table.
void DeleteAllManagers()
{
    // The pointers are collected before the first deletion, so the search does not run over a
    // registry that is changing under it.
    std::vector<Object*> managers;
    FindObjectsOfClass(GameManager::kClassID, &managers, false);
    for (Object* manager : managers)
    {
        DeleteObjectNow(manager);
    }
}

std::vector<uint8_t> BuiltMainData()
{
    std::vector<uint8_t> bytes;
    // An ASSERT cannot be used in a function that returns a value. After a failed build the bytes
    // are still returned, and the caller's check of the opened file stops the test.
    EXPECT_TRUE(BuildMainData(bytes));
    return bytes;
}
} // namespace

// The file is checked from two sides, through its object table and through the dumper's text. The
// text is made from the stored type trees alone, so it also proves that the trees describe the
// bytes well enough to decode them.
TEST(DataBuilder, MainDataListsEveryProjectManagerAndRoundTripsThroughTheDumper)
{
    DataBuildReport report;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildMainData(bytes, &report));
    SerializedFilePtr file = OpenBytes(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->HasTypeTrees());
    // An exact count, together with the lookup of each slot below, leaves no room for an extra
    // object in the file.
    ASSERT_EQ(file->GetObjects().size(), size_t(kGlobalManagerSlotCount));

    std::string dump;
    DumpSerializedFile(*file, dump);
    size_t standIns = 0;
    for (int32_t slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        SCOPED_TRACE(GetManagerSlotClassName(slot));
        const SerializedFile::ObjectInfo* info = file->FindObject(MainDataLocalID(slot));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->classID, GetManagerTable().classIDs[slot]);
        // Every object starts at an 8-byte-aligned file offset.
        EXPECT_EQ((file->GetHeader().dataOffset + uint32_t(info->byteStart)) % 8, 0u);
        // Each stored type, stand-ins included, is rooted under its class name.
        EXPECT_NE(dump.find(std::string(GetManagerSlotClassName(slot)) + " Base"), std::string::npos);
        standIns += IsStandInManager(slot) ? 1 : 0;
    }
    EXPECT_EQ(report.skipped.size(), standIns);
    EXPECT_FALSE(IsStandInManager(kNavMeshAreasSlot));
    EXPECT_NE(dump.find("string name = \"Not Walkable\""), std::string::npos);
    // New-project values, decoded by the dumper through the stored trees.
    for (const char* line : {"string m_Version = \"5.0.4f1\"", "float m_TimeScale = 1", "string name = \"Default\"",
                             "string data = \"Ignore Raycast\"", "string data = \"VorlaEngine.dll\"",
                             "string data = \"VorlaEngine.UI.dll\"", "string m_Name = \"Horizontal\"",
                             "int accelerometerFrequency = 60", "map runtimeClassHashes", "map m_Container"})
    {
        EXPECT_NE(dump.find(line), std::string::npos) << line;
    }
}

// For each slot, three streams have to agree: that of a newly made manager, the stored one, and
// that of an object which has read the stored one. The first pair shows that the builder stored
// the new-project values, the second that reading loses nothing. This runs once for each kind of
// read.
TEST(DataBuilder, EachStoredManagerReadsBackIntoAFreshObjectWithEqualValues)
{
    const std::vector<uint8_t> bytes = BuiltMainData();
    SerializedFilePtr file = OpenBytes(bytes);
    ASSERT_NE(file, nullptr);
    for (ReadKind kind : {ReadKind::kBinary, ReadKind::kTypeTreeChecked})
    {
        for (int32_t slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        {
            SCOPED_TRACE(std::string(GetManagerSlotClassName(slot)) +
                         (kind == ReadKind::kBinary ? " binary" : " type-tree"));
            const int32_t classID = GetManagerTable().classIDs[slot];
            // The scripting manager has no checked read of its own yet.
            if (kind == ReadKind::kTypeTreeChecked && classID == MonoManager::kClassID)
            {
                continue;
            }
            std::vector<uint8_t> stored;
            ASSERT_TRUE(file->ReadObjectBytes(MainDataLocalID(slot), stored));
            // This stays empty until the newly made manager has been destroyed. BuiltObject
            // deletes what it holds at the end of each round, so managers do not pile up from slot
            // to slot.
            BuiltObject fresh;
            if (classID == ScriptMapper::kClassID)
            {
                // Its references name the default resource file, so a lone write gives other bytes:
                // the record holds forty entries, the built-in shaders by the names in their texts.
                ASSERT_GE(stored.size(), 4u);
                // The record starts with its entry count, and 40 fits into the first byte.
                EXPECT_EQ(stored[0], 40);
                BuiltObject made = MakeNewProjectManager(slot);
                std::vector<std::string> names;
                for (const auto& entry : static_cast<ScriptMapper&>(*made).GetShaders().GetObjectToName())
                {
                    names.emplace_back(entry.second.c_str());
                }
                // The comparison covers order as well as content, so a shader that is added,
                // renamed or moved in the table needs the same change here.
                EXPECT_EQ(names, (std::vector<std::string>{"Hidden/InternalErrorShader",
                                                           "Standard",
                                                           "Hidden/Camera-DepthNormalTexture",
                                                           "Hidden/Internal-PrePassLighting",
                                                           "Hidden/Internal-PrePassCollectShadows",
                                                           "Hidden/Internal-CombineDepthNormals",
                                                           "Hidden/BlitCopy",
                                                           "Hidden/Internal-Clear",
                                                           "Hidden/Internal-DeferredShading",
                                                           "Hidden/Internal-Flare",
                                                           "Hidden/Internal-Halo",
                                                           "Hidden/CubeCopy",
                                                           "Hidden/CubeBlur",
                                                           "Hidden/CubeBlend",
                                                           "Hidden/Internal-GUITextureClip",
                                                           "Hidden/Internal-GUITextureClipText",
                                                           "Hidden/Internal-GUITexture",
                                                           "GUI/Text Shader",
                                                           "Sprites/Default",
                                                           "UI/Default",
                                                           "UI/Default Font",
                                                           "Unlit/ReflectionProbe",
                                                           "Unlit/Color",
                                                           "Hidden/GIDebug/TextureUV",
                                                           "Hidden/GIDebug/UV1sAsPositions",
                                                           "Legacy Shaders/Diffuse",
                                                           "Nature/Terrain/Diffuse",
                                                           "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass",
                                                           "Nature/Terrain/Standard",
                                                           "Hidden/TerrainEngine/Splatmap/Standard-AddPass",
                                                           "Nature/Terrain/Specular",
                                                           "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
                                                           "Hidden/TerrainEngine/Splatmap/Specular-Base",
                                                           "Hidden/TerrainEngine/Details/WavingDoublePass",
                                                           "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                                           "Hidden/TerrainEngine/Details/Vertexlit",
                                                           "Nature/Soft Occlusion Bark",
                                                           "Nature/Soft Occlusion Leaves",
                                                           "Hidden/TerrainEngine/TreeImposter",
                                                           "Hidden/TerrainEngine/BillboardTree"}));
                continue;
            }
            if (classID == GraphicsSettings::kClassID)
            {
                // It names the built-in lighting shaders of the default resource file, so a lone
                // write gives other bytes, as for the shader name table.
                BuiltObject made = MakeNewProjectManager(slot);
                const auto& settings = static_cast<GraphicsSettings&>(*made);
                // Each reference gets two checks. Equality alone would also hold if the lookup of
                // the name and the stored reference were both 0, so the second check demands a
                // real id.
                EXPECT_EQ(settings.GetLegacyDeferredShaderSettings().shader.GetInstanceID(),
                          DefaultResourceReferenceID("Internal-PrePassLighting.shader"));
                EXPECT_NE(settings.GetLegacyDeferredShaderSettings().shader.GetInstanceID(), 0);
                EXPECT_EQ(settings.GetDeferredShaderSettings().shader.GetInstanceID(),
                          DefaultResourceReferenceID("Internal-DeferredShading.shader"));
                EXPECT_NE(settings.GetDeferredShaderSettings().shader.GetInstanceID(), 0);
                continue;
            }
            // Made and gone before the fresh object: only one scripting manager may exist.
            EXPECT_EQ(WriteStream(*MakeNewProjectManager(slot)), stored);
            fresh.reset(CreateObjectByClassID(classID, 0, kMemBaseObject));
            ASSERT_NE(fresh, nullptr);
            // The tree comes from the file and not from the class, so the checked read follows the
            // layout that was really stored.
            ReadStored(*fresh, stored, file->GetTypeTreeOfObject(MainDataLocalID(slot)), kind);
            // Written again, the read object gives the stored bytes: every value came back.
            EXPECT_EQ(WriteStream(*fresh), stored);
            // Equal bytes do not show that the values are the intended ones. These casts pick out
            // a few managers and ask them for known values through their own lookups; for the
            // other classes the pointer is null and the block is skipped.
            if (auto* tags = dynamic_cast<TagManager*>(fresh.get()))
            {
                EXPECT_EQ(tags->TagOfName("Player"), 6);
                EXPECT_EQ(tags->LayerOfName("Water"), 4);
                EXPECT_EQ(tags->SortingLayerOrderOfID(0), 0);
            }
            if (auto* input = dynamic_cast<InputManager*>(fresh.get()))
            {
                EXPECT_FALSE(input->GetAxes().empty());
            }
            if (auto* build = dynamic_cast<BuildSettings*>(fresh.get()))
            {
                EXPECT_EQ(build->version, EngineString("5.0.4f1"));
            }
            if (auto* areas = dynamic_cast<NavMeshAreas*>(fresh.get()))
            {
                EXPECT_STREQ(areas->GetArea(0).name.c_str(), "Walkable");
                EXPECT_STREQ(areas->GetArea(2).name.c_str(), "Jump");
                // Area 2 costs twice as much as a plain one, and area 31, the last one looked at,
                // has the cost of 1.
                EXPECT_EQ(areas->GetAreaCost(2), 2.0f);
                EXPECT_EQ(areas->GetAreaCost(31), 1.0f);
            }
        }
    }
    DeleteAllManagers();
}

// Local ids are a fixed contract here: a built-in resource is found by the file's path and its
// local id, so an object that moves to another id is lost to whatever refers to it. The test
// therefore spells out ids and classes as literals instead of taking them from the builder's
// table.
TEST(DataBuilder, DefaultResourcesHoldTheScriptAssetsUnderTheirFixedLocalIDs)
{
    DataBuildReport report;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildDefaultResources(bytes, &report));
    SerializedFilePtr file = OpenBytes(bytes);
    ASSERT_NE(file, nullptr);

    const struct
    {
        int64_t localID;
        const char* className;
    } scripts[] = {{11998, "DeveloperConsole"}, {11999, "UserAuthorizationDialog"}, {12001, "GUISkin"}};

    // The scripts, the five generated meshes (cube, quad and the three light volumes), the error, standard,
    // depth-normals, depth-normals combine, both lighting, shadow-collection, copy, clear, flare, halo, sprite, font,
    // three GUI and two canvas shaders, the sprite material, the built-in font with its texture and material, the GUI
    // skin and its 26 textures, the three cube shaders of the reflection probes and the probe display shader, the
    // spot lights' soft cookie, the GI debug view's three shaders, the eight terrain shaders, the three detail shaders
    // and the four tree shaders.
    ASSERT_EQ(file->GetObjects().size(), std::size(scripts) + 27 + 1 + 26 + 4 + 1 + 3 + 8 + 3 + 4);
    EXPECT_EQ(file->GetClassID(11000), MonoBehaviour::kClassID);
    EXPECT_EQ(file->GetClassID(9000), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(9001), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(9002), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(10102), TextRenderingPrivate::Font::kClassID);
    EXPECT_EQ(file->GetClassID(10103), Texture2D::kClassID);
    EXPECT_EQ(file->GetClassID(10100), Material::kClassID);
    EXPECT_EQ(file->GetClassID(10101), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(10754), Material::kClassID);
    EXPECT_EQ(file->GetClassID(17), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(62), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(66), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(68), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(10753), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(102), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(105), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(10770), Shader::kClassID);
    EXPECT_EQ(file->GetClassID(10782), Shader::kClassID);
    for (const auto& script : scripts)
    {
        SCOPED_TRACE(script.className);
        std::vector<uint8_t> stored;
        ASSERT_TRUE(file->ReadObjectBytes(script.localID, stored));
        EXPECT_EQ(file->GetClassID(script.localID), MonoScript::kClassID);
        BuiltObject fresh(CreateObjectByClassID(MonoScript::kClassID, 0, kMemTextAsset));
        // No type tree is needed for the binary read, so null is passed.
        ReadStored(*fresh, stored, nullptr, ReadKind::kBinary);
        auto* read = dynamic_cast<MonoScript*>(fresh.get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetScriptClassName(), EngineString(script.className));
        EXPECT_EQ(read->GetNamespace(), EngineString("VorlaEngine"));
    }

    // The generated meshes, read back through both reads.
    const struct
    {
        int64_t localID;
        uint32_t vertexCount;
        // The cube has 24 vertices and not 8, because each of its 6 faces has 4 corners of its own
        // and with them its own normals. Extents are half sizes: 0.5 means one unit wide, and the
        // flat quad has 0 in z.
        Vector3f extent;
    } meshes[] = {{10202, 24, {0.5f, 0.5f, 0.5f}}, {10210, 4, {0.5f, 0.5f, 0.0f}}};

    std::string dump;
    DumpSerializedFile(*file, dump);
    for (const auto& expected : meshes)
    {
        SCOPED_TRACE(expected.localID);
        std::vector<uint8_t> stored;
        ASSERT_TRUE(file->ReadObjectBytes(expected.localID, stored));
        EXPECT_EQ(file->GetClassID(expected.localID), Mesh::kClassID);
        EXPECT_NE(dump.find("object " + std::to_string(expected.localID) + ": class 43 (Mesh)"), std::string::npos);
        for (ReadKind kind : {ReadKind::kBinary, ReadKind::kTypeTreeChecked})
        {
            BuiltObject fresh(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
            ReadStored(*fresh, stored, file->GetTypeTreeOfObject(expected.localID), kind);
            auto* mesh = dynamic_cast<Mesh*>(fresh.get());
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(mesh->GetVertexCount(), expected.vertexCount);
            // The mask is compared as a whole, so a channel too many fails just as a missing one
            // does.
            EXPECT_EQ(mesh->GetChannelMask(), ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal) |
                                                  ChannelBit(kShaderChannelTexCoord0));
            EXPECT_FLOAT_EQ(mesh->GetLocalAABB().m_Extent.x, expected.extent.x);
            EXPECT_FLOAT_EQ(mesh->GetLocalAABB().m_Extent.y, expected.extent.y);
            EXPECT_FLOAT_EQ(mesh->GetLocalAABB().m_Extent.z, expected.extent.z);
            EXPECT_FLOAT_EQ(mesh->GetLocalAABB().m_Center.x, 0.0f);
        }
    }
    EXPECT_NE(dump.find("TypelessData m_DataSize"), std::string::npos);

    // Entries this build cannot make yet are named, not silently dropped.
    bool textureSkipped = false;
    bool fontSkipped = false;
    for (const std::string& line : report.skipped)
    {
        // The flags gather over all lines of the report: one texture has to be named as skipped,
        // while the font and the soft cookie must not appear.
        textureSkipped |= line.find("WarningSign.psd (Texture2D)") != std::string::npos;
        EXPECT_EQ(line.find("Soft.psd"), std::string::npos) << line;
        fontSkipped |= line.find("Arial.ttf") != std::string::npos;
    }
    EXPECT_TRUE(textureSkipped);
    EXPECT_FALSE(fontSkipped) << "the built-in font, its texture and its material are made";

    // The soft cookie: 64 x 64, brightest at the centre, nothing at the corners.
    {
        std::vector<uint8_t> stored;
        ASSERT_TRUE(file->ReadObjectBytes(10001, stored));
        EXPECT_EQ(file->GetClassID(10001), Texture2D::kClassID);
        BuiltObject fresh(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        ReadStored(*fresh, stored, nullptr, ReadKind::kBinary);
        auto* cookie = dynamic_cast<Texture2D*>(fresh.get());
        ASSERT_NE(cookie, nullptr);
        ASSERT_EQ(cookie->GetDataWidth(), 64);
        ASSERT_EQ(cookie->GetDataHeight(), 64);
        // In a 64 x 64 image, (32, 32) is one of the four texels around the exact centre. The
        // light's shape is kept in the alpha channel.
        const float centre = cookie->GetPixel(0, 32, 32).a;
        EXPECT_GT(centre, 0.99f);
        // Steps of 7 visit 0, 7, up to 63, ten positions on each axis and 100 texels in all, the
        // four corners among them.
        for (int y = 0; y < 64; y += 7)
        {
            for (int x = 0; x < 64; x += 7)
            {
                EXPECT_LE(cookie->GetPixel(0, x, y).a, centre) << x << " " << y;
            }
        }
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 0}, std::pair{0, 63}, std::pair{63, 63}})
        {
            // The corners must be exactly 0, not merely dark.
            EXPECT_EQ(cookie->GetPixel(0, x, y).a, 0.0f);
        }
    }

    // The extra resources make a valid file that can be opened although it holds no object.
    std::vector<uint8_t> extra;
    ASSERT_TRUE(BuildExtraResources(extra));
    SerializedFilePtr extraFile = OpenBytes(extra);
    ASSERT_NE(extraFile, nullptr);
    EXPECT_TRUE(extraFile->GetObjects().empty());
}

// The texture entries come from the built-in resource table, filtered by name, and each is read
// back from the built file through its stored type tree.
TEST(DataBuilder, SkinTexturesAreSmallBorderedImagesUnderTheirTableNames)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildDefaultResources(bytes));
    SerializedFilePtr file = OpenBytes(bytes);
    ASSERT_NE(file, nullptr);
    int found = 0;
    for (const BuiltinResourceManager::Entry& entry : GetBuiltinResourceManager().GetEntries())
    {
        // Nine characters are the length of "GameSkin/", so the comparison covers just the prefix.
        if (entry.classID != Texture2D::kClassID || std::strncmp(entry.name, "GameSkin/", 9) != 0)
        {
            continue;
        }
        SCOPED_TRACE(entry.name);
        ++found;
        std::vector<uint8_t> stored;
        ASSERT_TRUE(file->ReadObjectBytes(entry.localID, stored));
        ASSERT_EQ(file->GetClassID(entry.localID), Texture2D::kClassID);
        BuiltObject fresh(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
        ReadStored(*fresh, stored, file->GetTypeTreeOfObject(entry.localID), ReadKind::kTypeTreeChecked);
        auto* texture = dynamic_cast<Texture2D*>(fresh.get());
        ASSERT_NE(texture, nullptr);
        // The stored name is the whole table name with its prefix, not only the part after the
        // slash.
        EXPECT_EQ(std::string(texture->GetName()), entry.name);
        ASSERT_GE(texture->GetDataWidth(), 6);
        ASSERT_GE(texture->GetDataHeight(), 6);
        const ColorRGBAf corner = texture->GetPixel(0, 0, 0);
        // For the smallest size allowed, 6 x 6, this is the texel at (3, 3), well inside a border.
        // It has to be mostly opaque and to differ from the corner.
        const ColorRGBAf middle = texture->GetPixel(0, texture->GetDataWidth() / 2, texture->GetDataHeight() / 2);
        EXPECT_GT(middle.a, 0.5f);
        EXPECT_FALSE(corner == middle) << "the edge differs from the inside";
    }
    // Without the count, a filter that matched nothing would let the loop pass without checking
    // one texture.
    EXPECT_EQ(found, 26);
}

// Geometry is tested from the triangles themselves: their number, the side they face and, for the
// two spheres, how far each face lies from the centre. A volume smaller than its unit shape would
// cut off part of what it has to enclose.
TEST(DataBuilder, LightVolumeMeshesEncloseTheirUnitShapes)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildDefaultResources(bytes));
    SerializedFilePtr file = OpenBytes(bytes);
    ASSERT_NE(file, nullptr);

    struct Case
    {
        const char* name;
        uint32_t faces;
        bool sphere;
    };

    // The face counts follow from the shapes: 20 for the icosahedron; 320 = 20 x 4 x 4, as each of
    // two subdivisions turns a triangle into four; and 6 for the pyramid, from four sides and a
    // square base of two triangles.
    const Case cases[] = {{"icosahedron.fbx", 20, true}, {"icosphere.fbx", 320, true}, {"pyramid.fbx", 6, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mesh is looked up by name in the resource table, which supplies the local id. A name
        // that is not there leaves null and ends the test at the assertion.
        const BuiltinResourceManager::Entry* entry = nullptr;
        for (const BuiltinResourceManager::Entry& candidate : GetBuiltinResourceManager().GetEntries())
        {
            if (candidate.classID == Mesh::kClassID && std::strcmp(candidate.name, c.name) == 0)
            {
                entry = &candidate;
            }
        }
        ASSERT_NE(entry, nullptr);
        std::vector<uint8_t> stored;
        ASSERT_TRUE(file->ReadObjectBytes(entry->localID, stored));
        BuiltObject fresh(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        ReadStored(*fresh, stored, file->GetTypeTreeOfObject(entry->localID), ReadKind::kTypeTreeChecked);
        auto* mesh = dynamic_cast<Mesh*>(fresh.get());
        ASSERT_NE(mesh, nullptr);
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        mesh->GetTriangles(triangles);
        // Each face takes three indices, so the icosahedron has 60 and the icosphere 960.
        ASSERT_EQ(triangles.size(), size_t(c.faces) * 3);
        const MeshChannelPointerConst positions =
            mesh->GetChannelPointerConst(kShaderChannelVertex, kChannelFormatFloat, 3);
        ASSERT_NE(positions.pointer, nullptr);
        auto position = [&](int32_t index)
        {
            Vector3f p;
            // Positions are found by stride, since other channels may lie between them, and are
            // copied out byte by byte so that no alignment has to be assumed.
            std::memcpy(&p, positions.pointer + size_t(index) * positions.stride, sizeof(p));
            return p;
        };
        // The reference point must lie strictly inside. The origin serves for the spheres, but it
        // is the pyramid's apex and lies on its side faces, where the product below would be 0;
        // halfway up the axis it is positive.
        const Vector3f inside = c.sphere ? Vector3f(0, 0, 0) : Vector3f(0, 0, 0.5f);
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f a = position(triangles[t]);
            // The cross product of two edges gives the normal, and its sign depends on the order
            // of the indices. On the pyramid's base at z = 1 an outward normal is (0, 0, 1):
            // corner (1, 1, 1) less the inside point gives (1, 1, 0.5) and a product of 0.5.
            // Reversed winding would give -0.5.
            const Vector3f normal = Normalize(Cross(position(triangles[t + 1]) - a, position(triangles[t + 2]) - a));
            // Wound like the cube's faces: the normal points away from the inside.
            EXPECT_GT(Dot(normal, a - inside), 0.0f) << "face " << t / 3;
            if (c.sphere)
            {
                // With a unit normal, this product is the distance of the face's plane from the
                // origin. At least 1 for each face means that the unit sphere fits inside.
                // Checking the corners would not be enough: an icosahedron with its corners at
                // distance 1 has its faces only about 0.79 away.
                EXPECT_GE(Dot(normal, a), 1.0f) << "face " << t / 3;
            }
        }
        if (!c.sphere)
        {
            // The starting values lie outside the expected range of 0 to 1, so the first vertex
            // replaces them.
            float minZ = 10.0f;
            float maxZ = -10.0f;
            float maxSide = 0.0f;
            for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v)
            {
                const Vector3f p = position(int32_t(v));
                minZ = std::min(minZ, p.z);
                maxZ = std::max(maxZ, p.z);
                maxSide = std::max({maxSide, std::fabs(p.x), std::fabs(p.y)});
                // Vertices on the far plane have to be the corners of the square, with x and y
                // both at -1 or 1. The comparisons are exact, which works because 0 and 1 are
                // exact as floats.
                if (p.z == 1.0f)
                {
                    EXPECT_EQ(std::fabs(p.x), 1.0f);
                    EXPECT_EQ(std::fabs(p.y), 1.0f);
                }
            }
            EXPECT_EQ(minZ, 0.0f) << "the apex sits at the origin";
            EXPECT_EQ(maxZ, 1.0f);
            EXPECT_EQ(maxSide, 1.0f);
        }
    }
}

// Two builds are compared: one into an empty folder, which must leave complete files and no
// temporary ones, and one that cannot finish, which must not touch what was there.
TEST(DataBuilder, FolderGetsAllThreeFilesAndAFailedBuildKeepsTheOldOnes)
{
    const std::filesystem::path root = std::filesystem::path(testing::TempDir()) / "vorla-data-builder";
    std::filesystem::remove_all(root);
    ASSERT_TRUE(BuildDataFolder(root.c_str()));
    for (const char* name : {kMainDataFileName, kDefaultResourcesFileName, kExtraResourcesFileName})
    {
        SCOPED_TRACE(name);
        std::ifstream in(root / name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(OpenBytes(bytes), nullptr);
        // The temporary name is the final one with ".tmp" added; such a file left over would mean
        // that a step after writing did not happen.
        EXPECT_FALSE(std::filesystem::exists(root / (std::string(name) + ".tmp")));
    }

    // A plain file where the "Resources" folder belongs: the build fails and "mainData" is kept.
    const std::filesystem::path blocked = root / "blocked";
    std::filesystem::create_directories(blocked);
    // A folder cannot be made where a file of that name already stands, so this build fails
    // whatever rights the user has, even as root.
    std::ofstream(blocked / "Resources") << "not a folder";
    std::ofstream(blocked / kMainDataFileName) << "old";
    EXPECT_FALSE(BuildDataFolder(blocked.c_str()));
    std::ifstream kept(blocked / kMainDataFileName);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    // The old text proves that "mainData" was neither replaced nor emptied, although it could have
    // been written by itself.
    EXPECT_EQ(text, "old");
    std::filesystem::remove_all(root);
}

TEST(DataBuilder, TwoStoredObjectsOfOneLocalIDFailTheFileWithAMessageNamingIt)
{
    BuiltObject first(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
    BuiltObject second(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    FirstScene scene;
    // Local ids 2, 3 and 3 are given. The clash is between `second` and the repeated `first`, so
    // it is the id that has to be unique.
    scene.sharedAssets = {StoredObject{2, first.get(), 0}, StoredObject{3, second.get(), 0},
                          StoredObject{3, first.get(), 0}};
    // The marker bytes show at the end that a failed build leaves the caller's vector as it was.
    std::vector<uint8_t> bytes{1, 2, 3};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The result is kept and not checked at once, so that both captures have ended before a
    // failing check prints its message.
    const bool built = BuildFirstSharedAssets(bytes, scene);
    const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_FALSE(built);
    EXPECT_NE(console.find("sharedassets0.assets: two objects share local id 3"), std::string::npos) << console;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

// This runs the whole start-up path for the managers: the file is written to disk, opened by the
// persistent manager, preloaded and loaded, and then each slot of the manager table is examined.
TEST(DataBuilder, MainDataLoadsAllEighteenProjectManagers)
{
    // A manager left over from an earlier test would fill its slot and could pass for one loaded
    // from the file.
    DeleteAllManagers();
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vorla-built";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(BuildDataFolder(folder.c_str()));

    struct Store
    {
        std::string path;
    } store{(folder / kMainDataFileName).string()};

    // The real persistent manager opens the written file and reads the managers from it.
    AsyncReadManager::Create();
    InitPersistentManager();
    SetGlobalManagerFileSource(nullptr);

    EXPECT_EQ(ListGlobalManagersInFile(store.path.c_str()).size(), size_t(kGlobalManagerSlotCount));
    EXPECT_EQ(std::string(PreloadGlobalManagers(store.path.c_str()).c_str()), "");
    // Both channels are watched: the returned text has to be empty, and the console must not hold
    // a load failure that was only logged.
    testing::internal::CaptureStdout();
    const EngineString problems = PlayerLoadGlobalManagers(store.path.c_str());
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(problems.c_str()), "");
    EXPECT_EQ(console.find("Loading manager failed"), std::string::npos) << console;
    for (int32_t slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        SCOPED_TRACE(GetManagerSlotClassName(slot));
        GameManager* manager = GetManagerBySlot(slot);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->ClassIDOfInstance(), GetManagerTable().classIDs[slot]);
        // Read from the file, not made from code.
        EXPECT_GT(manager->GetInstanceID(), 0);
    }
    ASSERT_NE(GetTagManager(), nullptr);
    EXPECT_EQ(GetTagManager()->TagOfName("MainCamera"), 5);
    ASSERT_NE(GetTimeManager(), nullptr);
    // A fixed step of 0.02 seconds means 50 steps in a second.
    EXPECT_FLOAT_EQ(GetTimeManager()->GetFixedDeltaTime(), 0.02f);

    // Teardown reverses the start-up: the managers go first, then the persistent manager they were
    // loaded through, then the async reads, and last the files on disk.
    DeleteAllManagers();
    CleanupPersistentManager();
    AsyncReadManager::Destroy();
    std::filesystem::remove_all(folder);
}

TEST(DataBuilder, BuiltInMeshesLoadThroughThePersistentManager)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vorla-built-meshes";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(BuildDataFolder(folder.c_str()));

    AsyncReadManager::Create();
    InitPersistentManager();
    const char* const path = "library/vorla default resources";
    // The path is a logical name and not a place on disk. Instance ids are asked for under this
    // name, and the remap sends the reads to the built file; without it the name would not lead to
    // the temporary folder.
    GetPersistentManager().SetPathRemap(path, (folder / kDefaultResourcesFileName).c_str());

    const struct
    {
        int64_t localID;
        uint32_t vertexCount;
        float extentZ;
    } meshes[] = {{10202, 24, 0.5f}, {10210, 4, 0.0f}};

    for (const auto& expected : meshes)
    {
        SCOPED_TRACE(expected.localID);
        const InstanceID id = GetPersistentManager().GetInstanceIDForPathAndLocalID(path, expected.localID);
        auto* mesh = dynamic_cast<Mesh*>(GetPersistentManager().LoadObject(id));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetVertexCount(), expected.vertexCount);
        EXPECT_FLOAT_EQ(mesh->GetLocalAABB().m_Extent.x, 0.5f);
        EXPECT_FLOAT_EQ(mesh->GetLocalAABB().m_Extent.y, 0.5f);
        EXPECT_FLOAT_EQ(mesh->GetLocalAABB().m_Extent.z, expected.extentZ);
        EXPECT_NE(mesh->GetRuntimeHandle(), 0u) << "loaded meshes take a run-time handle";
        // Each mesh is deleted while the persistent manager still exists, so that no loaded object
        // keeps an id which a later manager hands out again.
        DeleteObjectNow(mesh);
    }
    CleanupPersistentManager();
    AsyncReadManager::Destroy();
    std::filesystem::remove_all(folder);
}

// Loading the material shows whether a reference between two objects of one file survives: its
// stored shader link has to come back as the very instance id that the path and local id 10753
// give.
TEST(DataBuilder, DefaultSpriteMaterialLoadsWithTheSpriteShader)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vorla-built-sprite-material";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(BuildDataFolder(folder.c_str()));

    AsyncReadManager::Create();
    InitPersistentManager();
    const char* const path = "library/vorla default resources";
    GetPersistentManager().SetPathRemap(path, (folder / kDefaultResourcesFileName).c_str());
    const InstanceID id = GetPersistentManager().GetInstanceIDForPathAndLocalID(path, 10754);
    auto* material = dynamic_cast<Material*>(GetPersistentManager().LoadObject(id));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Sprites-Default.mat");
    const InstanceID shaderID = GetPersistentManager().GetInstanceIDForPathAndLocalID(path, 10753);
    EXPECT_EQ(material->GetShaderPPtr(), shaderID);
    DeleteObjectNow(material);
    // The material's load brought its shader; it goes with the persistent manager's files.
    if (Object* shader = FindLoadedObject(shaderID))
    {
        DeleteObjectNow(shader);
    }
    CleanupPersistentManager();
    AsyncReadManager::Destroy();
    std::filesystem::remove_all(folder);
}

// A stored shader finds the shaders it names only in its own list, so a built-in shader's list must
// name the built-in shaders its dependencies and fallback resolve to, old names included.
TEST(DataBuilder, BuiltInShadersListTheShadersTheyName)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vorla-built-shader-dependencies";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(BuildDataFolder(folder.c_str()));

    AsyncReadManager::Create();
    InitPersistentManager();
    const char* const path = "library/vorla default resources";
    GetPersistentManager().SetPathRemap(path, (folder / kDefaultResourcesFileName).c_str());
    // The lambda turns a table name into an instance id and gives 0 for a name that is not in the
    // table, which the assertions below catch. The class is compared too, so an entry of another
    // class with the same name cannot be taken.
    const auto idOf = [&](const char* name)
    {
        for (const BuiltinResourceManager::Entry& entry : GetBuiltinResourceManager().GetEntries())
        {
            if (entry.classID == Shader::kClassID && std::strcmp(entry.name, name) == 0)
            {
                return GetPersistentManager().GetInstanceIDForPathAndLocalID(path, entry.localID);
            }
        }
        return InstanceID(0);
    };
    const InstanceID standard = idOf("Terrain-Standard.shader");
    const InstanceID addPass = idOf("Terrain-Standard-AddPass.shader");
    const InstanceID diffuse = idOf("Legacy-Diffuse.shader");
    ASSERT_NE(standard, 0);
    ASSERT_NE(addPass, 0);
    ASSERT_NE(diffuse, 0);
    auto* shader = dynamic_cast<Shader*>(GetPersistentManager().LoadObject(standard));
    ASSERT_NE(shader, nullptr);
    std::vector<int32_t> listed = shader->GetDependencies();
    // Both lists are sorted because only their content counts: the ids depend on the order in
    // which the manager hands them out. Comparing whole vectors also rejects an extra or repeated
    // shader.
    std::sort(listed.begin(), listed.end());
    std::vector<int32_t> expected{addPass, diffuse};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    // The plain diffuse shader names nothing and lists nothing.
    auto* plain = dynamic_cast<Shader*>(GetPersistentManager().LoadObject(diffuse));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->GetDependencies().empty());
    for (InstanceID id : {standard, addPass, diffuse})
    {
        // The test itself asked for two of these three shaders. The add-pass one is in memory only
        // if a load brought it along, so each is looked up before it is deleted.
        if (Object* loaded = FindLoadedObject(id))
        {
            DeleteObjectNow(loaded);
        }
    }
    CleanupPersistentManager();
    AsyncReadManager::Destroy();
    std::filesystem::remove_all(folder);
}

// A small scene goes the whole way round: made in code, stored in a data folder, destroyed, and
// loaded again as the player would load it. The text asset travels in the shared assets file, the
// game object and its transform in the scene.
TEST(DataBuilder, FirstSceneLoadsThroughThePersistentManager)
{
    DeleteAllManagers();
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vorla-built-scene";
    std::filesystem::remove_all(folder);

    Vorla::GameObject& root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
    auto* text = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemBaseObject));
    ASSERT_NE(text, nullptr);
    text->SetName("Greeting");
    text->SetScript("hello");
    FirstScene scene;
    // The transform is an object of its own in the file, with its own local id, so it is listed
    // beside its game object.
    scene.sceneObjects = {{100, &root}, {101, root.GetTransform()}};
    scene.sharedAssets = {{2, text}};
    ASSERT_TRUE(BuildDataFolder(folder.c_str(), nullptr, &scene));
    // The originals must be gone before the load. Otherwise the searches below would find them as
    // well, and the counts of one would fail or a check might look at the wrong object.
    DestroyObjectChecked(&root, false);
    DeleteObjectNow(text);

    LoadBuiltFirstScene(folder);

    std::vector<Object*> gameObjects;
    FindObjectsOfClass(Vorla::GameObject::kClassID, &gameObjects, false);
    // The engine's own hidden game objects (the renderers' static-batch identity) are not the scene's.
    std::erase_if(gameObjects, [](Object* object) { return object->GetHideFlags() != 0; });
    ASSERT_EQ(gameObjects.size(), 1u);
    auto& loaded = static_cast<Vorla::GameObject&>(*gameObjects[0]);
    EXPECT_STREQ(loaded.GetName(), "Root");
    ASSERT_NE(loaded.GetTransform(), nullptr);
    // The link has to hold in both directions: the transform was reached from the game object and
    // must point back at that same one.
    EXPECT_EQ(loaded.GetTransform()->GetGameObjectPtr(), &loaded);
    // Scene objects get fresh ids, not persistent ones; the preloaded asset came from its file.
    EXPECT_FALSE(loaded.IsPersistent());
    std::vector<Object*> texts;
    FindObjectsOfClass(TextAsset::kClassID, &texts, false);
    // Shaders are text assets too; the default sprite material brings its shader.
    std::erase_if(texts, [](Object* object) { return object->ClassIDOfInstance() != TextAsset::kClassID; });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(static_cast<TextAsset*>(texts[0])->GetScript(), "hello");
    EXPECT_TRUE(texts[0]->IsPersistent());

    // The scene's objects and the backend go first. What is still loaded from the three files is
    // deleted while the persistent manager can list it, and only then is that manager removed.
    DestroyObjectChecked(&loaded, false);
    DeleteObjectNow(texts[0]);
    RemovePersistentLoadingBackend();
    DeleteAllManagers();
    // The default sprite material and its shader came with the scene.
    DeleteObjectsLoadedFrom({kMainDataFileName, kFirstSharedAssetsFileName, kDefaultResourcesPath});
    CleanupPersistentManager();
    AsyncReadManager::Destroy();
    std::filesystem::remove_all(folder);
}

TEST(DataBuilder, StoredMaterialsShowTheirSavedPropertiesInTheDump)
{
    Material* material = Material::NewMaterial(4, kMemBaseObject);
    ASSERT_NE(material, nullptr);
    material->SetName("Stored");
    // The values go straight into the saved property sheet, so names can be used that no shader
    // declares. The invented names cannot turn up in the dump from anywhere else.
    VorlaPropertySheet& saved = material->GetWritableSavedProperties();
    saved.m_Floats[FastPropertyName("_DumpedFloat")] = 0.5f;
    saved.m_Colors[FastPropertyName("_DumpedColor")] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    // Indexing creates the texture entry with its default values; only the scale is then changed,
    // and no texture is assigned.
    saved.m_TexEnvs[FastPropertyName("_DumpedTex")].m_Scale = Vector2f(2.0f, 2.0f);
    SerializedFileWriter writer;
    ASSERT_TRUE(writer.AddObject(1, *material));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    // With the material deleted before the file is opened, the dump can only draw on the stored
    // bytes.
    DeleteObjectNow(material);

    SerializedFilePtr file = OpenBytes(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetClassID(1), Material::kClassID);
    std::string dump;
    DumpSerializedFile(*file, dump);
    for (const char* text : {"class 21 (Material)", "m_SavedProperties", "m_TexEnvs", "_DumpedFloat", "_DumpedColor",
                             "_DumpedTex", "m_CustomRenderQueue"})
    {
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    }
}

// The font is tested up to a drawn glyph, because loading alone would not show that the embedded
// font data can be used. Its references to texture and material are compared with the ids that the
// fixed local ids 10103 and 10100 give.
TEST(DataBuilder, BuiltInFontLoadsOpensItsFaceFromMemoryAndRendersA)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vorla-built-font";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(BuildDataFolder(folder.c_str()));

    AsyncReadManager::Create();
    InitPersistentManager();
    const char* const path = "library/vorla default resources";
    GetPersistentManager().SetPathRemap(path, (folder / kDefaultResourcesFileName).c_str());
    const InstanceID id = GetPersistentManager().GetInstanceIDForPathAndLocalID(path, 10102);
    auto* font = dynamic_cast<TextRenderingPrivate::Font*>(GetPersistentManager().LoadObject(id));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->GetFontSize(), 16);
    EXPECT_FALSE(font->GetFields().m_FontData.empty()) << "Liberation Sans embedded";
    // One entry in the face map shows that the stored data was accepted as a font face.
    EXPECT_EQ(font->GetFaceMap().size(), 1u) << "the face opened from memory";
    EXPECT_EQ(font->GetFields().m_FontNames[0], "Liberation Sans");
    EXPECT_GT(font->GetAscent(), 0.0f);
    TextRenderingPrivate::RenderedGlyph glyph;
    // The letter is drawn at 16, the size the font itself reports. It must give pixels and a
    // positive advance, which a missing glyph might not.
    ASSERT_TRUE(font->RenderGlyph(u'A', 16, 0, glyph));
    EXPECT_NE(glyph.pixels, nullptr);
    EXPECT_GT(glyph.advance, 0.0f);
    const InstanceID textureID = GetPersistentManager().GetInstanceIDForPathAndLocalID(path, 10103);
    const InstanceID materialID = GetPersistentManager().GetInstanceIDForPathAndLocalID(path, 10100);
    EXPECT_EQ(font->GetFields().m_Texture.GetInstanceID(), textureID);
    EXPECT_EQ(font->GetDefaultMaterial().GetInstanceID(), materialID);
    DeleteObjectNow(font);
    // The font's load can bring its texture, its material and the shader at local id 10101. Each
    // is deleted if it is there, before the persistent manager goes.
    for (InstanceID loaded :
         {textureID, materialID, GetPersistentManager().GetInstanceIDForPathAndLocalID(path, 10101)})
    {
        if (Object* object = FindLoadedObject(loaded))
        {
            DeleteObjectNow(object);
        }
    }
    CleanupPersistentManager();
    AsyncReadManager::Destroy();
    std::filesystem::remove_all(folder);
}
