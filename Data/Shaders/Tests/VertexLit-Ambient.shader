// Test data: a vertex-lit pass with fixed-function lighting on and a material that takes the whole
// ambient and nothing from lights.
Shader "Tests/VertexLit-Ambient" {
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Tags { "LightMode"="Vertex" }
        Material {
            Ambient (1, 1, 1, 1)
            Diffuse (0, 0, 0, 1)
        }
        Lighting On
    }
}
}
