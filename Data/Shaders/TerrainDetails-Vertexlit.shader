// Detail meshes painted on a terrain that do not wave: the texture times the vertex colour, lit, cut out
// below the cutoff.
Shader "Hidden/TerrainEngine/Details/Vertexlit" {
Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _Cutoff ("Cutoff", Float) = 0.5
}
SubShader {
    Tags { "Queue"="Geometry+200" "IgnoreProjector"="True" "RenderType"="Opaque" }
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Cull Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Float 8 [_Cutoff]
                Vector 9 [_WorldSpaceLightPos0]
                Vector 10 [_LightColor0]
                Vector 11 [vorla_SHAr]
                Vector 12 [vorla_SHAg]
                Vector 13 [vorla_SHAb]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
out highp vec3 xlv_TEXCOORD1;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_COLOR = _glesColor;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp float _Cutoff;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 vorla_SHAr;
uniform highp vec4 vorla_SHAg;
uniform highp vec4 vorla_SHAb;
in mediump vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
in highp vec3 xlv_TEXCOORD1;
out lowp vec4 fragColor;
highp vec3 Lighting(highp vec3 normal) {
    highp vec4 n = vec4(normalize(normal), 1.0);
    highp vec3 light = _LightColor0.rgb * max(dot(n.xyz, _WorldSpaceLightPos0.xyz), 0.0);
    return light + max(vec3(dot(vorla_SHAr, n), dot(vorla_SHAg, n), dot(vorla_SHAb, n)), vec3(0.0));
}
void main() {
    lowp vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;
    if (albedo.a < _Cutoff) {
        discard;
    }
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
