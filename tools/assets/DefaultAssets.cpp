/*
 * Generates the default models and texture procedurally and writes them into a run directory. A
 * Heighway dragon path is rounded by corner cutting, centred on the origin and swept into a closed
 * tube; a quad torus sized from the dragon's reach rings it, and a normal-coloured sphere sits
 * above its middle. A grid of tilted coloured polygons and a striped, gridded hue-wheel texture
 * complete the set. writeDefaultAssets serialises each mesh with binaryPly, wavefrontObj or
 * asciiPly, writes a model list naming three of the models in order, and encodes the texture as
 * PNG, stopping at the first failed write. The file-name constants are shared so the list and the
 * written files agree.
 */
#include "DefaultAssets.h"

#include "platform/DefaultFileNames.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

const char* const dragonFileName = defaultModelFileName;
const char* const quadTorusFileName = "torus_quads.obj";
const char* const coloredSphereFileName = "colored_sphere.ply";
const char* const primitiveTilesFileName = "primitives.obj";

namespace {

constexpr float pi = 3.14159265358979f;

// t of 0 gives a and 1 gives b; 0.25 between (0,0) and (4,0) gives (1,0).
PathPoint lerp(const PathPoint& a, const PathPoint& b, float t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t};
}

PathPoint normalized(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    // A zero-length vector, as from coincident points, becomes (1,0) so callers always get a unit
    // direction.
    return length > 0.0f ? PathPoint{x / length, y / length} : PathPoint{1.0f, 0.0f};
}

std::uint8_t toByte(float value)
{
    // Clamped to [0,1] then rounded to nearest: 0.5 gives 128 and -0.2 gives 0.
    return std::uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Each channel is a clamped triangle wave of the hue, phase-shifted by a third; hue 0 gives red
// (1,0,0), since the first channel is clamped to 1 and the other two reach 0.
std::array<float, 3> hueToRgb(float hue)
{
    const auto channel = [hue](float offset) {
        const float h = std::fmod(hue + offset, 1.0f);
        return std::clamp(std::fabs(h * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
    };
    return {channel(0.0f), channel(2.0f / 3.0f), channel(1.0f / 3.0f)};
}

} // namespace

std::vector<PathPoint> heighwayDragonPath(int iterations)
{
    // segments is 2^iterations, so the path has 2^iterations + 1 points; iterations must stay
    // below 31 for the shift.
    const int segments = 1 << iterations;
    std::vector<PathPoint> path;
    path.reserve(std::size_t(segments) + 1);
    int x = 0;
    int y = 0;
    int dx = 1;
    int dy = 0;
    path.push_back({0.0f, 0.0f});
    for (int step = 1; step <= segments; ++step) {
        x += dx;
        y += dy;
        path.push_back({float(x), float(y)});
        // The turn after segment n is left when n's odd part is 1 mod 4.
        int odd = step;
        while (odd % 2 == 0)
            odd /= 2;
        if (odd % 4 == 1)
            std::tie(dx, dy) = std::make_pair(-dy, dx);
        else
            std::tie(dx, dy) = std::make_pair(dy, -dx);
    }
    return path;
}

std::vector<PathPoint> cutCorners(const std::vector<PathPoint>& path, int rounds)
{
    std::vector<PathPoint> current = path;
    // Each round keeps both end points and replaces every segment with its quarter and
    // three-quarter points, so n points become 2n; paths of two or fewer points are returned
    // unchanged.
    for (int round = 0; round < rounds && current.size() > 2; ++round) {
        std::vector<PathPoint> next;
        next.reserve(current.size() * 2);
        next.push_back(current.front());
        for (std::size_t i = 0; i + 1 < current.size(); ++i) {
            next.push_back(lerp(current[i], current[i + 1], 0.25f));
            next.push_back(lerp(current[i], current[i + 1], 0.75f));
        }
        next.push_back(current.back());
        current = std::move(next);
    }
    return current;
}

GeneratedMesh sweepTube(const std::vector<PathPoint>& path, float radius, int sides)
{
    GeneratedMesh mesh;
    const std::size_t rings = path.size();
    // Fewer than two points or three sides yield an empty mesh.
    if (rings < 2 || sides < 3)
        return mesh;
    const std::uint32_t ringSize = std::uint32_t(sides);
    mesh.positions.reserve(rings * ringSize + 2);
    for (std::size_t i = 0; i < rings; ++i) {
        // Indices are clamped at the ends, so the first and last tangents come from a single
        // segment.
        const PathPoint& previous = path[i == 0 ? 0 : i - 1];
        const PathPoint& next = path[i + 1 < rings ? i + 1 : i];
        // The ring lies in the plane bisecting the bend; widening it in the
        // path's plane by the mitre factor keeps the tube's radius at bends.
        const PathPoint tangent = normalized(next[0] - previous[0], next[1] - previous[1]);
        const PathPoint outgoing
            = i + 1 < rings ? normalized(path[i + 1][0] - path[i][0], path[i + 1][1] - path[i][1]) : tangent;
        // For equal segments the dot is the cosine of half the turn: a right-angle bend gives
        // about 0.707 and a mitre of about 1.414; clamping at 0.5 caps the mitre at 2 for turns
        // sharper than 120 degrees.
        const float mitre = 1.0f / std::max(0.5f, tangent[0] * outgoing[0] + tangent[1] * outgoing[1]);
        const PathPoint side = {-tangent[1], tangent[0]};
        for (int j = 0; j < sides; ++j) {
            const float angle = 2.0f * pi * float(j) / float(sides);
            // Only the in-plane offset is widened; z keeps the plain radius, so bent
            // cross-sections are stretched across the path.
            const float across = radius * std::cos(angle) * mitre;
            mesh.positions.push_back(
                {path[i][0] + side[0] * across, path[i][1] + side[1] * across, radius * std::sin(angle)});
        }
    }
    // The two cap centres follow all rings, at indices rings*sides and rings*sides + 1.
    const std::uint32_t startCenter = std::uint32_t(mesh.positions.size());
    mesh.positions.push_back({path.front()[0], path.front()[1], 0.0f});
    const std::uint32_t endCenter = startCenter + 1;
    mesh.positions.push_back({path.back()[0], path.back()[1], 0.0f});

    const auto at
        = [ringSize](std::size_t ring, std::uint32_t j) { return std::uint32_t(ring) * ringSize + j % ringSize; };
    mesh.faces.reserve((rings - 1) * ringSize * 2 + 2 * ringSize);
    for (std::size_t i = 0; i + 1 < rings; ++i) {
        for (std::uint32_t j = 0; j < ringSize; ++j) {
            // The quad between rings i and i+1 is split along its a–c diagonal into two triangles.
            const std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            mesh.faces.push_back({a, d, c});
            mesh.faces.push_back({a, c, b});
        }
    }
    for (std::uint32_t j = 0; j < ringSize; ++j) {
        // The start and end caps list their ring vertices in opposite orders, so the two caps face
        // opposite ways.
        mesh.faces.push_back({startCenter, at(0, j + 1), at(0, j)});
        mesh.faces.push_back({endCenter, at(rings - 1, j), at(rings - 1, j + 1)});
    }
    return mesh;
}

GeneratedMesh dragonModel(const DragonParameters& parameters)
{
    std::vector<PathPoint> path = cutCorners(heighwayDragonPath(parameters.iterations), parameters.cornerCuttingRounds);
    // Bounding box of the rounded path in x and y.
    PathPoint low = path.front();
    PathPoint high = path.front();
    for (const PathPoint& p : path)
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    // Shifts the box centre to the origin: low (-3,0) and high (5,4) subtract (1,2) from every
    // point.
    for (PathPoint& p : path)
        for (int axis = 0; axis < 2; ++axis)
            p[axis] -= (low[axis] + high[axis]) * 0.5f;
    return sweepTube(path, parameters.radius, parameters.sides);
}

GeneratedMesh quadTorus(float majorRadius, float minorRadius, int around, int tube)
{
    GeneratedMesh mesh;
    for (int i = 0; i < around; ++i) {
        const float theta = 2.0f * pi * float(i) / float(around);
        for (int j = 0; j < tube; ++j) {
            const float phi = 2.0f * pi * float(j) / float(tube);
            const float ring = majorRadius + minorRadius * std::cos(phi);
            mesh.positions.push_back({ring * std::cos(theta), ring * std::sin(theta), minorRadius * std::sin(phi)});
        }
    }
    // Both indices wrap, so the last row and column connect to the first; 64 by 16 gives 1024
    // vertices and 1024 quads.
    const auto at = [around, tube](int i, int j) { return std::uint32_t((i % around) * tube + j % tube); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j)
            mesh.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    return mesh;
}

GeneratedMesh coloredSphere(std::array<float, 3> center, float radius, int slices, int stacks)
{
    GeneratedMesh mesh;
    // The vertex colour is its unit normal mapped from [-1,1] to bytes; the top pole (0,0,1) gets
    // (128,128,255,255).
    const auto addVertex = [&](float polar, float azimuth) {
        const std::array<float, 3> normal
            = {std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)};
        mesh.positions.push_back(
            {center[0] + radius * normal[0], center[1] + radius * normal[1], center[2] + radius * normal[2]});
        mesh.colors.push_back(
            {toByte(normal[0] * 0.5f + 0.5f), toByte(normal[1] * 0.5f + 0.5f), toByte(normal[2] * 0.5f + 0.5f), 255});
    };
    // Vertex 0 is the +z pole, then stacks-1 rings of slices vertices, then the -z pole; 32 slices
    // and 16 stacks give 482 vertices.
    addVertex(0.0f, 0.0f);
    for (int k = 1; k < stacks; ++k)
        for (int l = 0; l < slices; ++l)
            addVertex(pi * float(k) / float(stacks), 2.0f * pi * float(l) / float(slices));
    addVertex(pi, 0.0f);

    const std::uint32_t top = 0;
    const std::uint32_t bottom = std::uint32_t(mesh.positions.size() - 1);
    // Rings are numbered from 1, and l wraps around the ring.
    const auto at = [slices](int k, int l) { return std::uint32_t(1 + (k - 1) * slices + l % slices); };
    for (int l = 0; l < slices; ++l)
        mesh.faces.push_back({top, at(1, l), at(1, l + 1)});
    for (int k = 1; k + 1 < stacks; ++k)
        for (int l = 0; l < slices; ++l) {
            mesh.faces.push_back({at(k, l), at(k + 1, l), at(k + 1, l + 1)});
            mesh.faces.push_back({at(k, l), at(k + 1, l + 1), at(k, l + 1)});
        }
    for (int l = 0; l < slices; ++l)
        mesh.faces.push_back({at(stacks - 1, l), bottom, at(stacks - 1, l + 1)});
    return mesh;
}

GeneratedMesh primitiveTiles(int columns, int rows)
{
    constexpr std::uint32_t cornerCounts[] = {3, 4, 5, 6, 8};
    constexpr float degree = pi / 180.0f;
    GeneratedMesh mesh;
    const int tiles = columns * rows;
    for (int row = 0; row < rows; ++row) {
        // The face count at each row start makes every row one object.
        mesh.objectStarts.push_back(mesh.faces.size());
        for (int column = 0; column < columns; ++column) {
            const int tile = row * columns + column;
            const std::uint32_t corners = cornerCounts[tile % 5];
            // The factor runs over -2..2, so tilts are multiples of 15 degrees up to 30; tile 0
            // gets -30 about x and -15 about y.
            const float tiltX = 15.0f * degree * float((tile * 2) % 5 - 2);
            const float tiltY = 15.0f * degree * float((tile * 3 + 1) % 5 - 2);
            const float spin = 0.37f * float(tile);
            const std::array<float, 3> centre
                = {float(column) - float(columns - 1) * 0.5f, float(rows - 1) * 0.5f - float(row), 0.0f};
            std::vector<std::uint32_t> face;
            for (std::uint32_t k = 0; k < corners; ++k) {
                const float angle = spin + 2.0f * pi * float(k) / float(corners);
                const float x = 0.42f * std::cos(angle);
                const float y = 0.42f * std::sin(angle);
                // About y, then about x: the normal stays on the +z side.
                const float xTurned = x * std::cos(tiltY);
                const float zTurned = -x * std::sin(tiltY);
                mesh.positions.push_back({centre[0] + xTurned,
                                          centre[1] + y * std::cos(tiltX) - zTurned * std::sin(tiltX),
                                          centre[2] + y * std::sin(tiltX) + zTurned * std::cos(tiltX)});
                const std::array<float, 3> rgb
                    = hueToRgb(float(tile) / float(tiles) + 0.2f * float(k) / float(corners));
                mesh.colors.push_back({toByte(rgb[0]), toByte(rgb[1]), toByte(rgb[2]), 255});
                // Each tile has its own vertices; no corner is shared between tiles.
                face.push_back(std::uint32_t(mesh.positions.size() - 1));
            }
            mesh.faces.push_back(std::move(face));
        }
    }
    return mesh;
}

PngImage defaultTexture()
{
    constexpr int size = 512;
    PngImage image;
    image.width = size;
    image.height = size;
    image.kind = PngImage::Kind::rgb;
    image.pixels.reserve(std::size_t(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) + 0.5f - size / 2.0f;
            const float dy = float(y) + 0.5f - size / 2.0f;
            // atan2 divided by 2π plus 0.5 maps angles around the image centre onto hue 0..1.
            std::array<float, 3> colour = hueToRgb(std::atan2(dy, dx) / (2.0f * pi) + 0.5f);
            const float shade = ((x / 64) + (y / 64)) % 2 == 0 ? 1.0f : 0.6f;
            for (float& c : colour)
                c = 0.25f + 0.75f * c * shade;
            // Dark rings 3 pixels wide every 40 pixels of radius; the white grid lines after them
            // win where they cross.
            if (std::fmod(std::sqrt(dx * dx + dy * dy), 40.0f) < 3.0f)
                colour = {0.1f, 0.1f, 0.1f};
            if (x % 64 < 2 || y % 64 < 2)
                colour = {1.0f, 1.0f, 1.0f};
            for (float c : colour)
                image.pixels.push_back(toByte(c));
        }
    }
    return image;
}

std::string defaultModelListText()
{
    // Only three models are listed; the tile grid is written but not named here.
    return std::string("# Models the Model Loader Tests scene loads with -useModelLoaderDescriptor, in order\n")
           + dragonFileName + "\n" + quadTorusFileName + "\n" + coloredSphereFileName + "\n";
}

bool writeDefaultAssets(const std::string& runDirectory, std::string& error, const DragonParameters& dragon)
{
    namespace fs = std::filesystem;
    const fs::path models = fs::path(runDirectory) / "Models";
    const fs::path textures = fs::path(runDirectory) / "Textures";
    std::error_code failure;
    fs::create_directories(models, failure);
    // The second directory is tried only if the first succeeded, so the message names both paths.
    if (!failure)
        fs::create_directories(textures, failure);
    if (failure) {
        error = "cannot create " + models.string() + " or " + textures.string() + ": " + failure.message();
        return false;
    }

    const GeneratedMesh dragonMesh = dragonModel(dragon);
    // The torus rings the dragon and the sphere floats above its middle, so
    // the model list shows all three.
    float reach = 0.0f;
    // reach is the largest distance of any dragon vertex from the z axis, which sets the torus and
    // sphere sizes.
    for (const auto& p : dragonMesh.positions)
        reach = std::max(reach, std::hypot(p[0], p[1]));
    const float torusRadius = reach + 2.0f;

    const struct {
        fs::path path;
        std::string bytes;
    } files[] = {
        {models / dragonFileName, binaryPly(dragonMesh)},
        {models / quadTorusFileName, wavefrontObj(quadTorus(torusRadius, torusRadius * 0.06f, 64, 16))},
        {models / coloredSphereFileName, asciiPly(coloredSphere({0.0f, 0.0f, reach * 0.35f}, reach * 0.2f, 32, 16))},
        {models / primitiveTilesFileName, wavefrontObj(primitiveTiles(6, 5))},
        {models / defaultModelLoaderDescriptorFileName, defaultModelListText()},
    };
    // Writing stops at the first failure, leaving earlier files on disk.
    for (const auto& file : files) {
        if (!writeFileBytes(file.path.string(), file.bytes)) {
            error = "cannot write " + file.path.string();
            return false;
        }
    }
    const fs::path texture = textures / defaultTextureFileName;
    // The texture is written last, after every model file.
    if (!writeFileBytes(texture.string(), encodePng(defaultTexture()))) {
        error = "cannot write " + texture.string();
        return false;
    }
    return true;
}
