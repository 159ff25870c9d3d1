#pragma once

class Mesh;

// The engine's built-in meshes, generated in code for the default resources. Both have positions,
// normals and one texture coordinate in one triangle submesh, and their bounds computed.

// A cube of side 1 centred on the origin: four vertices per face (24), so each face has its own
// normals and a full 0..1 texture square.
void BuildBuiltinCubeMesh(Mesh& mesh);

// A 1 x 1 quad in the XY plane centred on the origin, facing -Z (towards a default camera).
void BuildBuiltinQuadMesh(Mesh& mesh);

// The light-volume meshes of the deferred paths: positions and normals (pointing away from the
// origin) in one triangle submesh, each face facing outwards. The spheres enclose the unit sphere:
// every face lies at distance 1 or more from the origin.

// An icosahedron.
void BuildBuiltinIcosahedronMesh(Mesh& mesh);
// An icosahedron subdivided twice (320 faces).
void BuildBuiltinIcosphereMesh(Mesh& mesh);
// A pyramid with its apex at the origin, opening along +z and reaching 1 to each side at z = 1.
void BuildBuiltinPyramidMesh(Mesh& mesh);
