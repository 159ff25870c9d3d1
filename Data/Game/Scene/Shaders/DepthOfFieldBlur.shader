// The depth of field's blurs, seven taps _Parameter.xy apart with weights 0.2, 0.16, 0.14, 0.1 on each
// side. Passes 0 and 4 weigh each side tap by its blur amount (alpha), so sharp pixels do not bleed
// into their blurred neighbours; passes 1 and 2 blur colour and amount alike, so a foreground edge
// spreads; pass 3 draws the defocus: the medium blur mixed towards the low one by its amount.
Shader "Game/Scene/Depth Of Field Blur" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _TapLow ("Low Defocus", 2D) = "black" {}
    _TapMedium ("Medium Defocus", 2D) = "black" {}
    _TapForeground ("Foreground Source", 2D) = "black" {}
    _Parameter ("Tap Offset", Vector) = (0, 0, 0, 0)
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 o = _Parameter.xy;
    highp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 sum = c.rgb * 0.2;
    highp float weights = 0.2;
    highp float alpha = c.a * 0.2;
    const highp float w[3] = float[3](0.16, 0.14, 0.1);
    for (int i = 1; i <= 3; ++i) {
        highp vec4 a = texture(_MainTex, xlv_TEXCOORD0 + o * float(i));
        highp vec4 b = texture(_MainTex, xlv_TEXCOORD0 - o * float(i));
        sum += (a.rgb * a.a + b.rgb * b.a) * w[i - 1];
        weights += (a.a + b.a) * w[i - 1];
        alpha += (a.a + b.a) * w[i - 1];
    }
    fragColor = vec4(sum / weights, alpha);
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 o = _Parameter.xy;
    highp vec4 sum = texture(_MainTex, xlv_TEXCOORD0) * 0.2;
    const highp float w[3] = float[3](0.16, 0.14, 0.1);
    for (int i = 1; i <= 3; ++i) {
        sum += (texture(_MainTex, xlv_TEXCOORD0 + o * float(i)) + texture(_MainTex, xlv_TEXCOORD0 - o * float(i))) * w[i - 1];
    }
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 o = _Parameter.xy;
    highp vec4 sum = texture(_MainTex, xlv_TEXCOORD0) * 0.2;
    const highp float w[3] = float[3](0.16, 0.14, 0.1);
    for (int i = 1; i <= 3; ++i) {
        sum += (texture(_MainTex, xlv_TEXCOORD0 + o * float(i)) + texture(_MainTex, xlv_TEXCOORD0 - o * float(i))) * w[i - 1];
    }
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
uniform highp sampler2D _TapMedium;
uniform highp sampler2D _TapLow;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec4 medium = texture(_TapMedium, xlv_TEXCOORD0);
    highp vec4 low = texture(_TapLow, xlv_TEXCOORD0);
    fragColor = vec4(mix(medium.rgb, low.rgb, medium.a), medium.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_TapMedium] 2D 0
                SetTexture 1 [_TapLow] 2D 1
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _Parameter;
in highp vec2 xlv_TEXCOORD0;
out lowp vec4 fragColor;
void main() {
    highp vec2 o = _Parameter.xy;
    highp vec4 c = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 sum = c.rgb * 0.2;
    highp float weights = 0.2;
    highp float alpha = c.a * 0.2;
    const highp float w[3] = float[3](0.16, 0.14, 0.1);
    for (int i = 1; i <= 3; ++i) {
        highp vec4 a = texture(_MainTex, xlv_TEXCOORD0 + o * float(i));
        highp vec4 b = texture(_MainTex, xlv_TEXCOORD0 - o * float(i));
        sum += (a.rgb * a.a + b.rgb * b.a) * w[i - 1];
        weights += (a.a + b.a) * w[i - 1];
        alpha += (a.a + b.a) * w[i - 1];
    }
    fragColor = vec4(sum / weights, alpha);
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
