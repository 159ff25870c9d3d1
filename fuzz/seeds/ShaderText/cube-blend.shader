// Mixes level "_Level" of the cubes "_TexA" and "_TexB" along the interpolated direction: "_TexA"
// at "_value" 0, "_TexB" at 1.
Shader "Hidden/CubeBlend" {
Properties {
    _TexA ("Cube A", Cube) = "" {}
    _TexB ("Cube B", Cube) = "" {}
    _Level ("Level", Float) = 0
    _value ("Value", Float) = 0
}
SubShader {
    Tags { "ForceNoShadowCasting"="True" "IgnoreProjector"="True" }
    Pass {
        ZTest Always Cull Off ZWrite Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_Level]
                Float 5 [_value]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
}
#endif
#ifdef FRAGMENT
uniform highp samplerCube _TexA;
uniform highp samplerCube _TexB;
uniform highp float _Level;
uniform highp float _value;
in highp vec3 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    fragColor = mix(textureLod(_TexA, xlv_TEXCOORD0, _Level), textureLod(_TexB, xlv_TEXCOORD0, _Level), _value);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_Level]
                Float 5 [_value]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec3 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;
}
#endif
#ifdef FRAGMENT
#ifdef GL_EXT_shader_texture_lod
#extension GL_EXT_shader_texture_lod : enable
#define CUBE_LOD(t, d, l) textureCubeLodEXT(t, d, l)
#else
#define CUBE_LOD(t, d, l) textureCube(t, d)
#endif
uniform mediump samplerCube _TexA;
uniform mediump samplerCube _TexB;
uniform mediump float _Level;
uniform mediump float _value;
varying mediump vec3 xlv_TEXCOORD0;
void main() {
    gl_FragColor = mix(CUBE_LOD(_TexA, xlv_TEXCOORD0, _Level), CUBE_LOD(_TexB, xlv_TEXCOORD0, _Level), _value);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_TexA] CUBE 0
                SetTexture 1 [_TexB] CUBE 1
"!!GLES3"
            }
            SubProgram "gles " {
                SetTexture 0 [_TexA] CUBE 0
                SetTexture 1 [_TexB] CUBE 1
"!!GLES"
            }
        }
    }
}
Fallback Off
}
