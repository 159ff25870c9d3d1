// The separable blur of the post-effect family. Pass 0 downsamples (the mean of four taps half a
// source texel off each diagonal); passes 1 and 2 blur vertically and horizontally with seven binomial
// weights _Parameter.x source texels apart (in five reads); passes 3 and 4 with five (in three), for
// slower devices.
Shader "Game/Scene/Separable Blur" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Parameter ("Offsets", Vector) = (1, -1, 0, 0)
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
                Vector 5 [_Parameter]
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
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 d = abs(_MainTex_TexelSize.xy) * 0.5;
    highp vec4 mean = (texture(_MainTex, xlv_TEXCOORD0 + vec2(-d.x, -d.y)) + texture(_MainTex, xlv_TEXCOORD0 + vec2(d.x, -d.y)) +
                       texture(_MainTex, xlv_TEXCOORD0 + vec2(-d.x, d.y)) + texture(_MainTex, xlv_TEXCOORD0 + vec2(d.x, d.y))) * 0.25;
    fragColor = mean;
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
                Vector 4 [_MainTex_TexelSize]
                Vector 5 [_Parameter]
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
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 step = abs(_MainTex_TexelSize.xy) * vec2(0.0, 1.0) * _Parameter.x;
    highp vec4 sum = texture(_MainTex, xlv_TEXCOORD0) * 0.3240;
    sum += (texture(_MainTex, xlv_TEXCOORD0 - step * 1.0000) + texture(_MainTex, xlv_TEXCOORD0 + step * 1.0000)) * 0.2320;
    sum += (texture(_MainTex, xlv_TEXCOORD0 - step * 2.1934) + texture(_MainTex, xlv_TEXCOORD0 + step * 2.1934)) * 0.1060;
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
                Vector 5 [_Parameter]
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
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 step = abs(_MainTex_TexelSize.xy) * vec2(1.0, 0.0) * _Parameter.x;
    highp vec4 sum = texture(_MainTex, xlv_TEXCOORD0) * 0.3240;
    sum += (texture(_MainTex, xlv_TEXCOORD0 - step * 1.0000) + texture(_MainTex, xlv_TEXCOORD0 + step * 1.0000)) * 0.2320;
    sum += (texture(_MainTex, xlv_TEXCOORD0 - step * 2.1934) + texture(_MainTex, xlv_TEXCOORD0 + step * 2.1934)) * 0.1060;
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
                Vector 5 [_Parameter]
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
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 step = abs(_MainTex_TexelSize.xy) * vec2(0.0, 1.0) * _Parameter.x;
    highp vec4 sum = texture(_MainTex, xlv_TEXCOORD0) * 0.3750;
    sum += (texture(_MainTex, xlv_TEXCOORD0 - step * 1.2000) + texture(_MainTex, xlv_TEXCOORD0 + step * 1.2000)) * 0.3125;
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
                Vector 5 [_Parameter]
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
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 step = abs(_MainTex_TexelSize.xy) * vec2(1.0, 0.0) * _Parameter.x;
    highp vec4 sum = texture(_MainTex, xlv_TEXCOORD0) * 0.3750;
    sum += (texture(_MainTex, xlv_TEXCOORD0 - step * 1.2000) + texture(_MainTex, xlv_TEXCOORD0 + step * 1.2000)) * 0.3125;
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
