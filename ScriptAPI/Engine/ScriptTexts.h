#pragma once

// Every text the script-side engine API shows to game code: format texts, exception messages and
// message names. Game code may read or parse them, so each is chosen once and kept.
namespace VorlaEngine::ScriptTexts
{
// Composite format texts of the value types' ToString; the "Formatted" forms receive components that
// are already text. Vector4 and Quaternion share theirs.
inline constexpr const char* kVector2Format = "({0:F2}, {1:F2})";
inline constexpr const char* kVector3Format = "({0:F2}, {1:F2}, {2:F2})";
inline constexpr const char* kVector3FormattedFormat = "({0}, {1}, {2})";
inline constexpr const char* kVector4Format = "({0:F2}, {1:F2}, {2:F2}, {3:F2})";
inline constexpr const char* kMatrix4x4Format =
    "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
    "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n";
inline constexpr const char* kMatrix4x4FormattedFormat =
    "{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n";
inline constexpr const char* kRectFormat = "(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})";
inline constexpr const char* kBoundsFormat = "Center: {0}, Extents: {1}";
inline constexpr const char* kRayFormat = "Origin: {0}, Dir: {1}";
inline constexpr const char* kColorFormat = "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})";
inline constexpr const char* kColor32Format = "RGBA({0}, {1}, {2}, {3})";

// Messages of the index errors.
inline constexpr const char* kVector2IndexMessage = "Vector2 index out of range: use 0 or 1.";
inline constexpr const char* kVector3IndexMessage = "Vector3 index out of range: use 0 to 2.";
inline constexpr const char* kVector4IndexMessage = "Vector4 index out of range: use 0 to 3.";
inline constexpr const char* kMatrix4x4IndexMessage = "Matrix4x4 index out of range: use 0 to 15.";

// What Debug.Log and the one-argument Debug.LogError write for a null message.
inline constexpr const char* kNullMessagePlaceholder = "Null";

// The stack-trace texts of StackTraceUtility. A frame line reads
// "Namespace.Class:Method(Param, Param) (at File:Line)" followed by the line end.
inline constexpr const char* kNamespaceSeparator = ".";
// Between class and method, and between file and line.
inline constexpr const char* kMemberSeparator = ":";
inline constexpr const char* kParameterListOpening = "(";
inline constexpr const char* kParameterSeparator = ", ";
// After the parameter list and after the line number.
inline constexpr const char* kClosingText = ")";
inline constexpr const char* kLocationPrefix = " (at ";
inline constexpr const char* kLineEnd = "\n";
// Frames of this class carry no location part: they are the logging calls themselves.
inline constexpr const char* kExcludedClassName = "Debug";
inline constexpr const char* kExcludedNamespace = "VorlaEngine";
// Frames of these types are the class library's and the runtime's own.
inline constexpr const char* kSystemTypePrefixes[] = {"System.",   "Microsoft.", "Managed.", "VorlaEngineInternal.",
                                                      "Internal.", "Runtime."};
inline constexpr const char* kNullExceptionMessage = "ExtractStringFromExceptionInternal called with null exception";
inline constexpr const char* kNonExceptionMessage =
    "ExtractStringFromExceptionInternal called with an object that is not an exception";
// Between an exception's type name and its message.
inline constexpr const char* kMessageSeparator = ": ";
// Before each outer exception of a chained trace.
inline constexpr const char* kChainPrefix = "Rethrow as ";

// The clean-up of raw runtime traces (PostprocessStacktrace).
inline constexpr const char* kSkipPrefix = "(native frame)";
inline constexpr const char* kStopPrefix = "VorlaEngineInternal.Entry";
inline constexpr const char* kSystemCutMarker = " [0x";
inline constexpr const char* kDropMarkers[] = {"VorlaEngine.StackTraceUtility:", "VorlaEngine.Debug:Internal_Log",
                                               "(wrapper "};
inline constexpr const char* kOpenMark = "<";
inline constexpr const char* kCloseMark = ">";
// Three characters, cut from the start of a frame line.
inline constexpr const char* kFramePrefix = "at ";
inline constexpr const char* kRegionMarker = " <0x";
inline constexpr const char* kRemovedText = "(unknown file)";
// Five characters, replaced by the location prefix.
inline constexpr const char* kLocationMarker = " in: ";

// VorlaEngine.VorlaException constructed without a message.
inline constexpr const char* kDefaultExceptionMessage = "An engine error occurred.";

// Instantiate and its generic form called without an object to copy.
inline constexpr const char* kInstantiateNullMessage = "The object you want to instantiate is null.";
// A generic engine member whose result is not of the asked type.
inline constexpr const char* kInvalidCastMessage = "Specified cast is not valid.";
// Setting the parent of a rect transform through the property, which keeps its world placement.
inline constexpr const char* kRectTransformParentWarning =
    "A rect transform's parent set through the parent property keeps its world placement; call SetParent with "
    "worldPositionStays false to keep its local layout instead.";

// VorlaEngine.TextGenerator given settings its font cannot honour (no font, or one that is not dynamic).
inline constexpr const char* kTextGeneratorSizeAndStyleWarning =
    "Font size and style overrides are only supported for dynamic fonts.";
inline constexpr const char* kTextGeneratorBestFitWarning = "Best fit is only supported for dynamic fonts.";

// VorlaEngine.WWW's response headers: the status line the platform writes first ("Status: HTTP/1.1
// 200 OK") is kept whole under the status key; every other line is a name, the separator and a value.
inline constexpr const char16_t* kStatusLinePrefix = u"Status: HTTP/";
inline constexpr const char16_t* kStatusKey = u"STATUS";
inline constexpr const char16_t* kHeaderNameValueSeparator = u": ";
inline constexpr const char16_t* kContentTypeKey = u"CONTENT-TYPE";
inline constexpr const char16_t* kCharsetParameter = u"charset";
inline constexpr const char* kNullHeaderStringMessage = "The header text to parse is null.";
inline constexpr const char* kResponseHeadersNotDoneMessage =
    "WWW is not finished downloading yet: its response headers are not complete.";
inline constexpr const char* kTextNotDoneMessage = "WWW is not ready downloading yet: its text is not complete.";
// Around an encoding name the encoding lookup does not know; the text is then read as UTF-8.
inline constexpr const char* kUnknownEncodingPrefix = "Unsupported text encoding '";
inline constexpr const char* kUnknownEncodingSuffix = "' named by the response; the text is read as UTF-8.";
// The events: a typed listener called with the wrong number of arguments or an argument of another
// type ({0} the argument's type, {1} the listener's), the parameter names of a listener made without
// target or method, and what an event's ToString puts between the object text and its type.
inline constexpr const char* kListenerArgumentCountMessage =
    "The number of arguments passed does not match the number of parameters of the listener.";
inline constexpr const char* kListenerArgumentTypeFormat = "An argument of type {0} was passed where {1} is expected.";
inline constexpr const char* kListenerTargetParameter = "target";
inline constexpr const char* kListenerFunctionParameter = "function";
inline constexpr const char* kEventTextSeparator = " ";
// PlayerPrefs.SetInt, SetFloat and SetString when the preference store refuses the value.
inline constexpr const char* kPlayerPrefsRefusedMessage = "Could not store preference value";
// AssetBundle.LoadAsset and LoadAssetAsync: the argument checks, in the order they run.
inline constexpr const char* kAssetNameNullMessage = "The name of the asset to load is null.";
inline constexpr const char* kAssetNameEmptyMessage = "The name of the asset to load is empty.";
inline constexpr const char* kAssetTypeNullMessage = "The type of the asset to load is null.";
// The material properties that Material.color and the mainTexture members name: those of the
// engine's shaders.
inline constexpr const char* kMainColorPropertyName = "_Color";
inline constexpr const char* kMainTexturePropertyName = "_MainTex";
// What Texture.width and Texture.height raise when set: only a render texture can be resized so.
inline constexpr const char* kTextureSizeNotSettableMessage = "The size of a texture cannot be set this way.";
// SphericalHarmonicsL2's indexer for a channel and coefficient outside its 27 values.
inline constexpr const char* kSphericalHarmonicsIndexMessage = "Invalid index into SphericalHarmonicsL2: use 0 to 26.";
// CanvasRenderer.SetVertices with more vertices than one renderer takes; {0} is that limit.
inline constexpr const char* kCanvasVertexLimitWarning =
    "A canvas renderer takes at most {0} vertices; these vertices were dropped.";
// RectTransform.GetLocalCorners and GetWorldCorners with a null array or one of fewer than four.
inline constexpr const char* kLocalCornersArrayError = "GetLocalCorners needs an array of at least four elements.";
inline constexpr const char* kWorldCornersArrayError = "GetWorldCorners needs an array of at least four elements.";
// The immediate-mode GUI. The GUI guard's message; a style drawn with a null content; a skin's Apply
// without custom styles; FindStyle on a destroyed skin; GetStyle's warning (%s the style's name, the
// skin's name, the current event's type); the style and offset texts (printf formats of our own).
inline constexpr const char* kGUIOutsideOnGUIMessage = "GUI functions can only be called from inside OnGUI.";
inline constexpr const char* kGUIStyleNullContentMessage = "A GUIStyle cannot be drawn with a null GUIContent.";
inline constexpr const char* kGUISkinNoCustomStylesMessage = "The GUISkin has no custom styles array.";
inline constexpr const char* kGUISkinNullMessage = "The GUISkin is null: its styles cannot be looked up.";
inline constexpr const char* kGUISkinMissingStyleFormat = "Unable to find style '%s' in skin '%s' %s";
inline constexpr const char* kGUIStyleTextFormat = "GUIStyle '%s'";
inline constexpr const char* kRectOffsetTextFormat = "RectOffset (l:%d r:%d t:%d b:%d)";
// The automatic layout. GetNext past the recorded entries (%d the cursor, the entry count and the
// event's raw type); a recorded entry where a group is expected (%d the event type); a group kind
// that is not a layout group; and the debugging text's indentation piece, missing-style placeholder,
// stretch mark and closing line.
inline constexpr const char* kGUILayoutGetNextFormat =
    "Getting control %d's position in a group with only %d controls when doing event %d: the controls of "
    "this event differ from those of the layout event.";
inline constexpr const char* kGUILayoutNotAGroupFormat =
    "The layout entry here is not a group: the controls of this event differ from those of the layout event %d";
inline constexpr const char* kGUILayoutGroupTypeMessage =
    "The layout group type must be GUILayoutGroup or derive from it.";
inline constexpr const char* kGUILayoutIndentPiece = " ";
inline constexpr const char* kGUILayoutNoStyleText = "<no style>";
inline constexpr const char* kGUILayoutStretchMark = " (+)";
inline constexpr const char* kGUILayoutGroupEndText = "}";
} // namespace VorlaEngine::ScriptTexts
