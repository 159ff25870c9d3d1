// The bloom's blur and streaks. _Parameter holds the offsets in texture space. Pass 0 copies; 1 stretches
// bright parts along the offsets times _StretchWidth (the largest of five taps); 2 keeps what lies above
// _Threshhold.x, desaturated by _Saturation and tinted; 3 smooths along the offsets direction by a texel;
// 4 is a seven-tap gauss along the offsets.
Shader "Game/Scene/Blur And Flares" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Parameter ("Offsets", Vector) = (0, 0, 0, 0)
    _Threshhold ("Threshold", Vector) = (0.3, 1, 0, 0)
    _TintColor ("Tint", Vector) = (1, 1, 1, 1)
    _Saturation ("Saturation", Float) = 0.75
    _StretchWidth ("Stretch Width", Float) = 2.5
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
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    fragColor = texture(_MainTex, uv);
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
                Vector 4 [_Parameter]
                Float 5 [_StretchWidth]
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
uniform highp vec4 _Parameter;
uniform highp float _StretchWidth;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 o = _Parameter.xy * _StretchWidth;
    highp vec4 m = texture(_MainTex, uv);
    m = max(m, texture(_MainTex, uv + o * 0.5));
    m = max(m, texture(_MainTex, uv - o * 0.5));
    m = max(m, texture(_MainTex, uv + o));
    m = max(m, texture(_MainTex, uv - o));
    fragColor = m;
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
                Vector 5 [_TintColor]
                Float 6 [_Saturation]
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
uniform highp vec4 _TintColor;
uniform highp float _Saturation;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec4 c = max(texture(_MainTex, uv) - vec4(_Threshhold.x), vec4(0.0)) * _Threshhold.y;
    highp float grey = dot(c.rgb, vec3(0.22, 0.707, 0.071));
    fragColor = vec4(mix(vec3(grey), c.rgb, _Saturation), c.a) * _TintColor;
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
                Vector 4 [_Parameter]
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
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 t = _Parameter.xy / max(length(_Parameter.xy), 1e-6) / vec2(textureSize(_MainTex, 0));
    fragColor = (texture(_MainTex, uv - t) + texture(_MainTex, uv) * 2.0 + texture(_MainTex, uv + t)) * 0.25;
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
                Vector 4 [_Parameter]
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
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec4 sum = texture(_MainTex, uv) * 0.3;
    sum += (texture(_MainTex, uv + _Parameter.xy) + texture(_MainTex, uv - _Parameter.xy)) * 0.2;
    sum += (texture(_MainTex, uv + _Parameter.xy * 2.0) + texture(_MainTex, uv - _Parameter.xy * 2.0)) * 0.1;
    sum += (texture(_MainTex, uv + _Parameter.xy * 3.0) + texture(_MainTex, uv - _Parameter.xy * 3.0)) * 0.05;
    fragColor = sum;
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
