// Local contrast: the image plus _Strength times its difference from the blurred copy, where that
// difference's luminance exceeds _Threshhold.
Shader "Game/Scene/Contrast Composite" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _MainTexBlurred ("Blurred", 2D) = "white" {}
    _Strength ("Strength", Float) = 0.5
    _Threshhold ("Threshold", Float) = 0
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
                Float 4 [_Strength]
                Float 5 [_Threshhold]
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
uniform highp sampler2D _MainTexBlurred;
uniform highp float _Strength;
uniform highp float _Threshhold;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec4 c = texture(_MainTex, uv);
    highp vec3 d = c.rgb - texture(_MainTexBlurred, uv).rgb;
    highp float m = step(_Threshhold, abs(dot(d, vec3(0.22, 0.707, 0.071))));
    fragColor = vec4(c.rgb + d * _Strength * m, c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_MainTexBlurred] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
