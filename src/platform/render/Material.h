#pragma once
// A material: a shader and named properties (floats, colours, textures). Every material has
// the well-known properties "_Color" (white), "_MainTex" (none: white), "_NormalMap" (none),
// "_NormFactor" (1), "_Glossiness" (0.5), "_Metallic" (0) and "_EmissionColor" (black);
// others can be added freely and are kept for the game even if no built-in program reads
// them. The lit program also reads, when set: "_EmissionMap" (times the emission colour),
// "_MetallicRoughnessMap" (G: roughness times 1 - glossiness, B: metallic times _Metallic,
// as glTF packs them), "_OcclusionMap" (R: how much of the sky reaches the surface) with
// "_OcclusionStrength" (1).
//
// Colours and colour pictures (_Color, _MainTex, _EmissionColor, _EmissionMap, vertex
// colours) are as a designer picks them, in sRGB; the shaders light in linear light and
// write sRGB, so an unlit surface shows exactly its colour. Normal, metallic-roughness and
// occlusion maps hold plain numbers.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace sky {

class Material {
public:
    /// An unknown shader name is logged and the material draws with "Hidden/Error".
    explicit Material(std::string_view shaderName = "Standard");
    explicit Material(const Shader& shader);

    std::string name;

    const Shader& shader() const { return *shader_; }
    /// False (logged, error shader kept) for an unknown name.
    bool setShader(std::string_view shaderName);
    void setShader(const Shader& shader) { shader_ = &shader; }

    // Well-known properties.
    Color color() const { return known_.color; }
    void setColor(const Color& c) { setColor("_Color", c); }
    const std::shared_ptr<Texture>& mainTexture() const { return known_.mainTexture; }
    void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }
    Vec2 mainTextureScale{1.0f};
    Vec2 mainTextureOffset{0.0f};

    // Named properties. Reading a property the material lacks gives 0, black or null.
    void setFloat(std::string_view property, float value);
    float getFloat(std::string_view property) const;
    void setColor(std::string_view property, const Color& value);
    Color getColor(std::string_view property) const;
    void setTexture(std::string_view property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> getTexture(std::string_view property) const;
    bool hasProperty(std::string_view property) const;

    /// The shader's queue unless set here; >= RenderQueue::Transparent draws back to front.
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue; }
    void setRenderQueue(int queue) { renderQueue_ = queue; }

    /// The well-known values in one place for the renderer (no name lookups per draw).
    struct Known {
        Color color{1.0f};
        Color emission{0.0f, 0.0f, 0.0f, 1.0f};
        std::shared_ptr<Texture> mainTexture;
        std::shared_ptr<Texture> normalMap;
        float normFactor = 1;
        float glossiness = 0.5f;
        float metallic = 0;
        std::shared_ptr<Texture> emissionMap;
        std::shared_ptr<Texture> metallicRoughnessMap;
        std::shared_ptr<Texture> occlusionMap;
        float occlusionStrength = 1;
    };
    const Known& known() const { return known_; }

private:
    enum class Type { Float, Color, Texture };
    struct Property {
        std::string name;
        Type type;
        float f = 0;
        Color c{0.0f};
        std::shared_ptr<Texture> t;
    };
    void setDefaults();
    Property& slot(std::string_view name, Type type);
    const Property* findProperty(std::string_view name) const;
    void refreshKnown(const Property& p);

    const Shader* shader_;
    std::vector<Property> properties_;
    Known known_;
    int renderQueue_ = -1;
};

}  // namespace sky
