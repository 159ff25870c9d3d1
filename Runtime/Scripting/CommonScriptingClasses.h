/*
 * Turns lists of names into a table of script class and method handles. The same rows are expanded
 * once here to declare the members and once in Init to look them up, so a declaration can't drift
 * from its lookup. A fresh table holds nulls; Init has to run before a handle is of use, and Clear
 * takes the table back to nulls. A missing entry stays null after Init, required or not, so code
 * that uses a handle has to allow for null. The two free functions do a single lookup outside the
 * table and report a miss at once.
 */
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The managed classes and methods native code uses by handle, looked up by name once the assemblies
// are loaded. Rows: member, assembly, namespace, class (, method), required.
#define VORLA_COMMON_SCRIPTING_CLASSES(CLASS)                                                                          \
    CLASS(monoBehaviour, "VorlaEngine.dll", "VorlaEngine", "MonoBehaviour", true)                                      \
    CLASS(component, "VorlaEngine.dll", "VorlaEngine", "Component", true)                                              \
    CLASS(scriptableObject, "VorlaEngine.dll", "VorlaEngine", "ScriptableObject", true)                                \
    CLASS(vector2, "VorlaEngine.dll", "VorlaEngine", "Vector2", true)                                                  \
    CLASS(vector3, "VorlaEngine.dll", "VorlaEngine", "Vector3", true)                                                  \
    CLASS(vector4, "VorlaEngine.dll", "VorlaEngine", "Vector4", true)                                                  \
    CLASS(rect, "VorlaEngine.dll", "VorlaEngine", "Rect", true)                                                        \
    CLASS(rectOffset, "VorlaEngine.dll", "VorlaEngine", "RectOffset", true)                                            \
    CLASS(quaternion, "VorlaEngine.dll", "VorlaEngine", "Quaternion", true)                                            \
    CLASS(matrix4x4, "VorlaEngine.dll", "VorlaEngine", "Matrix4x4", true)                                              \
    CLASS(bounds, "VorlaEngine.dll", "VorlaEngine", "Bounds", true)                                                    \
    CLASS(resolution, "VorlaEngine.dll", "VorlaEngine", "Resolution", true)                                            \
    CLASS(particle, "VorlaEngine.dll", "VorlaEngine", "Particle", true)                                                \
    CLASS(color, "VorlaEngine.dll", "VorlaEngine", "Color", true)                                                      \
    CLASS(color32, "VorlaEngine.dll", "VorlaEngine", "Color32", true)                                                  \
    CLASS(camera, "VorlaEngine.dll", "VorlaEngine", "Camera", true)                                                    \
    CLASS(renderTexture, "VorlaEngine.dll", "VorlaEngine", "RenderTexture", true)                                      \
    CLASS(layerMask, "VorlaEngine.dll", "VorlaEngine", "LayerMask", true)                                              \
    CLASS(waitForSeconds, "VorlaEngine.dll", "VorlaEngine", "WaitForSeconds", true)                                    \
    CLASS(waitForFixedUpdate, "VorlaEngine.dll", "VorlaEngine", "WaitForFixedUpdate", true)                            \
    CLASS(waitForEndOfFrame, "VorlaEngine.dll", "VorlaEngine", "WaitForEndOfFrame", true)                              \
    CLASS(characterInfo, "VorlaEngine.dll", "VorlaEngine", "CharacterInfo", true)                                      \
    CLASS(coroutine, "VorlaEngine.dll", "VorlaEngine", "Coroutine", true)                                              \
    CLASS(engineObject, "VorlaEngine.dll", "VorlaEngine", "Object", true)                                              \
    CLASS(event, "VorlaEngine.dll", "VorlaEngine", "Event", true)                                                      \
    CLASS(serializeField, "VorlaEngine.dll", "VorlaEngine", "SerializeField", true)                                    \
    CLASS(iSerializationCallbackReceiver, "VorlaEngine.dll", "VorlaEngine", "ISerializationCallbackReceiver", true)    \
    CLASS(guiStyle, "VorlaEngine.dll", "VorlaEngine", "GUIStyle", true)                                                \
    CLASS(textGenerator, "VorlaEngine.dll", "VorlaEngine", "TextGenerator", true)                                      \
    CLASS(animationCurve, "VorlaEngine.dll", "VorlaEngine", "AnimationCurve", true)                                    \
    CLASS(boneWeight, "VorlaEngine.dll", "VorlaEngine", "BoneWeight", true)                                            \
    CLASS(animationEvent, "VorlaEngine.dll", "VorlaEngine", "AnimationEvent", true)                                    \
    CLASS(assetBundleRequest, "VorlaEngine.dll", "VorlaEngine", "AssetBundleRequest", true)                            \
    CLASS(asyncOperation, "VorlaEngine.dll", "VorlaEngine", "AsyncOperation", true)                                    \
    CLASS(resourceRequest, "VorlaEngine.dll", "VorlaEngine", "ResourceRequest", true)                                  \
    CLASS(assetBundleCreateRequest, "VorlaEngine.dll", "VorlaEngine", "AssetBundleCreateRequest", true)                \
    CLASS(cacheIndex, "VorlaEngine.dll", "VorlaEngine", "CacheIndex", true)                                            \
    CLASS(keyframe, "VorlaEngine.dll", "VorlaEngine", "Keyframe", true)                                                \
    CLASS(assemblyIsEditorAssembly, "VorlaEngine.dll", "VorlaEngine", "AssemblyIsEditorAssembly", true)                \
    CLASS(gradient, "VorlaEngine.dll", "VorlaEngine", "Gradient", true)                                                \
    CLASS(gradientColorKey, "VorlaEngine.dll", "VorlaEngine", "GradientColorKey", true)                                \
    CLASS(gradientAlphaKey, "VorlaEngine.dll", "VorlaEngine", "GradientAlphaKey", true)                                \
    CLASS(animator, "VorlaEngine.dll", "VorlaEngine", "Animator", true)                                                \
    CLASS(animatorStateInfo, "VorlaEngine.dll", "VorlaEngine", "AnimatorStateInfo", true)                              \
    CLASS(animatorTransitionInfo, "VorlaEngine.dll", "VorlaEngine", "AnimatorTransitionInfo", true)                    \
    CLASS(animatorClipInfo, "VorlaEngine.dll", "VorlaEngine", "AnimatorClipInfo", true)                                \
    CLASS(skeletonBone, "VorlaEngine.dll", "VorlaEngine", "SkeletonBone", true)                                        \
    CLASS(humanBone, "VorlaEngine.dll", "VorlaEngine", "HumanBone", true)                                              \
    CLASS(sharedBetweenAnimatorsAttribute, "VorlaEngine.dll", "VorlaEngine", "SharedBetweenAnimatorsAttribute", true)  \
    CLASS(stateMachineBehaviour, "VorlaEngine.dll", "VorlaEngine", "StateMachineBehaviour", true)                      \
    CLASS(uiVertex, "VorlaEngine.dll", "VorlaEngine", "UIVertex", true)                                                \
    CLASS(uiCharInfo, "VorlaEngine.dll", "VorlaEngine", "UICharInfo", true)                                            \
    CLASS(uiLineInfo, "VorlaEngine.dll", "VorlaEngine", "UILineInfo", true)                                            \
    CLASS(display, "VorlaEngine.dll", "VorlaEngine", "Display", true)                                                  \
    CLASS(sphericalHarmonicsL2, "VorlaEngine.dll", "VorlaEngine.Rendering", "SphericalHarmonicsL2", true)              \
    CLASS(reflectionProbeBlendInfo, "VorlaEngine.dll", "VorlaEngine.Rendering", "ReflectionProbeBlendInfo", true)      \
    CLASS(gameCenterPlatform, "VorlaEngine.dll", "VorlaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", true) \
    CLASS(gcAchievementData, "VorlaEngine.dll", "VorlaEngine.SocialPlatforms.GameCenter", "GcAchievementData", true)   \
    CLASS(gcAchievementDescriptionData, "VorlaEngine.dll", "VorlaEngine.SocialPlatforms.GameCenter",                   \
          "GcAchievementDescriptionData", true)                                                                        \
    CLASS(gcScoreData, "VorlaEngine.dll", "VorlaEngine.SocialPlatforms.GameCenter", "GcScoreData", true)               \
    CLASS(gcUserProfileData, "VorlaEngine.dll", "VorlaEngine.SocialPlatforms.GameCenter", "GcUserProfileData", true)   \
    CLASS(iEnumerator, "mscorlib.dll", "System.Collections", "IEnumerator", true)                                      \
    CLASS(hashtable, "mscorlib.dll", "System.Collections", "Hashtable", true)                                          \
    CLASS(arrayList, "mscorlib.dll", "System.Collections", "ArrayList", true)                                          \
    CLASS(iList, "mscorlib.dll", "System.Collections", "IList", true)                                                  \
    CLASS(iDictionary, "mscorlib.dll", "System.Collections", "IDictionary", true)                                      \
    CLASS(systemObject, "mscorlib.dll", "System", "Object", true)                                                      \
    CLASS(systemString, "mscorlib.dll", "System", "String", true)                                                      \
    CLASS(int_32, "mscorlib.dll", "System", "Int32", true)                                                             \
    CLASS(floatSingle, "mscorlib.dll", "System", "Single", true)                                                       \
    CLASS(floatDouble, "mscorlib.dll", "System", "Double", true)                                                       \
    CLASS(byte, "mscorlib.dll", "System", "Byte", true)                                                                \
    CLASS(intptr, "mscorlib.dll", "System", "IntPtr", true)                                                            \
    CLASS(uInt_16, "mscorlib.dll", "System", "UInt16", true)                                                           \
    CLASS(uInt_32, "mscorlib.dll", "System", "UInt32", true)                                                           \
    CLASS(int_16, "mscorlib.dll", "System", "Int16", true)                                                             \
    CLASS(int_64, "mscorlib.dll", "System", "Int64", true)                                                             \
    CLASS(boolean, "mscorlib.dll", "System", "Boolean", true)                                                          \
    CLASS(multicastDelegate, "mscorlib.dll", "System", "MulticastDelegate", true)                                      \
    CLASS(dateTime, "mscorlib.dll", "System", "DateTime", true)                                                        \
    CLASS(systemEnum, "mscorlib.dll", "System", "Enum", true)                                                          \
    CLASS(raycastHit, "VorlaEngine.dll", "VorlaEngine", "RaycastHit", false)                                           \
    CLASS(raycastHit2D, "VorlaEngine.dll", "VorlaEngine", "RaycastHit2D", false)                                       \
    CLASS(animationState, "VorlaEngine.dll", "VorlaEngine", "AnimationState", false)                                   \
    CLASS(collider, "VorlaEngine.dll", "VorlaEngine", "Collider", false)                                               \
    CLASS(www, "VorlaEngine.dll", "VorlaEngine", "WWW", false)                                                         \
    CLASS(mesh, "VorlaEngine.dll", "VorlaEngine", "Mesh", false)                                                       \
    CLASS(collision, "VorlaEngine.dll", "VorlaEngine", "Collision", false)                                             \
    CLASS(contactPoint, "VorlaEngine.dll", "VorlaEngine", "ContactPoint", false)                                       \
    CLASS(controllerColliderHit, "VorlaEngine.dll", "VorlaEngine", "ControllerColliderHit", false)                     \
    CLASS(collision2D, "VorlaEngine.dll", "VorlaEngine", "Collision2D", false)                                         \
    CLASS(contactPoint2D, "VorlaEngine.dll", "VorlaEngine", "ContactPoint2D", false)                                   \
    CLASS(clothSphereColliderPair, "VorlaEngine.dll", "VorlaEngine", "ClothSphereColliderPair", false)                 \
    CLASS(rpc, "VorlaEngine.dll", "VorlaEngine", "RPC", false)                                                         \
    CLASS(hostData, "VorlaEngine.dll", "VorlaEngine", "HostData", false)                                               \
    CLASS(bitStream, "VorlaEngine.dll", "VorlaEngine", "BitStream", false)                                             \
    CLASS(networkPlayer, "VorlaEngine.dll", "VorlaEngine", "NetworkPlayer", false)                                     \
    CLASS(networkViewID, "VorlaEngine.dll", "VorlaEngine", "NetworkViewID", false)                                     \
    CLASS(networkMessageInfo, "VorlaEngine.dll", "VorlaEngine", "NetworkMessageInfo", false)                           \
    CLASS(terrain, "VorlaEngine.dll", "VorlaEngine", "Terrain", false)                                                 \
    CLASS(detailPrototype, "VorlaEngine.dll", "VorlaEngine", "DetailPrototype", false)                                 \
    CLASS(treePrototype, "VorlaEngine.dll", "VorlaEngine", "TreePrototype", false)                                     \
    CLASS(treeInstance, "VorlaEngine.dll", "VorlaEngine", "TreeInstance", false)                                       \
    CLASS(splatPrototype, "VorlaEngine.dll", "VorlaEngine", "SplatPrototype", false)                                   \
    CLASS(cachedFile, "VorlaEngine.dll", "VorlaEngine", "CachedFile", false)                                           \
    CLASS(imageEffectOpaque, "VorlaEngine.dll", "VorlaEngine", "ImageEffectOpaque", false)                             \
    CLASS(imageEffectTransformsToLDR, "VorlaEngine.dll", "VorlaEngine", "ImageEffectTransformsToLDR", false)           \
    CLASS(proceduralPropertyDescription, "VorlaEngine.dll", "VorlaEngine", "ProceduralPropertyDescription", false)     \
    CLASS(webCamDevice, "VorlaEngine.dll", "VorlaEngine", "WebCamDevice", false)                                       \
    CLASS(commandBuffer, "VorlaEngine.dll", "VorlaEngine.Rendering", "CommandBuffer", false)                           \
    CLASS(adBannerView, "VorlaEngine.dll", "VorlaEngine.iOS", "ADBannerView", false)                                   \
    CLASS(adInterstitialAd, "VorlaEngine.dll", "VorlaEngine.iOS", "ADInterstitialAd", false)                           \
    CLASS(localNotification, "VorlaEngine.dll", "VorlaEngine.iOS", "LocalNotification", false)                         \
    CLASS(remoteNotification, "VorlaEngine.dll", "VorlaEngine.iOS", "RemoteNotification", false)

// Engine classes found by name alone in the engine's namespace.
#define VORLA_COMMON_ENGINE_CLASSES(CLASS)                                                                             \
    CLASS(serializePrivateVariables, "SerializePrivateVariables", true)                                                \
    CLASS(formerlySerializedAsAttribute, "FormerlySerializedAsAttribute", false)

// The class is given as a string, so it needs no row of its own: AttributeHelperEngine has none,
// and if it is absent the report counts three methods and no type. If IEnumerator is absent, its
// class row and two method rows count as one type and two methods. The three iOS rows end in false
// and stay null without a report. A row names no parameters, so it can't tell overloads apart.
// Interface rows such as MoveNext give the interface's own method; CreateCoroutine resolves it to
// the enumerator's implementation before it is called.
#define VORLA_COMMON_SCRIPTING_METHODS(METHOD)                                                                         \
    METHOD(fontInvokeTextureRebuilt, "VorlaEngine.dll", "VorlaEngine", "Font", "InvokeTextureRebuilt_Internal", true)  \
    METHOD(onBeforeSerialize, "VorlaEngine.dll", "VorlaEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize", \
           true)                                                                                                       \
    METHOD(onAfterDeserialize, "VorlaEngine.dll", "VorlaEngine", "ISerializationCallbackReceiver",                     \
           "OnAfterDeserialize", true)                                                                                 \
    METHOD(getRequiredComponents, "VorlaEngine.dll", "VorlaEngine", "AttributeHelperEngine", "GetRequiredComponents",  \
           true)                                                                                                       \
    METHOD(getParentTypeDisallowingMultipleInclusion, "VorlaEngine.dll", "VorlaEngine", "AttributeHelperEngine",       \
           "GetParentTypeDisallowingMultipleInclusion", true)                                                          \
    METHOD(setupCoroutineInvokeMember, "VorlaEngine.dll", "VorlaEngine", "SetupCoroutine", "InvokeMember", true)       \
    METHOD(setupCoroutineInvokeStatic, "VorlaEngine.dll", "VorlaEngine", "SetupCoroutine", "InvokeStatic", true)       \
    METHOD(checkIsEditorScript, "VorlaEngine.dll", "VorlaEngine", "AttributeHelperEngine", "CheckIsEditorScript",      \
           true)                                                                                                       \
    METHOD(extractStackTrace, "VorlaEngine.dll", "VorlaEngine", "StackTraceUtility", "ExtractStackTrace", true)        \
    METHOD(extractStringFromExceptionInternal, "VorlaEngine.dll", "VorlaEngine", "StackTraceUtility",                  \
           "ExtractStringFromExceptionInternal", true)                                                                 \
    METHOD(postprocessStacktrace, "VorlaEngine.dll", "VorlaEngine", "StackTraceUtility", "PostprocessStacktrace",      \
           true)                                                                                                       \
    METHOD(iEnumeratorMoveNext, "mscorlib.dll", "System.Collections", "IEnumerator", "MoveNext", true)                 \
    METHOD(callLogCallback, "VorlaEngine.dll", "VorlaEngine", "Application", "CallLogCallback", true)                  \
    METHOD(iEnumeratorGetCurrent, "mscorlib.dll", "System.Collections", "IEnumerator", "get_Current", true)            \
    METHOD(iDisposableDispose, "mscorlib.dll", "System", "IDisposable", "Dispose", true)                               \
    METHOD(beginGUI, "VorlaEngine.dll", "VorlaEngine", "GUIUtility", "BeginGUI", true)                                 \
    METHOD(endGUI, "VorlaEngine.dll", "VorlaEngine", "GUIUtility", "EndGUI", true)                                     \
    METHOD(callGUIWindowDelegate, "VorlaEngine.dll", "VorlaEngine", "GUI", "CallWindowDelegate", true)                 \
    METHOD(makeMasterEventCurrent, "VorlaEngine.dll", "VorlaEngine", "Event", "Internal_MakeMasterEventCurrent", true) \
    METHOD(doSendMouseEvents, "VorlaEngine.dll", "VorlaEngine", "SendMouseEvents", "DoSendMouseEvents", true)          \
    METHOD(setProjectFolder, "VorlaEngine.dll", "VorlaEngine", "StackTraceUtility", "SetProjectFolder", true)          \
    METHOD(recreateDisplayList, "VorlaEngine.dll", "VorlaEngine", "Display", "RecreateDisplayList", true)              \
    METHOD(fireDisplaysUpdated, "VorlaEngine.dll", "VorlaEngine", "Display", "FireDisplaysUpdated", true)              \
    METHOD(cameraFireOnPreCull, "VorlaEngine.dll", "VorlaEngine", "Camera", "FireOnPreCull", true)                     \
    METHOD(cameraFireOnPreRender, "VorlaEngine.dll", "VorlaEngine", "Camera", "FireOnPreRender", true)                 \
    METHOD(cameraFireOnPostRender, "VorlaEngine.dll", "VorlaEngine", "Camera", "FireOnPostRender", true)               \
    METHOD(bannerWasClicked, "VorlaEngine.dll", "VorlaEngine.iOS", "ADBannerView", "FireBannerWasClicked", false)      \
    METHOD(bannerWasLoaded, "VorlaEngine.dll", "VorlaEngine.iOS", "ADBannerView", "FireBannerWasLoaded", false)        \
    METHOD(interstitialWasLoaded, "VorlaEngine.dll", "VorlaEngine.iOS", "ADInterstitialAd",                            \
           "FireInterstitialWasLoaded", false)

// Holds one handle per row plus two derived ones. A null has an effect on the code that reads it:
// in the coroutine code a null waitForSeconds matches no yielded object, so such a yield becomes a
// one-frame wait, and a null coroutine class makes CreateCoroutineObject return null. Handles are
// also compared by identity: TryStartCoroutineWithResult goes ahead when the class of the method's
// declared return type equals iEnumerator. The members are public and have no lock, so Init and
// Clear must not run while another thread reads the table.
struct CommonScriptingClasses
{
// Declares a member from the first value and drops the other four, which matter to Init. The row
// for camera becomes ScriptingClassPtr camera = nullptr; here, and camera =
// findClass("VorlaEngine.dll", "VorlaEngine", "Camera", true); there. One row feeds both macros,
// so this one and VORLA_FIND_CLASS must take the same number of values in the same order: a new
// column has to be added to both and to the rows together. Clear relies on the null default to
// empty the member.
#define VORLA_DECLARE_CLASS(member, assembly, namespaze, name, required) ScriptingClassPtr member = nullptr;
// Serves the short rows, which leave out assembly and namespace because Init fills in
// VorlaEngine.dll and VorlaEngine for them. formerlySerializedAsAttribute, for example, is looked
// up as [VorlaEngine.dll]VorlaEngine.FormerlySerializedAsAttribute, and since its last value is
// false a miss goes unreported. A class in a nested namespace, such as CommandBuffer in
// VorlaEngine.Rendering, or one from mscorlib.dll can't use this form and needs a full row in the
// first list. The member has the same type as the other class members, so code that reads it
// needn't know which list it came from.
#define VORLA_DECLARE_ENGINE_CLASS(member, name, required) ScriptingClassPtr member = nullptr;
// Takes six values, one more than a full class row, and keeps the first: the row for beginGUI
// becomes ScriptingMethodPtr beginGUI = nullptr;. The klass value is a string for the lookup in
// Init and not the name of a class member, so a method row doesn't depend on whether its class has
// a row or where that row stands. Member and method names may differ: iEnumeratorGetCurrent stands
// for get_Current, and fontInvokeTextureRebuilt for InvokeTextureRebuilt_Internal. When a script
// method is renamed, the string has to follow and the member can stay.
#define VORLA_DECLARE_METHOD(member, assembly, namespaze, klass, name, required) ScriptingMethodPtr member = nullptr;
    // The three lists become members of one struct, so a member name has to be unique across them:
    // a row that reuses one fails to compile. Their order sets the layout of the fields but not
    // their meaning, since Init assigns by name. A row added or moved shifts the fields after it,
    // so code that includes this header must be rebuilt together with it. The declaring macros are
    // undefined right after use and don't reach the including files; the three list macros stay
    // defined, because Init expands them again.
    VORLA_COMMON_SCRIPTING_CLASSES(VORLA_DECLARE_CLASS)
    VORLA_COMMON_ENGINE_CLASSES(VORLA_DECLARE_ENGINE_CLASS)
    VORLA_COMMON_SCRIPTING_METHODS(VORLA_DECLARE_METHOD)
#undef VORLA_DECLARE_CLASS
#undef VORLA_DECLARE_ENGINE_CLASS
#undef VORLA_DECLARE_METHOD

    // The engine's assembly (that of VorlaEngine.Object) and the class of System.Single[].
    ScriptingImagePtr engineImage = nullptr;
    // Derived and not looked up by name: once the table is filled, Init asks for the array class
    // of floatSingle with rank 1, and leaves this null when System.Single wasn't found. It has no
    // row, so the report names the missing System.Single and not this handle. engineImage follows
    // from engineObject in the same way. Another derived handle would need the same three things:
    // a null default here so that Clear empties it, an assignment in Init below the expansions,
    // and a null check on the handle it comes from.
    ScriptingClassPtr floatSingleArray = nullptr;

    // Fills every member in table order; a missing required member is reported and stays null.
    void Init();

    // Assigns a newly built table over this one, so the members go back to their defaults, later
    // rows included, with no list to maintain here. It drops the handles without releasing
    // anything, and copies taken by other code keep their values. The text of the last report
    // lives outside the struct and is left alone: a Clear followed by an Init that finds the same
    // gaps logs nothing new. Until that Init the table reads as if no class had been found, and a
    // coroutine that yields an object in that time waits one frame, whatever the object is.
    void Clear()
    {
        *this = CommonScriptingClasses();
    }
};

// "Unable to find type [%s]%s.%s" when missing.
ScriptingClassPtr GetRequiredScriptingClass(const char* assembly, const char* namespaze, const char* name);
// "Unable to find method %s in [%s]%s.%s" when missing.
ScriptingMethodPtr GetRequiredScriptingMethod(const char* assembly, const char* namespaze, const char* className,
                                              const char* methodName);
