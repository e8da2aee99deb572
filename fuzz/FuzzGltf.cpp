// Models: the glTF reader (binary .glb and text .gltf), and a model that reads is placed in
// a scene, so its meshes, materials and embedded pictures are all used.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Engine.h"
#include "platform/render/GltfModel.h"

// Reads each input as a model held in memory. A refusal must name the file; an accepted model has
// its counts and node indices checked, then is placed in a fresh engine that runs one frame.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::fuzz::quietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sky::GltfReport report;
    // The loader and the count checks below share these default limits, so the two cannot
    // disagree.
    const sky::GltfLimits limits;
    const auto model = sky::LoadGltfMemory(data, size, "fuzz.glb", &report, limits);
    if (!model) {
        // Searching back from position 0 can match only at the start, so this is a prefix test.
        sky::fuzz::require(report.error.rfind("fuzz.glb: ", 0) == 0,
                           "a refused model says why, naming the file");
        return 0;
    }
    sky::fuzz::require(report.error.empty(), "a model that reads has no error");
    sky::fuzz::require(model->nodes.size() <= static_cast<std::size_t>(limits.maxNodes) &&
                           model->meshes.size() <= static_cast<std::size_t>(limits.maxMeshes),
                       "nodes and meshes within the limits");
    for (const sky::GltfNode& node : model->nodes) {
        // A mesh of -1 passes as well; with 3 meshes the accepted values are -1 to 2.
        sky::fuzz::require(node.mesh >= -1 && node.mesh < static_cast<int>(model->meshes.size()),
                           "a node's mesh is one of the model's");
        for (const int child : node.children)
            sky::fuzz::require(child >= 0 && static_cast<std::size_t>(child) < model->nodes.size(),
                               "a node's children are nodes");
    }
    for (const int root : model->roots)
        sky::fuzz::require(root >= 0 && static_cast<std::size_t>(root) < model->nodes.size(),
                           "every root is a node");
    // Placed only after the index checks, so a bad index is reported there first.
    sky::Engine engine;
    model->instantiate(engine, nullptr, "Model");
    engine.runFrame(0.02f);
    return 0;
}
