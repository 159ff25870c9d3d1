// Edge detection; every pass draws the edge factor (1 inside a surface, 0 on an edge) times the image
// mixed towards _BgColor by _BgFade. Passes 0 (the centre against two taps in a triangle) and 1 (the
// diagonal pairs) compare depth-and-normals samples _SampleDistance texels apart: one surface where the
// normals differ by less than 0.1 and the depths by less than 9% (both scaled by _Sensitivity). Pass 2
// runs a Sobel filter on the linear depth (scaled by _Sensitivity.x, the edge raised to _Exponent);
// pass 3 the same with farther samples clamped to the centre's depth, so a step is drawn one pixel
// wide, on its far side. Pass 4 compares luminance in a triangle against _Threshold.
Shader "Game/Scene/Edge Detect Normals" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Sensitivity ("Sensitivity", Vector) = (1, 1, 1, 1)
    _BgFade ("Edges Only", Float) = 0
    _SampleDistance ("Sample Distance", Float) = 1
    _BgColor ("Background", Vector) = (1, 1, 1, 1)
    _Exponent ("Exponent", Float) = 1
    _Threshold ("Luminance Threshold", Float) = 0.2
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
                Vector 4 [_Sensitivity]
                Float 5 [_BgFade]
                Float 6 [_SampleDistance]
                Vector 7 [_BgColor]
                Vector 8 [_MainTex_TexelSize]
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
highp float DepthOf(highp vec4 enc) {
    return dot(enc.zw, vec2(1.0, 1.0 / 255.0));
}
// 1 where two depth-and-normals samples belong to one surface, 0 across an edge.
highp float Same(highp vec4 a, highp vec4 b) {
    highp vec2 normalDiff = abs(a.xy - b.xy) * _Sensitivity.y;
    highp float sameNormal = step((normalDiff.x + normalDiff.y) * _Sensitivity.y, 0.1);
    highp float da = DepthOf(a);
    highp float sameDepth = step(abs(da - DepthOf(b)) * _Sensitivity.x, 0.09 * da);
    return sameNormal * sameDepth;
}
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp vec4 base = mix(image, _BgColor, _BgFade);
    highp vec2 t = _MainTex_TexelSize.xy * _SampleDistance;
    highp vec4 centre = texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0);
    highp vec4 a = texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0 + vec2(-t.x, -t.y));
    highp vec4 b = texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0 + vec2(t.x, -t.y));
    fragColor = base * Same(centre, a) * Same(centre, b);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_CameraDepthNormalsTexture] 2D 1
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
                Vector 4 [_Sensitivity]
                Float 5 [_BgFade]
                Float 6 [_SampleDistance]
                Vector 7 [_BgColor]
                Vector 8 [_MainTex_TexelSize]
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
highp float DepthOf(highp vec4 enc) {
    return dot(enc.zw, vec2(1.0, 1.0 / 255.0));
}
// 1 where two depth-and-normals samples belong to one surface, 0 across an edge.
highp float Same(highp vec4 a, highp vec4 b) {
    highp vec2 normalDiff = abs(a.xy - b.xy) * _Sensitivity.y;
    highp float sameNormal = step((normalDiff.x + normalDiff.y) * _Sensitivity.y, 0.1);
    highp float da = DepthOf(a);
    highp float sameDepth = step(abs(da - DepthOf(b)) * _Sensitivity.x, 0.09 * da);
    return sameNormal * sameDepth;
}
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp vec4 base = mix(image, _BgColor, _BgFade);
    highp vec2 t = _MainTex_TexelSize.xy * _SampleDistance;
    highp vec4 a = texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0 + t);
    highp vec4 b = texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0 - t);
    highp vec4 c = texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0 + vec2(-t.x, t.y));
    highp vec4 d = texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0 + vec2(t.x, -t.y));
    fragColor = base * Same(a, b) * Same(c, d);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_CameraDepthNormalsTexture] 2D 1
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
                Vector 4 [_ZBufferParams]
                Vector 5 [_Sensitivity]
                Float 6 [_BgFade]
                Float 7 [_SampleDistance]
                Vector 8 [_BgColor]
                Float 9 [_Exponent]
                Vector 10 [_MainTex_TexelSize]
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
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
highp float Linear01(highp float d) {
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp vec4 base = mix(image, _BgColor, _BgFade);
    highp vec2 t = _MainTex_TexelSize.xy * _SampleDistance;
    highp float c = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0).r);
    highp float s[8];
    s[0] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(-t.x, t.y)).r);
    s[1] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(0.0, t.y)).r);
    s[2] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(t.x, t.y)).r);
    s[3] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(-t.x, 0.0)).r);
    s[4] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(t.x, 0.0)).r);
    s[5] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(-t.x, -t.y)).r);
    s[6] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(0.0, -t.y)).r);
    s[7] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(t.x, -t.y)).r);
    highp float gx = s[2] + 2.0 * s[4] + s[7] - s[0] - 2.0 * s[3] - s[5];
    highp float gy = s[0] + 2.0 * s[1] + s[2] - s[5] - 2.0 * s[6] - s[7];
    highp float edge = 1.0 - pow(clamp(sqrt(gx * gx + gy * gy) * _Sensitivity.x, 0.0, 1.0), _Exponent);
    fragColor = base * edge;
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
                Vector 4 [_ZBufferParams]
                Vector 5 [_Sensitivity]
                Float 6 [_BgFade]
                Float 7 [_SampleDistance]
                Vector 8 [_BgColor]
                Float 9 [_Exponent]
                Vector 10 [_MainTex_TexelSize]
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
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Exponent;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
highp float Linear01(highp float d) {
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp vec4 base = mix(image, _BgColor, _BgFade);
    highp vec2 t = _MainTex_TexelSize.xy * _SampleDistance;
    highp float c = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0).r);
    highp float s[8];
    s[0] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(-t.x, t.y)).r);
    s[1] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(0.0, t.y)).r);
    s[2] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(t.x, t.y)).r);
    s[3] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(-t.x, 0.0)).r);
    s[4] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(t.x, 0.0)).r);
    s[5] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(-t.x, -t.y)).r);
    s[6] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(0.0, -t.y)).r);
    s[7] = Linear01(texture(_CameraDepthTexture, xlv_TEXCOORD0 + vec2(t.x, -t.y)).r);
    // Farther samples count as the centre's depth, so a step is drawn once, on its far side.
    for (int i = 0; i < 8; ++i) {
        s[i] = min(s[i], c);
    }
    highp float gx = s[2] + 2.0 * s[4] + s[7] - s[0] - 2.0 * s[3] - s[5];
    highp float gy = s[0] + 2.0 * s[1] + s[2] - s[5] - 2.0 * s[6] - s[7];
    highp float edge = 1.0 - pow(clamp(sqrt(gx * gx + gy * gy) * _Sensitivity.x, 0.0, 1.0), _Exponent);
    fragColor = base * edge;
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
                Vector 4 [_Sensitivity]
                Float 5 [_BgFade]
                Float 6 [_SampleDistance]
                Vector 7 [_BgColor]
                Float 8 [_Threshold]
                Vector 9 [_MainTex_TexelSize]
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
uniform highp vec4 _Sensitivity;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp vec4 _BgColor;
uniform highp float _Threshold;
uniform highp vec4 _MainTex_TexelSize;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
mediump float Luminance(mediump vec3 c) {
    return dot(c, vec3(0.22, 0.707, 0.071));
}
void main() {
    highp vec4 image = texture(_MainTex, xlv_TEXCOORD0);
    highp vec4 base = mix(image, _BgColor, _BgFade);
    highp vec2 t = _MainTex_TexelSize.xy * _SampleDistance;
    highp float c = Luminance(image.rgb);
    highp float a = Luminance(texture(_MainTex, xlv_TEXCOORD0 + vec2(-t.x, -t.y)).rgb);
    highp float b = Luminance(texture(_MainTex, xlv_TEXCOORD0 + vec2(t.x, -t.y)).rgb);
    highp float edge = step(abs(c - a), _Threshold) * step(abs(c - b), _Threshold);
    fragColor = base * edge;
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
