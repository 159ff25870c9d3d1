// Antialiasing, fast preset B: the shared luminance-edge filter with a higher threshold.
Shader "Game/Scene/FXAA Preset B" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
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
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
highp float Luma(highp vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}
highp vec4 EdgeFilter(highp vec2 uv, highp float thresholdMin, highp float threshold, highp float sharpness) {
    highp vec2 t = abs(_MainTex_TexelSize.xy);
    highp vec4 centre = texture(_MainTex, uv);
    highp vec4 n = texture(_MainTex, uv + vec2(0.0, t.y));
    highp vec4 s = texture(_MainTex, uv - vec2(0.0, t.y));
    highp vec4 e = texture(_MainTex, uv + vec2(t.x, 0.0));
    highp vec4 w = texture(_MainTex, uv - vec2(t.x, 0.0));
    highp float lc = Luma(centre.rgb);
    highp float ln = Luma(n.rgb);
    highp float ls = Luma(s.rgb);
    highp float le = Luma(e.rgb);
    highp float lw = Luma(w.rgb);
    highp float range = max(max(max(ln, ls), max(le, lw)), lc) - min(min(min(ln, ls), min(le, lw)), lc);
    if (range < max(thresholdMin, threshold * max(max(ln, ls), max(le, lw)))) {
        return centre;
    }
    // Across a horizontal edge the blend runs vertically, and the other way round.
    highp float vertical = abs(ln + ls - 2.0 * lc);
    highp float horizontal = abs(le + lw - 2.0 * lc);
    highp vec4 across = vertical >= horizontal ? (n + s) * 0.5 : (e + w) * 0.5;
    highp float amount = clamp(range * sharpness, 0.0, 1.0) * 0.5;
    return mix(centre, across, amount);
}
void main() {
    fragColor = EdgeFilter(xlv_TEXCOORD0, 0.0833, 0.25, 3.0);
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
