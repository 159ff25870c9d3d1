// The contrast stretch's halving step: the darkest red and brightest green of the four source
// texels around each target pixel.
Shader "Game/Scene/Contrast Reduce" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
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
                Vector 4 [_MainTex_TexelSize]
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
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 d = abs(_MainTex_TexelSize.xy) * 0.5;
    lowp vec4 a = texture(_MainTex, xlv_TEXCOORD0 + vec2(-d.x, -d.y));
    lowp vec4 b = texture(_MainTex, xlv_TEXCOORD0 + vec2(d.x, -d.y));
    lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0 + vec2(-d.x, d.y));
    lowp vec4 e = texture(_MainTex, xlv_TEXCOORD0 + vec2(d.x, d.y));
    fragColor = vec4(min(min(a.r, b.r), min(c.r, e.r)), max(max(a.g, b.g), max(c.g, e.g)), 0.0, 1.0);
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
