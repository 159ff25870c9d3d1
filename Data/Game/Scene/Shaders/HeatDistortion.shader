// The heat ripple over fires: the image read through a moving sine ripple of _Strength.xy texture
// units, scaled by the heat mask (_MaskHeat, the heat mask camera's image, white over heat); where the
// mask is black the image is copied. The masks are global textures, so neither is a material property.
Shader "Game/Scene/Heat Distortion" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Strength ("Ripple Size", Vector) = (0.004, 0.004, 0, 0)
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
                Vector 4 [_Strength]
                Vector 5 [_Time]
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
uniform lowp sampler2D _MaskHeat;
uniform highp vec4 _Strength;
uniform highp vec4 _Time;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp float heat = texture(_MaskHeat, xlv_TEXCOORD0).x;
    highp vec2 ripple = vec2(sin(xlv_TEXCOORD0.y * 80.0 + _Time.y * 6.0), cos(xlv_TEXCOORD0.x * 60.0 + _Time.y * 5.0));
    fragColor = texture(_MainTex, xlv_TEXCOORD0 + ripple * _Strength.xy * heat);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_MaskHeat] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
