// Screen-space ambient occlusion from the camera's depth-and-normals texture. Passes 0, 1 and 2
// compute the occlusion with 8, 14 and 26 samples in the hemisphere over each pixel's normal, turned by
// the random texture (tiled by _NoiseScale); _FarCorner is the far plane's corner in view space,
// _Params holds the radius, the least depth difference that occludes, the attenuation's exponent and
// the intensity. Pass 3 blurs the occlusion in _SSAO along _TexelOffsetScale.xy (five weights in three
// bilinear reads); pass 4
// darkens the image by the occlusion raised to the intensity.
Shader "Game/Scene/SSAO" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _RandomTexture ("Random Directions", 2D) = "grey" {}
    _SSAO ("Occlusion", 2D) = "white" {}
    _FarCorner ("Far Corner", Vector) = (1, 1, 1, 0)
    _NoiseScale ("Noise Scale", Vector) = (1, 1, 0, 0)
    _Params ("Radius, Min Z, Attenuation, Intensity", Vector) = (0.4, 0.01, 1, 1.5)
    _TexelOffsetScale ("Blur Offset", Vector) = (0, 0, 0, 0)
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
                Vector 4 [_FarCorner]
                Vector 5 [_NoiseScale]
                Vector 6 [_Params]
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform lowp sampler2D _RandomTexture;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
const highp vec3 kSamples[8] = vec3[8](
    vec3(0.6271, 0.2221, -0.2447),
    vec3(-0.1410, 0.2152, -0.5965),
    vec3(-0.1062, -0.3626, 0.0558),
    vec3(-0.0583, 0.1109, -0.3586),
    vec3(0.2184, 0.1253, -0.1286),
    vec3(0.4846, 0.1736, 0.1786),
    vec3(0.4497, -0.3458, 0.2987),
    vec3(0.0773, 0.1405, -0.0573));
highp float DecodeDepth(highp vec4 enc) {
    return dot(enc.zw, vec2(1.0, 1.0 / 255.0));
}
highp vec3 DecodeNormal(highp vec4 enc) {
    highp float kScale = 1.7777;
    highp vec3 nn = enc.xyz * vec3(2.0 * kScale, 2.0 * kScale, 0.0) + vec3(-kScale, -kScale, 1.0);
    highp float g = 2.0 / dot(nn, nn);
    return vec3(g * nn.xy, g - 1.0);
}
void main() {
    highp vec4 enc = texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0);
    highp float depth01 = DecodeDepth(enc);
    if (depth01 >= 0.999) {
        fragColor = vec4(1.0);
        return;
    }
    highp vec3 normal = DecodeNormal(enc);
    normal.z = -normal.z;
    highp vec3 randomNormal = texture(_RandomTexture, xlv_TEXCOORD0 * _NoiseScale.xy).xyz * 2.0 - 1.0;
    highp float depth = depth01 * _FarCorner.z;
    highp float scale = _Params.x / depth;
    highp float occlusion = 0.0;
    for (int s = 0; s < 8; ++s) {
        highp vec3 dir = reflect(kSamples[s], randomNormal);
        dir *= dot(dir, normal) < 0.0 ? -1.0 : 1.0;
        highp vec2 uv = xlv_TEXCOORD0 + dir.xy * scale * vec2(_FarCorner.y / _FarCorner.x, 1.0);
        highp float sampleDepth = DecodeDepth(texture(_CameraDepthNormalsTexture, uv)) * _FarCorner.z;
        highp float expected = depth + dir.z * _Params.x;
        highp float closer = clamp(expected - sampleDepth, 0.0, 1.0);
        if (closer > _Params.y) {
            occlusion += pow(1.0 - closer, _Params.z);
        }
    }
    fragColor = vec4(1.0 - occlusion / 8.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_CameraDepthNormalsTexture] 2D 0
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
                Vector 4 [_FarCorner]
                Vector 5 [_NoiseScale]
                Vector 6 [_Params]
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform lowp sampler2D _RandomTexture;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
const highp vec3 kSamples[14] = vec3[14](
    vec3(-0.0732, -0.4687, 0.5149),
    vec3(-0.1872, 0.2772, 0.2820),
    vec3(0.0323, -0.3145, -0.3761),
    vec3(0.1479, -0.3541, 0.1901),
    vec3(-0.0501, -0.3516, 0.4837),
    vec3(0.2242, -0.0532, 0.5093),
    vec3(-0.3612, -0.3687, 0.4759),
    vec3(-0.1367, -0.2126, -0.1829),
    vec3(0.2298, -0.2371, -0.1661),
    vec3(-0.6384, -0.0774, -0.5008),
    vec3(0.3115, 0.1769, 0.1609),
    vec3(0.2494, -0.0342, 0.0038),
    vec3(-0.0253, -0.4776, 0.2831),
    vec3(0.3329, -0.2290, 0.2536));
highp float DecodeDepth(highp vec4 enc) {
    return dot(enc.zw, vec2(1.0, 1.0 / 255.0));
}
highp vec3 DecodeNormal(highp vec4 enc) {
    highp float kScale = 1.7777;
    highp vec3 nn = enc.xyz * vec3(2.0 * kScale, 2.0 * kScale, 0.0) + vec3(-kScale, -kScale, 1.0);
    highp float g = 2.0 / dot(nn, nn);
    return vec3(g * nn.xy, g - 1.0);
}
void main() {
    highp vec4 enc = texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0);
    highp float depth01 = DecodeDepth(enc);
    if (depth01 >= 0.999) {
        fragColor = vec4(1.0);
        return;
    }
    highp vec3 normal = DecodeNormal(enc);
    normal.z = -normal.z;
    highp vec3 randomNormal = texture(_RandomTexture, xlv_TEXCOORD0 * _NoiseScale.xy).xyz * 2.0 - 1.0;
    highp float depth = depth01 * _FarCorner.z;
    highp float scale = _Params.x / depth;
    highp float occlusion = 0.0;
    for (int s = 0; s < 14; ++s) {
        highp vec3 dir = reflect(kSamples[s], randomNormal);
        dir *= dot(dir, normal) < 0.0 ? -1.0 : 1.0;
        highp vec2 uv = xlv_TEXCOORD0 + dir.xy * scale * vec2(_FarCorner.y / _FarCorner.x, 1.0);
        highp float sampleDepth = DecodeDepth(texture(_CameraDepthNormalsTexture, uv)) * _FarCorner.z;
        highp float expected = depth + dir.z * _Params.x;
        highp float closer = clamp(expected - sampleDepth, 0.0, 1.0);
        if (closer > _Params.y) {
            occlusion += pow(1.0 - closer, _Params.z);
        }
    }
    fragColor = vec4(1.0 - occlusion / 14.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_CameraDepthNormalsTexture] 2D 0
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
                Vector 4 [_FarCorner]
                Vector 5 [_NoiseScale]
                Vector 6 [_Params]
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform lowp sampler2D _RandomTexture;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
const highp vec3 kSamples[26] = vec3[26](
    vec3(0.1946, 0.1749, -0.1330),
    vec3(0.2610, 0.2651, 0.2289),
    vec3(0.6018, 0.0088, 0.0502),
    vec3(0.3306, 0.1391, -0.0711),
    vec3(0.0586, -0.4423, 0.4167),
    vec3(0.1793, 0.3680, 0.0797),
    vec3(-0.3233, 0.1049, 0.0879),
    vec3(-0.0397, 0.0177, -0.3793),
    vec3(0.3232, -0.0885, 0.3816),
    vec3(0.7280, -0.5173, 0.0468),
    vec3(0.2944, -0.1070, 0.3075),
    vec3(-0.2525, -0.1459, 0.0383),
    vec3(0.3699, 0.0139, -0.6566),
    vec3(0.0015, -0.5556, 0.2144),
    vec3(0.2015, -0.3015, 0.0071),
    vec3(0.0224, 0.1006, -0.2802),
    vec3(0.2450, 0.2416, 0.0132),
    vec3(0.6218, -0.0581, -0.3367),
    vec3(0.0930, 0.2101, 0.1330),
    vec3(-0.0169, 0.1414, -0.4490),
    vec3(-0.1524, 0.0098, -0.0468),
    vec3(0.2646, -0.0181, 0.1432),
    vec3(0.0247, -0.3500, 0.8099),
    vec3(0.3210, 0.1104, 0.0158),
    vec3(-0.2729, -0.0723, 0.0106),
    vec3(0.3902, -0.4117, 0.2737));
highp float DecodeDepth(highp vec4 enc) {
    return dot(enc.zw, vec2(1.0, 1.0 / 255.0));
}
highp vec3 DecodeNormal(highp vec4 enc) {
    highp float kScale = 1.7777;
    highp vec3 nn = enc.xyz * vec3(2.0 * kScale, 2.0 * kScale, 0.0) + vec3(-kScale, -kScale, 1.0);
    highp float g = 2.0 / dot(nn, nn);
    return vec3(g * nn.xy, g - 1.0);
}
void main() {
    highp vec4 enc = texture(_CameraDepthNormalsTexture, xlv_TEXCOORD0);
    highp float depth01 = DecodeDepth(enc);
    if (depth01 >= 0.999) {
        fragColor = vec4(1.0);
        return;
    }
    highp vec3 normal = DecodeNormal(enc);
    normal.z = -normal.z;
    highp vec3 randomNormal = texture(_RandomTexture, xlv_TEXCOORD0 * _NoiseScale.xy).xyz * 2.0 - 1.0;
    highp float depth = depth01 * _FarCorner.z;
    highp float scale = _Params.x / depth;
    highp float occlusion = 0.0;
    for (int s = 0; s < 26; ++s) {
        highp vec3 dir = reflect(kSamples[s], randomNormal);
        dir *= dot(dir, normal) < 0.0 ? -1.0 : 1.0;
        highp vec2 uv = xlv_TEXCOORD0 + dir.xy * scale * vec2(_FarCorner.y / _FarCorner.x, 1.0);
        highp float sampleDepth = DecodeDepth(texture(_CameraDepthNormalsTexture, uv)) * _FarCorner.z;
        highp float expected = depth + dir.z * _Params.x;
        highp float closer = clamp(expected - sampleDepth, 0.0, 1.0);
        if (closer > _Params.y) {
            occlusion += pow(1.0 - closer, _Params.z);
        }
    }
    fragColor = vec4(1.0 - occlusion / 26.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_CameraDepthNormalsTexture] 2D 0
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
                Vector 4 [_TexelOffsetScale]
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
uniform lowp sampler2D _SSAO;
uniform highp vec4 _TexelOffsetScale;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    // Weights 0.0625, 0.25, 0.375, 0.25, 0.0625 at -2 to 2 steps; each outer pair is one bilinear tap
    // 1.2 steps out (0.25 and 0.0625 in the ratio 0.8 to 0.2), so three reads do the work of five.
    highp vec2 step = _TexelOffsetScale.xy * 1.2;
    highp float sum = texture(_SSAO, xlv_TEXCOORD0).r * 0.375;
    sum += (texture(_SSAO, xlv_TEXCOORD0 - step).r + texture(_SSAO, xlv_TEXCOORD0 + step).r) * 0.3125;
    fragColor = vec4(sum);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_SSAO] 2D 0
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
                Vector 4 [_Params]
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
uniform lowp sampler2D _SSAO;
uniform highp vec4 _Params;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    lowp vec4 col = texture(_MainTex, xlv_TEXCOORD0);
    highp float ao = pow(texture(_SSAO, xlv_TEXCOORD0).r, _Params.w);
    fragColor = vec4(col.rgb * ao, col.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_SSAO] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
