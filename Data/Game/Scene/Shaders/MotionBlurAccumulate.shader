// The motion blur's accumulation: the new frame blended over the history held in the target (the
// accumulation texture, _AccumTex) with weight _AccumOrig; the history's alpha is kept.
Shader "Game/Scene/Motion Blur Accumulate" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _AccumTex ("History", 2D) = "black" {}
    _AccumOrig ("New Frame Weight", Float) = 0.65
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Blend SrcAlpha OneMinusSrcAlpha
        ColorMask RGB
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_AccumOrig]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp float _AccumOrig;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    fragColor = vec4(texture(_MainTex, xlv_TEXCOORD0).rgb, _AccumOrig);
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
