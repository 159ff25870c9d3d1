// The older bloom's blur: a seven-tap gauss (weights 0.3, 0.2, 0.1, 0.05 each side) along _Offsets.xy, in
// texture space.
Shader "Game/Scene/Separable Blur Offsets" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Offsets ("Offsets", Vector) = (0, 0, 0, 0)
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
                Vector 4 [_Offsets]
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
uniform highp vec4 _Offsets;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec4 sum = texture(_MainTex, uv) * 0.3;
    sum += (texture(_MainTex, uv + _Offsets.xy) + texture(_MainTex, uv - _Offsets.xy)) * 0.2;
    sum += (texture(_MainTex, uv + _Offsets.xy * 2.0) + texture(_MainTex, uv - _Offsets.xy * 2.0)) * 0.1;
    sum += (texture(_MainTex, uv + _Offsets.xy * 3.0) + texture(_MainTex, uv - _Offsets.xy * 3.0)) * 0.05;
    fragColor = sum;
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
