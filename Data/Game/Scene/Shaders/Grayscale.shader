// The grayscale: the image's luminance, moved by _RampOffset, looked up in the ramp's middle row.
Shader "Game/Scene/Grayscale" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _RampTex ("Ramp", 2D) = "grey" {}
    _RampOffset ("Ramp Offset", Float) = 0
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_RampOffset]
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
uniform lowp sampler2D _RampTex;
uniform highp float _RampOffset;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 orig = texture(_MainTex, xlv_TEXCOORD0);
    highp float grey = dot(orig.rgb, vec3(0.299, 0.587, 0.114));
    lowp vec4 ramp = texture(_RampTex, vec2(grey + _RampOffset, 0.5));
    fragColor = vec4(ramp.rgb, orig.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_RampTex] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
