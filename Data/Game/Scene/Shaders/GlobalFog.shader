// The global fog. The quad's corners carry their row of _FrustumCornersWS (the far-plane rays) in z;
// each pixel's position is the camera's _CameraWS plus the ray times its linear 0..1 depth. Distance
// fog is 1 - exp(-_GlobalDensity * f) with f = clamp(|ray| * _StartDistance.x - 1, 0, 1) *
// _StartDistance.y; height fog is exp(-h * h) with h = max(0, (y - _Y.x) * _Y.y). Pass 0 mixes towards
// _FogColor by both with the world height, pass 1 by the height fog alone, pass 2 by the distance fog,
// pass 3 by both with the height relative to the camera.
Shader "Game/Scene/Global Fog" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _CameraWS ("Camera Position", Vector) = (0, 0, 0, 0)
    _StartDistance ("Start Distance", Vector) = (0.005, 1, 0, 0)
    _Y ("Height", Vector) = (0, 0.01, 0, 0)
    _GlobalDensity ("Density", Float) = 0.01
    _FogColor ("Fog Colour", Color) = (0.5, 0.5, 0.5, 1)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_FrustumCornersWS]
                Vector 8 [_ZBufferParams]
                Vector 9 [_CameraWS]
                Vector 10 [_StartDistance]
                Vector 11 [_Y]
                Float 12 [_GlobalDensity]
                Vector 13 [_FogColor]
"!!GLES3#version 300 es
#ifdef VERTEX
uniform highp mat4 _FrustumCornersWS;
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main() {
    // The corner's z names its frustum row; it is drawn at depth 0.
    int row = int(_glesVertex.z + 0.5);
    gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_RAY = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _StartDistance;
uniform highp vec4 _Y;
uniform highp float _GlobalDensity;
uniform highp vec4 _FogColor;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out lowp vec4 fragColor;
highp float Linear01(highp float d) {
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
highp float DistanceFog(highp vec3 camDir) {
    return clamp(length(camDir) * _StartDistance.x - 1.0, 0.0, 1.0) * _StartDistance.y;
}
highp float HeightFog(highp float y) {
    highp float h = max(0.0, (y - _Y.x) * _Y.y);
    return exp(-h * h);
}
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp float d = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0).r);
    highp vec3 camDir = d * xlv_RAY;
    highp vec3 wsPos = _CameraWS.xyz + camDir;
    highp float fog = (1.0 - exp(-_GlobalDensity * DistanceFog(camDir))) * HeightFog(wsPos.y);
    fragColor = vec4(mix(image.rgb, _FogColor.rgb, fog), image.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_CameraDepthTexture] 2D 1
"!!GLES3"
            }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_FrustumCornersWS]
                Vector 8 [_ZBufferParams]
                Vector 9 [_CameraWS]
                Vector 10 [_StartDistance]
                Vector 11 [_Y]
                Float 12 [_GlobalDensity]
                Vector 13 [_FogColor]
"!!GLES3#version 300 es
#ifdef VERTEX
uniform highp mat4 _FrustumCornersWS;
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main() {
    // The corner's z names its frustum row; it is drawn at depth 0.
    int row = int(_glesVertex.z + 0.5);
    gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_RAY = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _StartDistance;
uniform highp vec4 _Y;
uniform highp float _GlobalDensity;
uniform highp vec4 _FogColor;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out lowp vec4 fragColor;
highp float Linear01(highp float d) {
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
highp float DistanceFog(highp vec3 camDir) {
    return clamp(length(camDir) * _StartDistance.x - 1.0, 0.0, 1.0) * _StartDistance.y;
}
highp float HeightFog(highp float y) {
    highp float h = max(0.0, (y - _Y.x) * _Y.y);
    return exp(-h * h);
}
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp float d = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0).r);
    highp vec3 camDir = d * xlv_RAY;
    highp vec3 wsPos = _CameraWS.xyz + camDir;
    fragColor = vec4(mix(image.rgb, _FogColor.rgb, HeightFog(wsPos.y)), image.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_CameraDepthTexture] 2D 1
"!!GLES3"
            }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_FrustumCornersWS]
                Vector 8 [_ZBufferParams]
                Vector 9 [_CameraWS]
                Vector 10 [_StartDistance]
                Vector 11 [_Y]
                Float 12 [_GlobalDensity]
                Vector 13 [_FogColor]
"!!GLES3#version 300 es
#ifdef VERTEX
uniform highp mat4 _FrustumCornersWS;
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main() {
    // The corner's z names its frustum row; it is drawn at depth 0.
    int row = int(_glesVertex.z + 0.5);
    gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_RAY = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _StartDistance;
uniform highp vec4 _Y;
uniform highp float _GlobalDensity;
uniform highp vec4 _FogColor;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out lowp vec4 fragColor;
highp float Linear01(highp float d) {
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
highp float DistanceFog(highp vec3 camDir) {
    return clamp(length(camDir) * _StartDistance.x - 1.0, 0.0, 1.0) * _StartDistance.y;
}
highp float HeightFog(highp float y) {
    highp float h = max(0.0, (y - _Y.x) * _Y.y);
    return exp(-h * h);
}
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp float d = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0).r);
    highp vec3 camDir = d * xlv_RAY;
    highp vec3 wsPos = _CameraWS.xyz + camDir;
    highp float fog = 1.0 - exp(-_GlobalDensity * DistanceFog(camDir));
    fragColor = vec4(mix(image.rgb, _FogColor.rgb, fog), image.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_CameraDepthTexture] 2D 1
"!!GLES3"
            }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_FrustumCornersWS]
                Vector 8 [_ZBufferParams]
                Vector 9 [_CameraWS]
                Vector 10 [_StartDistance]
                Vector 11 [_Y]
                Float 12 [_GlobalDensity]
                Vector 13 [_FogColor]
"!!GLES3#version 300 es
#ifdef VERTEX
uniform highp mat4 _FrustumCornersWS;
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main() {
    // The corner's z names its frustum row; it is drawn at depth 0.
    int row = int(_glesVertex.z + 0.5);
    gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_RAY = vec3(_FrustumCornersWS[0][row], _FrustumCornersWS[1][row], _FrustumCornersWS[2][row]);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _StartDistance;
uniform highp vec4 _Y;
uniform highp float _GlobalDensity;
uniform highp vec4 _FogColor;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out lowp vec4 fragColor;
highp float Linear01(highp float d) {
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
highp float DistanceFog(highp vec3 camDir) {
    return clamp(length(camDir) * _StartDistance.x - 1.0, 0.0, 1.0) * _StartDistance.y;
}
highp float HeightFog(highp float y) {
    highp float h = max(0.0, (y - _Y.x) * _Y.y);
    return exp(-h * h);
}
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp float d = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0).r);
    highp vec3 camDir = d * xlv_RAY;
    highp vec3 wsPos = _CameraWS.xyz + camDir;
    highp float fog = (1.0 - exp(-_GlobalDensity * DistanceFog(camDir))) * HeightFog(camDir.y);
    fragColor = vec4(mix(image.rgb, _FogColor.rgb, fog), image.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_CameraDepthTexture] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
