// Film grain without colour: the grain texture's red (0.5 is no change) added to every channel
// times _Intensity.x, the scratch texture's red likewise times _Intensity.y. The textures are laid over
// the screen by their offset (xy) and scale (zw).
Shader "Game/Scene/Noise RGB" {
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
    highp float grain = texture(_GrainTex, xlv_TEXCOORD0 * _GrainOffsetScale.zw + _GrainOffsetScale.xy).r * 2.0 - 1.0;
    highp float scratch =
        texture(_ScratchTex, xlv_TEXCOORD0 * _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).r * 2.0 - 1.0;
    fragColor = vec4(col.rgb + vec3(grain * _Intensity.x + scratch * _Intensity.y), col.a);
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
