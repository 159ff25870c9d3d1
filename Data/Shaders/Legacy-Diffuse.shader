// The plain lit shader: the colour times the main texture, lit by the main directional light and the
// ambient probe. Distant terrain draws its colour base map with it.
Shader "Legacy Shaders/Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType"="Opaque" }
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
                Vector 8 [_MainTex_ST]
                Vector 9 [_Color]
                Vector 10 [_WorldSpaceLightPos0]
                Vector 11 [_LightColor0]
                Vector 12 [vorla_SHAr]
                Vector 13 [vorla_SHAg]
                Vector 14 [vorla_SHAb]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 vorla_SHAr;
uniform highp vec4 vorla_SHAg;
uniform highp vec4 vorla_SHAb;
in mediump vec2 xlv_TEXCOORD0;
in highp vec3 xlv_TEXCOORD1;
out lowp vec4 fragColor;
highp vec3 Lighting(highp vec3 normal) {
    highp vec4 n = vec4(normalize(normal), 1.0);
    highp vec3 light = _LightColor0.rgb * max(dot(n.xyz, _WorldSpaceLightPos0.xyz), 0.0);
    return light + max(vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n)), vec3(0.0));
}
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    fragColor = vec4(albedo.rgb * Lighting(xlv_TEXCOORD1), albedo.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
