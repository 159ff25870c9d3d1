// The bloom's thresholds: what lies above _Threshhold is kept, the rest goes black; pass 0 takes one
// threshold for all channels (x), pass 1 one per channel.
Shader "Game/Scene/Bright Pass Filter 2" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Threshhold ("Threshold", Vector) = (0.5, 0.5, 0.5, 0.5)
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
                Vector 4 [_Threshhold]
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
uniform highp vec4 _Threshhold;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec4 c = texture(_MainTex, uv);
    fragColor = vec4(max(c.rgb - vec3(_Threshhold.x), vec3(0.0)), c.a);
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
                Vector 4 [_Threshhold]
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
uniform highp vec4 _Threshhold;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec4 c = texture(_MainTex, uv);
    fragColor = vec4(max(c.rgb - _Threshhold.rgb, vec3(0.0)), c.a);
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
