// Copies one level of the cube "_MainTex" along the interpolated direction: level "_Level" where
// the device can pick a level, the base level where a GLES2 device cannot.
Shader "Hidden/CubeCopy" {
Properties {
    _MainTex ("Cube", Cube) = "" {}
    _Level ("Level", Float) = 0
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
uniform highp samplerCube _MainTex;
uniform highp float _Level;
in highp vec3 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() { fragColor = textureLod(_MainTex, xlv_TEXCOORD0, _Level); }
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_Level]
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
uniform mediump samplerCube _MainTex;
uniform mediump float _Level;
varying mediump vec3 xlv_TEXCOORD0;
void main() { gl_FragColor = CUBE_LOD(_MainTex, xlv_TEXCOORD0, _Level); }
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] CUBE 0
"!!GLES3"
            }
            SubProgram "gles " {
                SetTexture 0 [_MainTex] CUBE 0
"!!GLES"
            }
        }
    }
}
Fallback Off
}
