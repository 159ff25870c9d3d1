// Ambient obscurance from the camera's depth texture. Pass 0 computes the term: the view position of
// each pixel and of eight taps on a spiral within _Radius (turned per pixel by _RandomTexture, tiled
// in screen pixels) from the depth through _ProjectionInv, each tap in front of the surface darkening
// by a fall-off over _Radius2, scaled by _Intensity; the sky (the far plane) stays 1. Pass 1 blurs the
// term along _Axis with five binomial taps one texel apart, leaving out taps more than
// _BlurFilterDistance away in depth. Pass 2 multiplies the image by _AOTex. Pass 3 copies; pass 4
// copies with bilinear filtering, bringing a downsampled term to full size. _ProjInfo is accepted for
// the effect's projection vector; the inverse matrix carries the same information. The depth is read
// at its first level: the taps scatter across each 2 x 2 block, so a depth texture with mip levels
// would otherwise be read at a coarser one.
Shader "Game/Scene/Ambient Obscurance" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _RandomTexture ("Random Directions", 2D) = "grey" {}
    _AOTex ("Obscurance", 2D) = "white" {}
    _ProjInfo ("Projection Info", Vector) = (0, 0, 0, 0)
    _Radius ("Radius", Float) = 0.2
    _Radius2 ("Radius Squared", Float) = 0.04
    _Intensity ("Intensity", Float) = 0.5
    _BlurFilterDistance ("Blur Depth Distance", Float) = 1.25
    _Axis ("Blur Axis", Vector) = (1, 0, 0, 0)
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
                Matrix 4 [_ProjectionInv]
                Float 8 [_Radius]
                Float 9 [_Radius2]
                Float 10 [_Intensity]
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
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2D _RandomTexture;
uniform highp mat4 _ProjectionInv;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
highp vec3 ViewPos(highp vec2 uv) {
    highp float d = textureLod(_CameraDepthTexture, uv, 0.0).x;
    highp vec4 p = _ProjectionInv * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    return p.xyz / p.w;
}
void main() {
    if (textureLod(_CameraDepthTexture, xlv_TEXCOORD0, 0.0).x >= 0.99999) {
        fragColor = vec4(1.0);
        return;
    }
    highp vec3 c = ViewPos(xlv_TEXCOORD0);
    highp vec3 n = normalize(cross(dFdx(c), dFdy(c)));
    n = n.z < 0.0 ? -n : n;
    // Perspective divides by the view distance, an orthographic view (no z in the last row) does not.
    highp float w = abs(_ProjectionInv[2][3]) < 1e-6 ? 1.0 : max(-c.z, 1e-4);
    highp vec2 uvRadius = _Radius / (2.0 * w * vec2(_ProjectionInv[0][0], _ProjectionInv[1][1]));
    highp vec2 rnd = texture(_RandomTexture, gl_FragCoord.xy / vec2(textureSize(_RandomTexture, 0))).xy * 2.0 - 1.0;
    rnd = dot(rnd, rnd) > 1e-6 ? normalize(rnd) : vec2(1.0, 0.0);
    highp mat2 turn = mat2(rnd.x, rnd.y, -rnd.y, rnd.x);
    highp float sum = 0.0;
    for (int k = 0; k < 8; ++k) {
        highp float angle = (float(k) + 0.5) * 2.39996;
        highp vec2 offset = turn * vec2(cos(angle), sin(angle)) * ((float(k) + 0.5) / 8.0);
        highp vec3 v = ViewPos(xlv_TEXCOORD0 + offset * uvRadius) - c;
        highp float vv = dot(v, v);
        highp float falloff = max(_Radius2 - vv, 0.0);
        sum += falloff * falloff * falloff * max(dot(v, n) - 0.002 * _Radius, 0.0) / (vv + 0.01 * _Radius2);
    }
    highp float r3 = _Radius2 * _Radius;
    highp float ao = clamp(1.0 - sum * _Intensity * (5.0 / 8.0) / (r3 * r3 + 1e-12), 0.0, 1.0);
    fragColor = vec4(ao, ao, ao, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_CameraDepthTexture] 2D 0
                SetTexture 1 [_RandomTexture] 2D 1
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
                Matrix 4 [_ProjectionInv]
                Vector 8 [_MainTex_TexelSize]
                Vector 9 [_Axis]
                Float 10 [_BlurFilterDistance]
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Axis;
uniform highp mat4 _ProjectionInv;
uniform highp float _BlurFilterDistance;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
highp vec3 ViewPos(highp vec2 uv) {
    highp float d = textureLod(_CameraDepthTexture, uv, 0.0).x;
    highp vec4 p = _ProjectionInv * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    return p.xyz / p.w;
}
void main() {
    const highp float kWeights[5] = float[5](1.0, 4.0, 6.0, 4.0, 1.0);
    highp vec2 step = _Axis.xy * abs(_MainTex_TexelSize.xy);
    highp float z = ViewPos(xlv_TEXCOORD0).z;
    highp float sum = 0.0;
    highp float total = 0.0;
    for (int i = 0; i < 5; ++i) {
        highp vec2 uv = xlv_TEXCOORD0 + step * float(i - 2);
        // Taps farther than the filter distance in depth lie on other surfaces and do not count.
        highp float weight = kWeights[i] * max(0.0, 1.0 - abs(ViewPos(uv).z - z) / max(_BlurFilterDistance, 1e-4));
        sum += texture(_MainTex, uv).x * weight;
        total += weight;
    }
    highp float ao = sum / total;
    fragColor = vec4(ao, ao, ao, 1.0);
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
uniform lowp sampler2D _AOTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    fragColor = vec4(c.rgb * texture(_AOTex, xlv_TEXCOORD0).x, c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_AOTex] 2D 1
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
uniform lowp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, xlv_TEXCOORD0);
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
uniform lowp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, xlv_TEXCOORD0);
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
