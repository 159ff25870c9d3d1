// Distant terrain of the specular set: the colour base map, lit like the splat passes, with the
// main light's highlight tinted by the specular base map and the specular colour, sharpened by the
// shininess.
Shader "Hidden/TerrainEngine/Splatmap/Specular-Base" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
    _Shininess ("Shininess", Range(0.03, 1)) = 0.078125
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _SpecularTex ("Specular (RGB)", 2D) = "black" {}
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
                Vector 15 [_SpecColor]
                Float 16 [_Shininess]
                Vector 17 [_WorldSpaceCameraPos]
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
out highp vec3 xlv_TEXCOORD2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
    xlv_TEXCOORD2 = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform sampler2D _SpecularTex;
uniform lowp vec4 _SpecColor;
uniform highp float _Shininess;
uniform highp vec3 _WorldSpaceCameraPos;
in highp vec3 xlv_TEXCOORD2;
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
    lowp vec4 specular = texture(_SpecularTex, xlv_TEXCOORD0);
    highp vec3 light = Lighting(xlv_TEXCOORD1);
    highp vec3 n = normalize(xlv_TEXCOORD1);
    highp vec3 h = normalize(_WorldSpaceLightPos0.xyz + normalize(_WorldSpaceCameraPos - xlv_TEXCOORD2));
    highp float shine = pow(max(dot(n, h), 0.0), max(_Shininess, 0.03) * 128.0);
    highp vec3 highlight = _LightColor0.rgb * _SpecColor.rgb * specular.rgb * shine;
    fragColor = vec4(albedo.rgb * light + highlight, albedo.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_SpecularTex] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback "Diffuse"
}
