// The crease shading: where the depth lies behind its blurred surroundings (_HrDepthTex against
// _LrDepthTex) the image darkens by ten times the difference times _Strength, at most to black.
Shader "Game/Scene/Crease Apply" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _HrDepthTex ("Depth", 2D) = "white" {}
    _LrDepthTex ("Blurred Depth", 2D) = "white" {}
    _Strength ("Strength", Float) = 0.5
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
uniform highp sampler2D _HrDepthTex;
uniform highp sampler2D _LrDepthTex;
uniform highp float _Strength;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp float difference = texture(_HrDepthTex, xlv_TEXCOORD0).r - texture(_LrDepthTex, xlv_TEXCOORD0).r;
    highp float dark = clamp(difference * 10.0 * _Strength, 0.0, 1.0);
    fragColor = vec4(image.rgb * (1.0 - dark), image.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_HrDepthTex] 2D 1
                SetTexture 2 [_LrDepthTex] 2D 2
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
