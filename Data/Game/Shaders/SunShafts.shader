// Light shafts from a sun over the bright parts of the image, in four passes that the sun-shafts
// effect runs in turn: the light sources at a reduced size, radial blur steps towards the sun, and
// the shafts laid over the image by a screen blend or added to it. Pass 0 is the screen blend; pass 1
// one blur step of six taps from each pixel towards the sun, _BlurRadius4 of the way per tap; pass 2
// the light sources, what is brighter than the threshold fading out at _SunPosition.w from the sun,
// with the one-texel border kept dark so the blur does not smear the image's edge inwards; pass 3
// the shafts added to the image.
Shader "Game/Sun Shafts" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _ColorBuffer ("Shafts", 2D) = "black" {}
    _SunColor ("Sun Colour", Vector) = (1, 1, 1, 1)
    _SunPosition ("Sun Viewport Position And Reach", Vector) = (0.5, 0.5, 0, 0.75)
    _BlurRadius4 ("Blur Step", Vector) = (0.01, 0.01, 0, 0)
    _SkyThreshold ("Brightness Threshold", Float) = 0.25
    _TexelSize ("Texel Size", Vector) = (0, 0, 0, 0)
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
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _ColorBuffer;
uniform highp vec4 _SunColor;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    mediump vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    mediump vec4 shafts = clamp(texture(_ColorBuffer, xlv_TEXCOORD0) * _SunColor, 0.0, 1.0);
    fragColor = vec4(1.0) - (vec4(1.0) - image) * (vec4(1.0) - shafts);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_ColorBuffer] 2D 1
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
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _BlurRadius4;
uniform highp vec4 _SunPosition;
in mediump vec2 xlv_TEXCOORD0;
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
                Float 5 [_SkyThreshold]
                Vector 6 [_TexelSize]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _SunPosition;
uniform highp float _SkyThreshold;
uniform highp vec4 _TexelSize;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    mediump vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    mediump float luminance = dot(image.rgb, vec3(0.3, 0.59, 0.11));
    mediump float bright = max(luminance - _SkyThreshold, 0.0) / max(1.0 - _SkyThreshold, 0.001);
    highp float fade = clamp(_SunPosition.w - length(_SunPosition.xy - xlv_TEXCOORD0), 0.0, 1.0);
    highp vec2 inside = step(_TexelSize.xy, xlv_TEXCOORD0) * step(xlv_TEXCOORD0, vec2(1.0) - _TexelSize.xy);
    fragColor = vec4(bright * fade * inside.x * inside.y);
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
                Vector 4 [_SunColor]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _ColorBuffer;
uniform highp vec4 _SunColor;
in mediump vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, xlv_TEXCOORD0) + texture(_ColorBuffer, xlv_TEXCOORD0) * _SunColor;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_ColorBuffer] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
