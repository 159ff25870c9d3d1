// The tilt shift. The blur amount is, in band mode, the squared distance from the image's middle row
// (-1..1) times _BlurArea, in iris mode the squared distance from its centre, each at most 1; the
// image is averaged on rings of eight taps out to _BlurSize times the amount in texels and the amount
// goes into alpha. Passes 0 and 1 (band, iris) use one ring, 2 and 3 two, 4 and 5 three; pass 6 mixes
// the image towards _Blurred by _Blurred's alpha.
Shader "Game/Scene/Tilt Shift" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Blurred ("Downsampled Blur", 2D) = "black" {}
    _BlurSize ("Blur Size", Float) = 5
    _BlurArea ("Blur Area", Float) = 1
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
                Float 4 [_BlurSize]
                Float 5 [_BlurArea]
                Vector 6 [_MainTex_TexelSize]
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp float y = xlv_TEXCOORD0.y * 2.0 - 1.0;
    highp float amount = clamp(y * y * _BlurArea, 0.0, 1.0);
    highp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 sum = c.rgb;
    highp float radius = _BlurSize * amount;
    for (int ring = 1; ring <= 1; ++ring) {
        highp float r = radius * float(ring) / 1.0;
        for (int k = 0; k < 8; ++k) {
            highp float angle = (float(k) + 0.5 * float(ring)) * 0.785398;
            sum += texture(_MainTex, xlv_TEXCOORD0 + vec2(cos(angle), sin(angle)) * r * _MainTex_TexelSize.xy).rgb;
        }
    }
    fragColor = vec4(sum / float(1 + 8 * 1), amount);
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
                Float 4 [_BlurSize]
                Float 5 [_BlurArea]
                Vector 6 [_MainTex_TexelSize]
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 d = xlv_TEXCOORD0 * 2.0 - 1.0;
    highp float amount = clamp(dot(d, d) * _BlurArea, 0.0, 1.0);
    highp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 sum = c.rgb;
    highp float radius = _BlurSize * amount;
    for (int ring = 1; ring <= 1; ++ring) {
        highp float r = radius * float(ring) / 1.0;
        for (int k = 0; k < 8; ++k) {
            highp float angle = (float(k) + 0.5 * float(ring)) * 0.785398;
            sum += texture(_MainTex, xlv_TEXCOORD0 + vec2(cos(angle), sin(angle)) * r * _MainTex_TexelSize.xy).rgb;
        }
    }
    fragColor = vec4(sum / float(1 + 8 * 1), amount);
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
                Float 4 [_BlurSize]
                Float 5 [_BlurArea]
                Vector 6 [_MainTex_TexelSize]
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp float y = xlv_TEXCOORD0.y * 2.0 - 1.0;
    highp float amount = clamp(y * y * _BlurArea, 0.0, 1.0);
    highp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 sum = c.rgb;
    highp float radius = _BlurSize * amount;
    for (int ring = 1; ring <= 2; ++ring) {
        highp float r = radius * float(ring) / 2.0;
        for (int k = 0; k < 8; ++k) {
            highp float angle = (float(k) + 0.5 * float(ring)) * 0.785398;
            sum += texture(_MainTex, xlv_TEXCOORD0 + vec2(cos(angle), sin(angle)) * r * _MainTex_TexelSize.xy).rgb;
        }
    }
    fragColor = vec4(sum / float(1 + 8 * 2), amount);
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
                Float 4 [_BlurSize]
                Float 5 [_BlurArea]
                Vector 6 [_MainTex_TexelSize]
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 d = xlv_TEXCOORD0 * 2.0 - 1.0;
    highp float amount = clamp(dot(d, d) * _BlurArea, 0.0, 1.0);
    highp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 sum = c.rgb;
    highp float radius = _BlurSize * amount;
    for (int ring = 1; ring <= 2; ++ring) {
        highp float r = radius * float(ring) / 2.0;
        for (int k = 0; k < 8; ++k) {
            highp float angle = (float(k) + 0.5 * float(ring)) * 0.785398;
            sum += texture(_MainTex, xlv_TEXCOORD0 + vec2(cos(angle), sin(angle)) * r * _MainTex_TexelSize.xy).rgb;
        }
    }
    fragColor = vec4(sum / float(1 + 8 * 2), amount);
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
                Float 4 [_BlurSize]
                Float 5 [_BlurArea]
                Vector 6 [_MainTex_TexelSize]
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp float y = xlv_TEXCOORD0.y * 2.0 - 1.0;
    highp float amount = clamp(y * y * _BlurArea, 0.0, 1.0);
    highp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 sum = c.rgb;
    highp float radius = _BlurSize * amount;
    for (int ring = 1; ring <= 3; ++ring) {
        highp float r = radius * float(ring) / 3.0;
        for (int k = 0; k < 8; ++k) {
            highp float angle = (float(k) + 0.5 * float(ring)) * 0.785398;
            sum += texture(_MainTex, xlv_TEXCOORD0 + vec2(cos(angle), sin(angle)) * r * _MainTex_TexelSize.xy).rgb;
        }
    }
    fragColor = vec4(sum / float(1 + 8 * 3), amount);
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
                Float 4 [_BlurSize]
                Float 5 [_BlurArea]
                Vector 6 [_MainTex_TexelSize]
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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 d = xlv_TEXCOORD0 * 2.0 - 1.0;
    highp float amount = clamp(dot(d, d) * _BlurArea, 0.0, 1.0);
    highp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 sum = c.rgb;
    highp float radius = _BlurSize * amount;
    for (int ring = 1; ring <= 3; ++ring) {
        highp float r = radius * float(ring) / 3.0;
        for (int k = 0; k < 8; ++k) {
            highp float angle = (float(k) + 0.5 * float(ring)) * 0.785398;
            sum += texture(_MainTex, xlv_TEXCOORD0 + vec2(cos(angle), sin(angle)) * r * _MainTex_TexelSize.xy).rgb;
        }
    }
    fragColor = vec4(sum / float(1 + 8 * 3), amount);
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
uniform highp sampler2D _Blurred;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp vec4 blurred = texture(_Blurred, xlv_TEXCOORD0);
    fragColor = vec4(mix(image.rgb, blurred.rgb, blurred.a), image.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_Blurred] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
