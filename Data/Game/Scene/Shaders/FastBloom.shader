// The fast bloom. Pass 0 adds the bloom texture times _Parameter.w (the intensity) to the image;
// pass 1 downsamples (four taps) and keeps what lies above the threshold _Parameter.z; passes 2 and 3
// blur vertically and horizontally with seven weights _Parameter.x texels apart, passes 4 and 5 with five.
Shader "Game/Scene/Fast Bloom" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Bloom ("Bloom", 2D) = "black" {}
    _Parameter ("Spread, Unused, Threshold, Intensity", Vector) = (1, 0, 0.25, 0.75)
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
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _Bloom;
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 col = texture(_MainTex, xlv_TEXCOORD0);
    fragColor = col + texture(_Bloom, xlv_TEXCOORD0) * _Parameter.w;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_Bloom] 2D 1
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
    highp vec2 d = abs(_MainTex_TexelSize.xy) * 0.5;
    highp vec4 mean = (texture(_MainTex, xlv_TEXCOORD0 + vec2(-d.x, -d.y)) + texture(_MainTex, xlv_TEXCOORD0 + vec2(d.x, -d.y)) +
                       texture(_MainTex, xlv_TEXCOORD0 + vec2(-d.x, d.y)) + texture(_MainTex, xlv_TEXCOORD0 + vec2(d.x, d.y))) * 0.25;
    fragColor = max(mean - vec4(_Parameter.z), vec4(0.0));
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
