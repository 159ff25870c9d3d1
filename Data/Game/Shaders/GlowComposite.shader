// The glow's composite: the blurred picture laid over the frame, scaled by _Mult (the blur strength).
Shader "Game/Glow Composite" {
Properties {
    _MainTex ("Glow", 2D) = "black" {}
    _Mult ("Strength", Float) = 1
}
SubShader {
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        ZTest Always
        Blend One One
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Float 4 [_Mult]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp float _Mult;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, xlv_TEXCOORD0) * _Mult;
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
