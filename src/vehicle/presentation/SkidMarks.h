#pragma once
// Skid marks: every wheel owns one dynamic mesh, a ring buffer of trail segments written in
// world coordinates. A segment is a pair of vertices straddling the tyre's contact point,
// joined to the pair before it by two triangles; when the buffer is full the oldest
// segments are overwritten. Marks are coloured per ground kind, faded by how hard the tyre
// slides and textured with a small generated stripe texture and normal map.
//
// A segment is written straight into its mesh (a handful of entries per frame) as a part
// edit, so a sliding car never copies its trails and the renderer sends only the entries a
// segment changed, not the whole trail. The marks lie on the surface the tyre touches.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"

namespace sky {

class GameObject;
class Material;
class RavoVehicleController;
class Texture;
class WheelCollider;

class SkidMarks {
public:
    /// Start-up: the buffer size from the records and one last-point slot per wheel.
    static void SetSkidMarkBuffersOnStart(RavoVehicleController& car);
    /// Start-up: the material and one mark mesh per wheel. An unknown shader name is logged
    /// and switches the car's marks off.
    static void SetSkidMarksValues(RavoVehicleController& car);
    /// The 32 x 32 stripe texture (true) or its normal map (false).
    static std::shared_ptr<Texture> GenerateTextureAndNormalMap(bool isTexture);
    /// A mark mesh object for one wheel, under the scene controller so it stays where the
    /// marks were laid.
    static GameObject& GerarRendRef(RavoVehicleController& car,
                                    std::shared_ptr<Material> skdMaterial,
                                    const std::string& wheelName);
    /// Every frame after all frame updates, while the car moves.
    static void CheckGroundForSKidMarks(RavoVehicleController& car);
    /// Extends one wheel's trail; returns whether this update counts as marking (so the next
    /// segment joins this one).
    static bool GenerateSkidMarks(RavoVehicleController& car, WheelCollider& wheelCollider,
                                  const Vec3& wheelPos, GameObject* wheelSkidMesh,
                                  bool generateBool, float lateralDisplacement, int indexLastMark,
                                  bool customWidthBool, float customWidthFloat);

    /// The next write position of a mesh (kept per wheel slot), in [N, 2N) and advancing by
    /// 2 per call: v - 1 and v - 2 are the new segment's vertices, v - 3 and v - 4 the last.
    static int GetCurrentVerticeIndexForMesh(RavoVehicleController& car, int meshSlot,
                                             int vertexCount);
    /// (index + count) mod count: any index from -count up lands in the list.
    template <class T>
    static int GetRepeatedArrayIndex(const std::vector<T>& list, int index) {
        return ringIndex(static_cast<int>(list.size()), index);
    }
    template <class T>
    static const T& GetRepeatedArrayValue(const std::vector<T>& list, int index) {
        return list[static_cast<std::size_t>(GetRepeatedArrayIndex(list, index))];
    }
    static int ringIndex(int count, int index) { return count > 0 ? (index + count) % count : 0; }
};

}  // namespace sky
