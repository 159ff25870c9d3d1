// The sun shafts. Pass 2 takes the light sources where the camera's depth lies at the far plane; pass
// 3, for cameras without depth (the skybox image bound as _Skybox), from the whole image. A source's
// strength is its brightness above _NoSkyBoxMask (scaled to 0..1), fading out _SunPosition.w from the
// sun. Pass 1 blurs radially: six taps stepping
// (_SunPosition.xy - uv) * _BlurRadius4.xy towards the sun. Pass 0 screens the shafts (_Bloom, times
// _SunColor) over the image, pass 4 adds them.
Shader "Game/Scene/Sun Shafts" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Bloom ("Shafts", 2D) = "black" {}
    _Skybox ("Skybox", 2D) = "black" {}
    _BlurRadius4 ("Blur Radius", Vector) = (0.003, 0.003, 0, 0)
    _SunPosition ("Sun Position", Vector) = (0.5, 0.5, 0, 0.75)
    _SunColor ("Sun Colour", Vector) = (1, 1, 1, 1)
    _NoSkyBoxMask ("Sky Mask", Float) = 0.25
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
                Vector 4 [_SunColor]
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
uniform highp sampler2D _Bloom;
uniform highp vec4 _SunColor;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    mediump vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    mediump vec4 shafts = clamp(texture(_Bloom, xlv_TEXCOORD0) * _SunColor, 0.0, 1.0);
    fragColor = vec4(1.0) - (vec4(1.0) - image) * (vec4(1.0) - shafts);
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
                Vector 4 [_BlurRadius4]
                Vector 5 [_SunPosition]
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
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 towardsSun = (_SunPosition.xy - xlv_TEXCOORD0) * _BlurRadius4.xy;
    highp vec2 uv = xlv_TEXCOORD0;
    mediump vec4 sum = vec4(0.0);
    for (int i = 0; i < 6; ++i) {
        sum += texture(_MainTex, uv);
        uv += towardsSun;
    }
    fragColor = sum / 6.0;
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
                Vector 4 [_SunPosition]
                Float 5 [_NoSkyBoxMask]
                Vector 6 [_ZBufferParams]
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _SunPosition;
uniform highp float _NoSkyBoxMask;
uniform highp vec4 _ZBufferParams;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
highp float Linear01(highp float d) {
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
void main() {
    mediump vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp float d = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0).r);
    mediump float luminance = dot(image.rgb, vec3(0.3, 0.59, 0.11));
    mediump float bright = max(luminance - _NoSkyBoxMask, 0.0) / max(1.0 - _NoSkyBoxMask, 0.001);
    highp float fade = clamp(_SunPosition.w - length(_SunPosition.xy - xlv_TEXCOORD0), 0.0, 1.0);
    fragColor = vec4(bright * fade * step(0.99, d));
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_CameraDepthTexture] 2D 1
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
                Vector 4 [_SunPosition]
                Float 5 [_NoSkyBoxMask]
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
uniform highp sampler2D _Skybox;
uniform highp vec4 _SunPosition;
uniform highp float _NoSkyBoxMask;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    mediump vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    mediump float luminance = dot(image.rgb, vec3(0.3, 0.59, 0.11));
    mediump float bright = max(luminance - _NoSkyBoxMask, 0.0) / max(1.0 - _NoSkyBoxMask, 0.001);
    highp float fade = clamp(_SunPosition.w - length(_SunPosition.xy - xlv_TEXCOORD0), 0.0, 1.0);
    fragColor = vec4(bright * fade);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_Skybox] 2D 1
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
                Vector 4 [_SunColor]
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
uniform highp sampler2D _Bloom;
uniform highp vec4 _SunColor;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, xlv_TEXCOORD0) + texture(_Bloom, xlv_TEXCOORD0) * _SunColor;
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
}
Fallback Off
}
