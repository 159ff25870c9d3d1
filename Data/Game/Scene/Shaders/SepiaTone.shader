// The sepia tone: each output channel a weighted sum of the input's red, green and blue, rows
// (0.393, 0.769, 0.189), (0.349, 0.686, 0.168), (0.272, 0.534, 0.131); alpha kept.
Shader "Game/Scene/Sepia Tone" {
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
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 orig = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 c = orig.rgb;
    highp vec3 sepia = vec3(dot(c, vec3(0.393, 0.769, 0.189)), dot(c, vec3(0.349, 0.686, 0.168)),
                            dot(c, vec3(0.272, 0.534, 0.131)));
    fragColor = vec4(min(sepia, vec3(1.0)), orig.a);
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
