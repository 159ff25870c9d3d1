// The fisheye: each point moved towards the centre by the strength vector (_Strength.xy, scaled for
// the aspect by the effect), the more the farther it lies from the centre across the other axis.
Shader "Game/Scene/Fisheye" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Strength ("Strength", Vector) = (0.01, 0.01, 0.01, 0.01)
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
uniform highp vec4 _Strength;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 coords = (xlv_TEXCOORD0 - 0.5) * 2.0;
    highp vec2 offset = vec2((1.0 - coords.y * coords.y) * _Strength.y * coords.x,
                             (1.0 - coords.x * coords.x) * _Strength.x * coords.y);
    fragColor = texture(_MainTex, xlv_TEXCOORD0 - offset);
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
