// The grain of compute-level devices: as Noise And Grain, the noise moved each frame by _DX11NoiseTime
// (the frame count). Pass 0 colour grain, 1 monochrome grain, 2 and 3 the same into the soft target, 4
// adds the soft target to the image.
Shader "Game/Scene/Noise And Grain DX11" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _NoiseTex ("Noise", 2D) = "grey" {}
    _NoisePerChannel ("Per Channel", Vector) = (1, 1, 1, 0)
    _NoiseTilingPerChannel ("Tiling", Vector) = (64, 64, 64, 0)
    _MidGrey ("Mid Grey", Vector) = (0.2, 1.25, -5, 0)
    _NoiseAmount ("Amount", Vector) = (0.125, 0.25, 0.25, 0)
    _DX11NoiseTime ("Frame", Float) = 0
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
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_NoisePerChannel]
                Vector 5 [_NoiseTilingPerChannel]
                Vector 6 [_MidGrey]
                Vector 7 [_NoiseAmount]
                Float 8 [_DX11NoiseTime]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in mediump vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec2 xlv_SCREEN;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy;
    xlv_SCREEN = _glesVertex.xy;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp float _DX11NoiseTime;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec2 xlv_SCREEN;
out highp vec4 fragColor;
highp float Weight(highp float lum) {
    highp float w = lum < _MidGrey.x ? _NoiseAmount.y * (1.0 + lum * _MidGrey.z) : _NoiseAmount.z * (lum - _MidGrey.x) * _MidGrey.y;
    return _NoiseAmount.x + w;
}
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 jitter = vec2(fract(_DX11NoiseTime * 0.618034), fract(_DX11NoiseTime * 0.381966));
    highp vec2 t = xlv_TEXCOORD1 / vec2(textureSize(_NoiseTex, 0));
    highp vec3 n = vec3(texture(_NoiseTex, xlv_TEXCOORD0 + jitter + t * _NoiseTilingPerChannel.x).r,
                        texture(_NoiseTex, xlv_TEXCOORD0 + jitter + t * _NoiseTilingPerChannel.y).g,
                        texture(_NoiseTex, xlv_TEXCOORD0 + jitter + t * _NoiseTilingPerChannel.z).b);
    highp vec4 c = texture(_MainTex, xlv_SCREEN);
    highp vec3 g = (n - 0.5) * _NoisePerChannel.rgb * Weight(dot(c.rgb, vec3(0.22, 0.707, 0.071)));
    fragColor = vec4(c.rgb + g, c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_NoiseTex] 2D 1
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
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_NoisePerChannel]
                Vector 5 [_NoiseTilingPerChannel]
                Vector 6 [_MidGrey]
                Vector 7 [_NoiseAmount]
                Float 8 [_DX11NoiseTime]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in mediump vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec2 xlv_SCREEN;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy;
    xlv_SCREEN = _glesVertex.xy;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp float _DX11NoiseTime;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec2 xlv_SCREEN;
out highp vec4 fragColor;
highp float Weight(highp float lum) {
    highp float w = lum < _MidGrey.x ? _NoiseAmount.y * (1.0 + lum * _MidGrey.z) : _NoiseAmount.z * (lum - _MidGrey.x) * _MidGrey.y;
    return _NoiseAmount.x + w;
}
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 jitter = vec2(fract(_DX11NoiseTime * 0.618034), fract(_DX11NoiseTime * 0.381966));
    highp vec2 t = xlv_TEXCOORD1 / vec2(textureSize(_NoiseTex, 0));
    highp vec3 n = vec3(texture(_NoiseTex, xlv_TEXCOORD0 + jitter + t * _NoiseTilingPerChannel.x).r);
    highp vec4 c = texture(_MainTex, xlv_SCREEN);
    highp vec3 g = (n - 0.5) * _NoisePerChannel.rgb * Weight(dot(c.rgb, vec3(0.22, 0.707, 0.071)));
    fragColor = vec4(c.rgb + g, c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_NoiseTex] 2D 1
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
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_NoisePerChannel]
                Vector 5 [_NoiseTilingPerChannel]
                Vector 6 [_MidGrey]
                Vector 7 [_NoiseAmount]
                Float 8 [_DX11NoiseTime]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in mediump vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec2 xlv_SCREEN;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy;
    xlv_SCREEN = _glesVertex.xy;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp float _DX11NoiseTime;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec2 xlv_SCREEN;
out highp vec4 fragColor;
highp float Weight(highp float lum) {
    highp float w = lum < _MidGrey.x ? _NoiseAmount.y * (1.0 + lum * _MidGrey.z) : _NoiseAmount.z * (lum - _MidGrey.x) * _MidGrey.y;
    return _NoiseAmount.x + w;
}
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 jitter = vec2(fract(_DX11NoiseTime * 0.618034), fract(_DX11NoiseTime * 0.381966));
    highp vec2 t = xlv_TEXCOORD1 / vec2(textureSize(_NoiseTex, 0));
    highp vec3 n = vec3(texture(_NoiseTex, xlv_TEXCOORD0 + jitter + t * _NoiseTilingPerChannel.x).r,
                        texture(_NoiseTex, xlv_TEXCOORD0 + jitter + t * _NoiseTilingPerChannel.y).g,
                        texture(_NoiseTex, xlv_TEXCOORD0 + jitter + t * _NoiseTilingPerChannel.z).b);
    fragColor = vec4((n - 0.5) * _NoisePerChannel.rgb + 0.5, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_NoiseTex] 2D 1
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
                Bind "texcoord1" TexCoord1
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_NoisePerChannel]
                Vector 5 [_NoiseTilingPerChannel]
                Vector 6 [_MidGrey]
                Vector 7 [_NoiseAmount]
                Float 8 [_DX11NoiseTime]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in mediump vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
out highp vec2 xlv_TEXCOORD1;
out highp vec2 xlv_SCREEN;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD1 = _glesMultiTexCoord1.xy;
    xlv_SCREEN = _glesVertex.xy;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
uniform highp float _DX11NoiseTime;
in highp vec2 xlv_TEXCOORD0;
in highp vec2 xlv_TEXCOORD1;
in highp vec2 xlv_SCREEN;
out highp vec4 fragColor;
highp float Weight(highp float lum) {
    highp float w = lum < _MidGrey.x ? _NoiseAmount.y * (1.0 + lum * _MidGrey.z) : _NoiseAmount.z * (lum - _MidGrey.x) * _MidGrey.y;
    return _NoiseAmount.x + w;
}
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 jitter = vec2(fract(_DX11NoiseTime * 0.618034), fract(_DX11NoiseTime * 0.381966));
    highp vec2 t = xlv_TEXCOORD1 / vec2(textureSize(_NoiseTex, 0));
    highp vec3 n = vec3(texture(_NoiseTex, xlv_TEXCOORD0 + jitter + t * _NoiseTilingPerChannel.x).r);
    fragColor = vec4((n - 0.5) * _NoisePerChannel.rgb + 0.5, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_NoiseTex] 2D 1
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
                Vector 4 [_NoisePerChannel]
                Vector 5 [_NoiseTilingPerChannel]
                Vector 6 [_MidGrey]
                Vector 7 [_NoiseAmount]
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
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _NoisePerChannel;
uniform highp vec4 _NoiseTilingPerChannel;
uniform highp vec4 _MidGrey;
uniform highp vec4 _NoiseAmount;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
highp float Weight(highp float lum) {
    highp float w = lum < _MidGrey.x ? _NoiseAmount.y * (1.0 + lum * _MidGrey.z) : _NoiseAmount.z * (lum - _MidGrey.x) * _MidGrey.y;
    return _NoiseAmount.x + w;
}
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec4 c = texture(_MainTex, uv);
    highp vec3 n = texture(_NoiseTex, uv).rgb - 0.5;
    fragColor = vec4(c.rgb + n * Weight(dot(c.rgb, vec3(0.22, 0.707, 0.071))), c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_NoiseTex] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
