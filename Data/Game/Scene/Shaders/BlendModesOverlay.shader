// A texture over the image, read at the image's coordinates through the 2 x 2 _UV_Transform: pass 0
// adds it times _Intensity, 1 screens it, 2 multiplies, 3 overlays (blended in by _Intensity), 4 blends
// it in by its alpha times _Intensity.
Shader "Game/Scene/Blend Modes Overlay" {
Properties {
    _MainTex ("Image", 2D) = "white" {}
    _Overlay ("Overlay", 2D) = "grey" {}
    _UV_Transform ("Coordinates", Vector) = (1, 0, 0, 1)
    _Intensity ("Intensity", Float) = 1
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
                Vector 4 [_UV_Transform]
                Float 5 [_Intensity]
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
uniform highp sampler2D _Overlay;
uniform highp vec4 _UV_Transform;
uniform highp float _Intensity;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 ouv = vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw));
    highp vec4 c = texture(_MainTex, uv);
    highp vec4 o = texture(_Overlay, ouv);
    fragColor = vec4(c.rgb + o.rgb * _Intensity, c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_Overlay] 2D 1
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
                Vector 4 [_UV_Transform]
                Float 5 [_Intensity]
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
uniform highp sampler2D _Overlay;
uniform highp vec4 _UV_Transform;
uniform highp float _Intensity;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 ouv = vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw));
    highp vec4 c = texture(_MainTex, uv);
    highp vec4 o = texture(_Overlay, ouv);
    fragColor = vec4(vec3(1.0) - (vec3(1.0) - c.rgb) * (vec3(1.0) - o.rgb * _Intensity), c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_Overlay] 2D 1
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
                Vector 4 [_UV_Transform]
                Float 5 [_Intensity]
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
uniform highp sampler2D _Overlay;
uniform highp vec4 _UV_Transform;
uniform highp float _Intensity;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 ouv = vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw));
    highp vec4 c = texture(_MainTex, uv);
    highp vec4 o = texture(_Overlay, ouv);
    fragColor = vec4(c.rgb * o.rgb * _Intensity, c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_Overlay] 2D 1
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
                Vector 4 [_UV_Transform]
                Float 5 [_Intensity]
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
uniform highp sampler2D _Overlay;
uniform highp vec4 _UV_Transform;
uniform highp float _Intensity;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 ouv = vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw));
    highp vec4 c = texture(_MainTex, uv);
    highp vec4 o = texture(_Overlay, ouv);
    highp vec3 low = 2.0 * c.rgb * o.rgb;
    highp vec3 high = vec3(1.0) - 2.0 * (vec3(1.0) - c.rgb) * (vec3(1.0) - o.rgb);
    fragColor = vec4(mix(c.rgb, mix(low, high, step(vec3(0.5), c.rgb)), _Intensity), c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_Overlay] 2D 1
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
                Vector 4 [_UV_Transform]
                Float 5 [_Intensity]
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
uniform highp sampler2D _Overlay;
uniform highp vec4 _UV_Transform;
uniform highp float _Intensity;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
void main() {
    highp vec2 uv = xlv_TEXCOORD0;
    highp vec2 ouv = vec2(dot(uv, _UV_Transform.xy), dot(uv, _UV_Transform.zw));
    highp vec4 c = texture(_MainTex, uv);
    highp vec4 o = texture(_Overlay, ouv);
    fragColor = vec4(mix(c.rgb, o.rgb, o.a * _Intensity), c.a);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                SetTexture 0 [_MainTex] 2D 0
                SetTexture 1 [_Overlay] 2D 1
"!!GLES3"
            }
        }
    }
}
Fallback Off
}
