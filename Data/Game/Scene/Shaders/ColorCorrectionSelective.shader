// Selective colour correction: pixels near _KeyColor (within half a unit in RGB, fading out) turn
// towards _TargetColor; alpha stays.
Shader "Game/Scene/Color Correction Selective" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _KeyColor ("Key Colour", Color) = (1, 1, 1, 1)
    _TargetColor ("Target Colour", Color) = (1, 1, 1, 1)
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
                Vector 4 [_KeyColor]
                Vector 5 [_TargetColor]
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
uniform lowp vec4 _KeyColor;
uniform lowp vec4 _TargetColor;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp float apart = clamp(2.0 * length(c.rgb - _KeyColor.rgb), 0.0, 1.0);
    fragColor = vec4(mix(_TargetColor.rgb, c.rgb, apart), c.a);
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
