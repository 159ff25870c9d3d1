Shader "Seed/Build" {
Properties {
    _MainTex ("Base", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 1)
    _Src ("Src", Float) = 5
    _Ref ("Ref", Range(0, 255)) = 1
}
SubShader {
    Tags { "Queue"="Transparent+1" "ForceNoShadowCasting"="True" }
    LOD 200
    Pass {
        Name "BASE"
        Tags { "LightMode"="ForwardBase" }
        Blend [_Src] OneMinusSrcAlpha, One Zero
        BlendOp RevSub
        Cull Front ZWrite Off Offset 1, [_Units]
        Stencil { Ref [_Ref] Comp Equal Pass Replace CompBack Less }
        Color [_Color]
        SetTexture [_MainTex] { ConstantColor (1, [_G], 0, 1) Combine texture * constant }
    }
    Pass { Tags { "LightMode"="ShadowCaster" } Offset 1, 1 }
    Pass { Tags { "LightMode"="VertexLMRGBM" } Blend One DstColor }
    UsePass "Seed/Build/BASE"
    GrabPass { "_Grab" }
}
SubShader { Pass { Lighting On Material { Diffuse [_Color] } } }
Dependency "Base" = "Seed/Build"
Fallback "Seed/Build"
}
