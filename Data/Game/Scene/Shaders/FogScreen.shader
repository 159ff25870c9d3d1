// The fog over dark levels: the image turned towards _FogColor.rgb by _FogColor.a wherever the light
// mask (_MaskLightFog, the light-and-fog mask camera's image, white where lit) is dark.
Shader "Game/Scene/Fog Screen" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _FogColor ("Fog Colour and Strength", Color) = (0.02, 0.02, 0.05, 0.85)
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
                Vector 4 [_FogColor]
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
uniform lowp sampler2D _MaskLightFog;
uniform lowp vec4 _FogColor;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    lowp float lit = texture(_MaskLightFog, xlv_TEXCOORD0).x;
    fragColor = vec4(mix(c.rgb, _FogColor.rgb, _FogColor.a * (1.0 - lit)), c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_MaskLightFog] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
