// The crease shading's blur: five taps _Parameter.xy apart, weights 0.4, 0.2, 0.1 on each side.
Shader "Game/Scene/Crease Blur" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Parameter ("Tap Offset", Vector) = (0, 0, 0, 0)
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
                Vector 4 [_Parameter]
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
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 o = _Parameter.xy;
    fragColor = texture(_MainTex, xlv_TEXCOORD0) * 0.4 +
                (texture(_MainTex, xlv_TEXCOORD0 + o) + texture(_MainTex, xlv_TEXCOORD0 - o)) * 0.2 +
                (texture(_MainTex, xlv_TEXCOORD0 + o * 2.0) + texture(_MainTex, xlv_TEXCOORD0 - o * 2.0)) * 0.1;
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
