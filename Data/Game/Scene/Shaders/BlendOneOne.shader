// Adds the image times _Intensity onto the target.
Shader "Game/Scene/Blend One One" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Intensity ("Intensity", Float) = 1
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Blend One One
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_Intensity]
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
uniform highp sampler2D _MainTex;
uniform highp float _Intensity;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    fragColor = texture(_MainTex, uv) * _Intensity;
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
