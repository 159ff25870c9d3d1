// The blit that turns the solid-object mask inside out: colour kept, alpha replaced by one minus it.
Shader "Game/Invert" {
Properties {
    _MainTex ("Mask Texture", 2D) = "white" {}
}
SubShader {
    Pass {
        Cull Off
        Lighting Off
        ZWrite Off
        ZTest Always
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 mask = texture(_MainTex, xlv_TEXCOORD0);
    fragColor = vec4(mask.rgb, 1.0 - mask.a);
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
