// Ghost flares: four mirrored, scaled copies of the image about its centre, each tinted by its colour,
// added onto the target.
Shader "Game/Scene/Lens Flare Create" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _FlareColorA ("Ghost A", Vector) = (1, 1, 1, 1)
    _FlareColorB ("Ghost B", Vector) = (1, 1, 1, 1)
    _FlareColorC ("Ghost C", Vector) = (1, 1, 1, 1)
    _FlareColorD ("Ghost D", Vector) = (1, 1, 1, 1)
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
                Vector 4 [_FlareColorA]
                Vector 5 [_FlareColorB]
                Vector 6 [_FlareColorC]
                Vector 7 [_FlareColorD]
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
uniform highp vec4 _FlareColorA;
uniform highp vec4 _FlareColorB;
uniform highp vec4 _FlareColorC;
uniform highp vec4 _FlareColorD;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 c = uv - 0.5;
    fragColor = texture(_MainTex, c * -0.85 + 0.5) * _FlareColorA + texture(_MainTex, c * -1.45 + 0.5) * _FlareColorB +
                texture(_MainTex, c * -2.55 + 0.5) * _FlareColorC + texture(_MainTex, c * -4.15 + 0.5) * _FlareColorD;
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
