// The colour lookup: each colour read through the volume _ClutTex at c _Scale + _Offset (texel centres).
// Pass 0 looks up the stored colour; pass 1 (linear colour space) looks up its display-gamma form and
// turns the result back to linear.
Shader "Game/Scene/Color Correction 3D Lut" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _ClutTex ("Lookup", 3D) = "" {}
    _Scale ("Scale", Float) = 0.9375
    _Offset ("Offset", Float) = 0.03125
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
                Float 4 [_Scale]
                Float 5 [_Offset]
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
uniform highp sampler3D _ClutTex;
uniform highp float _Scale;
uniform highp float _Offset;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec4 c = texture(_MainTex, uv);
    fragColor = vec4(texture(_ClutTex, clamp(c.rgb, 0.0, 1.0) * _Scale + _Offset).rgb, c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_ClutTex] 3D 1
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
                Float 4 [_Scale]
                Float 5 [_Offset]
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
uniform highp sampler3D _ClutTex;
uniform highp float _Scale;
uniform highp float _Offset;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec4 c = texture(_MainTex, uv);
    highp vec3 g = pow(clamp(c.rgb, 0.0, 1.0), vec3(1.0 / 2.2));
    fragColor = vec4(pow(texture(_ClutTex, g * _Scale + _Offset).rgb, vec3(2.2)), c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_ClutTex] 3D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
