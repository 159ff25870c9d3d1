// The older bloom's bright pass: (colour - _Threshhold.x) times _Threshhold.y, not below 0, times the
// source alpha as far as _UseSrcAlphaAsMask says (0 ignores it, 1 takes it whole).
Shader "Game/Scene/Bright Pass Filter" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Threshhold ("Threshold", Vector) = (0.5, 2, 0, 0)
    _UseSrcAlphaAsMask ("Alpha Mask", Float) = 0.5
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
                Vector 4 [_Threshhold]
                Float 5 [_UseSrcAlphaAsMask]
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
uniform highp vec4 _Threshhold;
uniform highp float _UseSrcAlphaAsMask;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec4 c = texture(_MainTex, uv);
    highp float mask = mix(1.0, c.a, _UseSrcAlphaAsMask);
    fragColor = vec4(max(c.rgb - vec3(_Threshhold.x), vec3(0.0)) * _Threshhold.y * mask, c.a);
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
