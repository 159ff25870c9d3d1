// The terrain's first splat pass: four layers blended by the control map's channels, lit by the
// main directional light and the ambient probe. Normal maps are set on the material but not read.
Shader "Nature/Terrain/Diffuse" {
Properties {
    _Control ("Control (RGBA)", 2D) = "red" {}
    _Splat0 ("Layer 0 (RGB)", 2D) = "white" {}
    _Splat1 ("Layer 1 (RGB)", 2D) = "white" {}
    _Splat2 ("Layer 2 (RGB)", 2D) = "white" {}
    _Splat3 ("Layer 3 (RGB)", 2D) = "white" {}
    _Normal0 ("Normal 0", 2D) = "bump" {}
    _Normal1 ("Normal 1", 2D) = "bump" {}
    _Normal2 ("Normal 2", 2D) = "bump" {}
    _Normal3 ("Normal 3", 2D) = "bump" {}
    _MainTex ("BaseMap (RGB)", 2D) = "white" {}
    _Color ("Main Color", Color) = (1, 1, 1, 1)
}
SubShader {
    Tags { "SplatCount"="4" "Queue"="Geometry-100" "RenderType"="Opaque" }
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Vector 8 [_Control_ST]
                Vector 9 [_Splat0_ST]
                Vector 10 [_Splat1_ST]
                Vector 11 [_Splat2_ST]
                Vector 12 [_Splat3_ST]
                Vector 13 [_WorldSpaceLightPos0]
                Vector 14 [_LightColor0]
                Vector 15 [vorla_SHAr]
                Vector 16 [vorla_SHAg]
                Vector 17 [vorla_SHAb]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _Control_ST;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_TEXCOORD1;
out highp vec3 xlv_TEXCOORD2;
out highp vec4 xlv_TEXCOORD3;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec2 uv = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD0 = uv * _Control_ST.xy + _Control_ST.zw;
    xlv_TEXCOORD1 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    xlv_TEXCOORD3 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
    xlv_TEXCOORD2 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 vorla_SHAr;
uniform highp vec4 vorla_SHAg;
uniform highp vec4 vorla_SHAb;
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_TEXCOORD1;
in highp vec3 xlv_TEXCOORD2;
in highp vec4 xlv_TEXCOORD3;
out lowp vec4 fragColor;
highp vec3 Lighting(highp vec3 normal) {
    highp vec4 n = vec4(normalize(normal), 1.0);
    highp vec3 light = _LightColor0.rgb * max(dot(n.xyz, _WorldSpaceLightPos0.xyz), 0.0);
    return light + max(vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n)), vec3(0.0));
}
void main() {
    mediump vec4 control = texture(_Control, xlv_TEXCOORD0);
    mediump vec3 albedo = control.r * texture(_Splat0, xlv_TEXCOORD1.xy).rgb;
    albedo += control.g * texture(_Splat1, xlv_TEXCOORD1.zw).rgb;
    albedo += control.b * texture(_Splat2, xlv_TEXCOORD3.xy).rgb;
    albedo += control.a * texture(_Splat3, xlv_TEXCOORD3.zw).rgb;
    fragColor = vec4(albedo * Lighting(xlv_TEXCOORD2), 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_Control] 2D 0
                SetTexture 1 [_Splat0] 2D 1
                SetTexture 2 [_Splat1] 2D 2
                SetTexture 3 [_Splat2] 2D 3
                SetTexture 4 [_Splat3] 2D 4
"!!GLES3"
            }
        }
    }
}
Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"
Dependency "BaseMapShader" = "Diffuse"
Fallback "Diffuse"
}
