// Blurs level "_Level" of the cube "_MainTex" into the next level down: a Gaussian of 5 x 5 taps
// across the plane facing the interpolated direction, reaching "_Radius" texels of the destination
// level ("_Texel" its texel in face coordinates, times "_Scale") on each side, its sigma half that
// reach. The weights are constants of the tap grid and normalised, so a uniform cube stays the same
// colour.
Shader "Hidden/CubeBlur" {
Properties {
    _MainTex ("Cube", Cube) = "" {}
    _Level ("Level", Float) = 0
    _Texel ("Texel", Float) = 1
    _Scale ("Scale", Float) = 1
    _Radius ("Radius", Float) = 3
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
                Float 5 [_Texel]
                Float 6 [_Scale]
                Float 7 [_Radius]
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
uniform highp float _Texel;
uniform highp float _Scale;
uniform highp float _Radius;
in highp vec3 xlv_TEXCOORD0;
out highp vec4 fragColor;
#define SAMPLE(t, d, l) textureLod(t, d, l)
void main() {
    highp vec3 d = normalize(xlv_TEXCOORD0);
    highp vec3 up = abs(d.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 u = normalize(cross(up, d));
    highp vec3 v = cross(d, u);
    highp float step = _Texel * _Scale * _Radius;
    highp vec4 sum = vec4(0.0);
    highp float weights = 0.0;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            highp float w = exp(-0.5 * float(i * i + j * j));
            highp vec3 tap = d + (u * float(i) + v * float(j)) * step;
            sum += w * SAMPLE(_MainTex, tap, _Level);
            weights += w;
        }
    }
    fragColor = sum / weights;
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_Level]
                Float 5 [_Texel]
                Float 6 [_Scale]
                Float 7 [_Radius]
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
uniform mediump float _Texel;
uniform mediump float _Scale;
uniform mediump float _Radius;
varying mediump vec3 xlv_TEXCOORD0;
#define SAMPLE(t, d, l) CUBE_LOD(t, d, l)
void main() {
    mediump vec3 d = normalize(xlv_TEXCOORD0);
    mediump vec3 up = abs(d.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    mediump vec3 u = normalize(cross(up, d));
    mediump vec3 v = cross(d, u);
    mediump float step = _Texel * _Scale * _Radius;
    mediump vec4 sum = vec4(0.0);
    mediump float weights = 0.0;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            mediump float w = exp(-0.5 * float(i * i + j * j));
            mediump vec3 tap = d + (u * float(i) + v * float(j)) * step;
            sum += w * SAMPLE(_MainTex, tap, _Level);
            weights += w;
        }
    }
    gl_FragColor = sum / weights;
}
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
