// Film grain in colour: the image in YUV, the grain texture's red, green and blue (0.5 is no
// change) added to Y, U and V times _Intensity.x and the scratch texture's red to Y times _Intensity.y,
// then back to RGB.
Shader "Game/Scene/Noise YUV" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _GrainTex ("Grain", 2D) = "grey" {}
    _ScratchTex ("Scratches", 2D) = "grey" {}
    _GrainOffsetScale ("Grain Offset and Scale", Vector) = (0, 0, 1, 1)
    _ScratchOffsetScale ("Scratch Offset and Scale", Vector) = (0, 0, 1, 1)
    _Intensity ("Grain and Scratch Intensity", Vector) = (0.1, 0.1, 0, 0)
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
                Vector 4 [_GrainOffsetScale]
                Vector 5 [_ScratchOffsetScale]
                Vector 6 [_Intensity]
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
uniform lowp sampler2D _GrainTex;
uniform lowp sampler2D _ScratchTex;
uniform highp vec4 _GrainOffsetScale;
uniform highp vec4 _ScratchOffsetScale;
uniform highp vec4 _Intensity;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 col = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 grain = texture(_GrainTex, xlv_TEXCOORD0 * _GrainOffsetScale.zw + _GrainOffsetScale.xy).rgb * 2.0 - 1.0;
    highp float scratch =
        texture(_ScratchTex, xlv_TEXCOORD0 * _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).r * 2.0 - 1.0;
    highp float y = dot(col.rgb, vec3(0.299, 0.587, 0.114));
    highp float u = dot(col.rgb, vec3(-0.14713, -0.28886, 0.436));
    highp float v = dot(col.rgb, vec3(0.615, -0.51499, -0.10001));
    y += grain.r * _Intensity.x + scratch * _Intensity.y;
    u += grain.g * _Intensity.x;
    v += grain.b * _Intensity.x;
    fragColor = vec4(y + 1.13983 * v, y - 0.39465 * u - 0.58060 * v, y + 2.03211 * u, col.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_GrainTex] 2D 1
                SetTexture 2 [_ScratchTex] 2D 2
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
