/*
 * Wraps a JSON array of pieces in a full level text, parses and builds it in an engine with
 * physics but no renderer, and counts draws by walking an engine's components.
 */
#include "CourseFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "content/course/LevelFile.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"

namespace sky::test {

std::string levelText(const std::string& pieces, const std::string& extra) {
    return R"({"version": 1, "name": "test", "pieces": )" + pieces +
           R"(, "scenery": {"ground": {"height": -5, "hills": 0}, "trees": {"count": 0},
              "rocks": {"count": 0}})" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

CourseRig::CourseRig(const std::string& text, const CourseBuildOptions& options) {
    engine.addSystem<PhysicsWorld>();
    LevelRecord level;
    // Text that fails to parse leaves `built` false and `course` as constructed, so check `built`
    // before using the course.
    if (!LevelFile::parse(text, "test.json", level, errors, &warnings)) return;
    CourseBuildOptions quiet = options;
    quiet.log = false;
    built = buildCourse(engine, level, "test.json", quiet, &course, &errors);
    // Appended, because parsing may already have put warnings in the list.
    warnings.insert(warnings.end(), course.warnings.begin(), course.warnings.end());
}

void CourseRig::frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(0.02f);
}

int drawCallsBelow(const Engine& engine, const Transform& root) {
    int draws = 0;
    for (Component* c : engine.components()) {
        const auto* mr = dynamic_cast<const MeshRenderer*>(c);
        if (!mr || !mr->isActiveAndEnabled() || !mr->isVisible() || !mr->mesh()) continue;
        // Climbs from the renderer until it meets `root`, which itself counts; ending on null
        // means the renderer lies outside that subtree.
        const Transform* t = &mr->transform();
        while (t && t != &root) t = t->parent();
        if (!t) continue;
        const Mesh& mesh = *mr->mesh();
        // Sub-meshes beyond the material list are not counted: 3 sub-meshes with 2 materials give
        // at most 2 draws.
        const int subs =
            std::min(mesh.subMeshCount(), static_cast<int>(mr->sharedMaterials().size()));
        for (int s = 0; s < subs; ++s)
            if (mesh.subMeshValid(s) && mesh.triangleCount(s) > 0) ++draws;
    }
    return draws;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace sky::test
