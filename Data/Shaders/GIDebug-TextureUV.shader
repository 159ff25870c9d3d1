// A GI texture on a quad: "_MainTex" at the quad's UVs moved by "vorla_LightmapST" when
// "_StaticUV1" is set, else by "vorla_DynamicLightmapST"; decoded from RGBM by "_Decode_HDR".x when
// that is positive, and taken from gamma to linear when "_ConvertToLinearSpace" is set. Opaque.
Shader "Hidden/GIDebug/TextureUV" {
Properties {
    _MainTex ("Texture", 2D) = "white" {}
    _StaticUV1 ("Static UV1", Float) = 0
    _Decode_HDR ("Decode HDR", Vector) = (-1,1,0,0)
    _ConvertToLinearSpace ("Convert To Linear Space", Float) = 0
}
SubShader {
    Tags { "ForceNoShadowCasting"="True" "IgnoreProjector"="True" }
    Pass {
        ZTest Always Cull Off ZWrite Off
        Program "vp" {
            SubProgram "gles3" {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [vorla_LightmapST]
                Vector 5 [vorla_DynamicLightmapST]
                Float 6 [_StaticUV1]
"!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 vorla_LightmapST;
uniform highp vec4 vorla_DynamicLightmapST;
uniform highp float _StaticUV1;
out highp vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 st = _StaticUV1 > 0.5 ? vorla_LightmapST : vorla_DynamicLightmapST;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * st.xy + st.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 fragColor;
highp vec3 ToLinear(highp vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
void main() {
    highp vec4 data = texture(_MainTex, xlv_TEXCOORD0);
    highp vec3 colour = _Decode_HDR.x > 0.0 ? _Decode_HDR.x * pow(data.a, _Decode_HDR.y) * data.rgb : data.rgb;
    colour = _ConvertToLinearSpace > 0.5 ? ToLinear(colour) : colour;
    fragColor = vec4(colour, 1.0);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [vorla_LightmapST]
                Vector 5 [vorla_DynamicLightmapST]
                Float 6 [_StaticUV1]
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 vorla_LightmapST;
uniform highp vec4 vorla_DynamicLightmapST;
uniform highp float _StaticUV1;
varying highp vec2 xlv_TEXCOORD0;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 st = _StaticUV1 > 0.5 ? vorla_LightmapST : vorla_DynamicLightmapST;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * st.xy + st.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
varying highp vec2 xlv_TEXCOORD0;
highp vec3 ToLinear(highp vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
void main() {
    highp vec4 data = texture2D(_MainTex, xlv_TEXCOORD0);
    highp vec3 colour = _Decode_HDR.x > 0.0 ? _Decode_HDR.x * pow(data.a, _Decode_HDR.y) * data.rgb : data.rgb;
    colour = _ConvertToLinearSpace > 0.5 ? ToLinear(colour) : colour;
    gl_FragColor = vec4(colour, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles3" {
                Vector 0 [_Decode_HDR]
                Float 1 [_ConvertToLinearSpace]
                SetTexture 0 [_MainTex] 2D 0
"!!GLES3"
            }
            SubProgram "gles " {
                Vector 0 [_Decode_HDR]
                Float 1 [_ConvertToLinearSpace]
                SetTexture 0 [_MainTex] 2D 0
"!!GLES"
            }
        }
    }
}
Fallback Off
}
