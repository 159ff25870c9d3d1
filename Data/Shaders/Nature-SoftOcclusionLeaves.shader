// A tree's leaves: as the bark, seen from both sides and cut out where the texture's alpha falls below "_Cutoff".
// The tree renderer sets the instance values; their defaults draw an unscaled, untinted, unbent tree.
Shader "Nature/Soft Occlusion Leaves" {
Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _Cutoff ("Alpha Cutoff", Range(0,1)) = 0.3
    _TreeInstanceColor ("Instance Color", Color) = (1, 1, 1, 1)
    _TreeInstanceScale ("Instance Scale", Vector) = (1, 1, 1, 1)
    _SquashPlaneNormal ("Squash Plane Normal", Vector) = (0, 1, 0, 0)
    _SquashAmount ("Squash Amount", Float) = 1
    _Wind ("Wind", Vector) = (0, 0, 0, 0)
}
SubShader {
    Tags { "RenderType"="TreeTransparentCutout" }
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        Cull Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Matrix 4 [_Object2World]
                Matrix 8 [_TerrainEngineBendTree]
                Vector 12 [_MainTex_ST]
                Vector 13 [_Color]
                Vector 14 [_TreeInstanceColor]
                Vector 15 [_TreeInstanceScale]
                Vector 16 [_SquashPlaneNormal]
                Float 17 [_Cutoff]
                Float 18 [_SquashAmount]
                Vector 19 [_Wind]
                Vector 20 [_WorldSpaceLightPos0]
                Vector 21 [_LightColor0]
                Vector 22 [vorla_SHAr]
                Vector 23 [vorla_SHAg]
                Vector 24 [vorla_SHAb]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 _TreeInstanceScale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform highp vec4 _Wind;
out mediump vec2 xlv_TEXCOORD0;
out highp vec3 xlv_TEXCOORD1;
void main() {
    highp vec3 pos = _glesVertex.xyz * _TreeInstanceScale.xyz;
    // An unset bend matrix is all zero: only a real one bends the crown.
    if (_TerrainEngineBendTree[3][3] != 0.0) {
        highp vec3 bent = (_TerrainEngineBendTree * vec4(pos, 1.0)).xyz;
        pos = mix(pos, bent, clamp(pos.y * 0.1, 0.0, 1.0));
    }
    // The wind sways the tree more the higher the vertex; w is the turbulence.
    pos += _Wind.xyz * (pos.y * 0.02) * (1.0 + 0.25 * _Wind.w);
    highp float toPlane = dot(_SquashPlaneNormal.xyz, pos) + _SquashPlaneNormal.w;
    pos = mix(pos - toPlane * _SquashPlaneNormal.xyz, pos, _SquashAmount);
    gl_Position = glstate_matrix_mvp * vec4(pos, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = (_Object2World * vec4(_glesNormal, 0.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp vec4 _TreeInstanceColor;
uniform lowp float _Cutoff;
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
    if (albedo.a < _Cutoff) discard;
    fragColor = vec4(albedo.rgb * _TreeInstanceColor.rgb * Lighting(xlv_TEXCOORD1), albedo.a);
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
Dependency "BillboardShader" = "Hidden/TerrainEngine/TreeImposter"
Fallback Off
}
