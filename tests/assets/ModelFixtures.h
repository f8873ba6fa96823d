#pragma once
// Small model files the import tests write: each shows one feature of the
// import in as few faces as possible.

#include "assets/ModelArrays.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace model_fixtures {

// An axis-aligned cube of six quads from min with the given side.
inline std::string cubeObj(Vector3f min, float side)
{
    std::ostringstream obj;
    for (int corner = 0; corner < 8; ++corner)
        obj << "v " << min[0] + side * float(corner & 1) << " " << min[1] + side * float((corner >> 1) & 1) << " "
            << min[2] + side * float((corner >> 2) & 1) << "\n";
    obj << "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
    return obj.str();
}

inline const char* const twoTrianglesObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n";
inline const char* const triangleAndQuadObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nf 1 2 5\nf 1 2 3 4\n";
// Triangles and quads taking turns, in the z = 0 plane: tri, quad, tri,
// quad. Faces of both sizes share one mesh, so the import keeps their order.
inline const char* const interleavedObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\nv 3 0 0\nv 3 1 0\n"
                                          "f 1 2 3\nf 2 5 6 3\nf 1 3 4\nf 5 7 8 6\n";
inline const char* const pointsAndLinesObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\np 1 2\np 3\nl 1 2 3\nl 3 4\n";

// Two triangles with red, green and blue corners.
inline const char* const coloredPly = "ply\nformat ascii 1.0\nelement vertex 4\n"
                                      "property float x\nproperty float y\nproperty float z\n"
                                      "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                                      "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
                                      "0 0 0 255 0 0\n1 0 0 0 255 0\n1 1 0 0 0 255\n0 1 0 255 0 0\n"
                                      "3 0 1 2\n3 0 2 3\n";

// One unit triangle, placed by a parent node (+10 x after scaling by 2) and
// a child node (+5 y), and referenced again by a second node (-3 z). The
// scale makes the order of the node matrices show in the box.
inline const char* const hierarchyDae = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="tri" name="tri"><mesh>
      <source id="tri-positions">
        <float_array id="tri-positions-array" count="9">0 0 0 1 0 0 0 1 0</float_array>
        <technique_common><accessor source="#tri-positions-array" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common>
      </source>
      <vertices id="tri-vertices"><input semantic="POSITION" source="#tri-positions"/></vertices>
      <triangles count="1"><input semantic="VERTEX" source="#tri-vertices" offset="0"/><p>0 1 2</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="Scene" name="Scene">
      <node id="parent" name="parent"><translate>10 0 0</translate><scale>2 2 2</scale>
        <node id="child" name="child"><translate>0 5 0</translate><instance_geometry url="#tri"/></node>
      </node>
      <node id="other" name="other"><translate>0 0 -3</translate><instance_geometry url="#tri"/></node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
)";

// A binary PLY whose header promises four vertices and a face but whose
// data stops in the second vertex.
inline std::string truncatedPly()
{
    std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex 4\n"
                      "property float x\nproperty float y\nproperty float z\n"
                      "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    ply += std::string(12 + 5, '\0');
    return ply;
}

inline std::string binaryGarbage()
{
    std::string bytes;
    std::uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(char(state >> 24));
    }
    return bytes;
}

} // namespace model_fixtures
