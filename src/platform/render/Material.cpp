/*
 * Keeps a material's values twice: as a list of named properties searched in order, and as a plain
 * struct of the well-known ones that can be read without a name lookup. Each property setter finds
 * or adds the entry, stores the value, then mirrors it into that struct, so the two agree only
 * while writes go through the setters. The getters read the list alone. The shader is held by a
 * plain pointer that is never null and not owned.
 */
#include "platform/render/Material.h"

#include "platform/core/Log.h"

namespace sky {

// Starts on the error shader so that shader_ is already valid when setShader runs.
Material::Material(std::string_view shaderName) : shader_(&Shader::error()) {
    setShader(shaderName);
    setDefaults();
}

Material::Material(const Shader& shader) : shader_(&shader) {
    setDefaults();
}

// Goes through the setters so the list and known_ both start with these values. The emission,
// metallic-roughness and occlusion maps and _OcclusionStrength get no entry, so hasProperty is
// false for them until they are set.
void Material::setDefaults() {
    const Known defaults;
    setColor("_Color", defaults.color);
    setColor("_EmissionColor", defaults.emission);
    setTexture("_MainTex", nullptr);
    setTexture("_NormalMap", nullptr);
    setFloat("_NormFactor", defaults.normFactor);
    setFloat("_Glossiness", defaults.glossiness);
    setFloat("_Metallic", defaults.metallic);
}

bool Material::setShader(std::string_view shaderName) {
    if (const Shader* s = Shader::find(shaderName)) {
        shader_ = s;
        return true;
    }
    Log::error("Material " + name + ": no shader \"" + std::string(shaderName) +
               "\"; drawing with Hidden/Error");
    shader_ = &Shader::error();
    return false;
}

// The reference points into properties_, so it must be used before another property is added,
// which may move the elements. An existing entry is retyped in place: after setFloat then setColor
// on one name, getFloat returns 0.
Material::Property& Material::slot(std::string_view propName, Type type) {
    for (Property& p : properties_)
        if (p.name == propName) {
            p.type = type;
            return p;
        }
    Property& p = properties_.emplace_back();
    p.name = std::string(propName);
    p.type = type;
    return p;
}

const Material::Property* Material::findProperty(std::string_view propName) const {
    for (const Property& p : properties_)
        if (p.name == propName) return &p;
    return nullptr;
}

void Material::refreshKnown(const Property& p) {
    const std::string& n = p.name;
    // Names without a leading underscore cannot be well known, so they skip the comparisons below.
    if (n.size() < 2 || n[0] != '_') return;
    if (p.type == Type::Color) {
        if (n == "_Color")
            known_.color = p.c;
        else if (n == "_EmissionColor")
            known_.emission = p.c;
    } else if (p.type == Type::Float) {
        if (n == "_NormFactor")
            known_.normFactor = p.f;
        else if (n == "_Glossiness")
            known_.glossiness = p.f;
        else if (n == "_Metallic")
            known_.metallic = p.f;
        else if (n == "_OcclusionStrength")
            known_.occlusionStrength = p.f;
    } else {
        if (n == "_MainTex")
            known_.mainTexture = p.t;
        else if (n == "_NormalMap")
            known_.normalMap = p.t;
        else if (n == "_EmissionMap")
            known_.emissionMap = p.t;
        else if (n == "_MetallicRoughnessMap")
            known_.metallicRoughnessMap = p.t;
        else if (n == "_OcclusionMap")
            known_.occlusionMap = p.t;
    }
}

void Material::setFloat(std::string_view property, float value) {
    Property& p = slot(property, Type::Float);
    p.f = value;
    refreshKnown(p);
}

float Material::getFloat(std::string_view property) const {
    const Property* p = findProperty(property);
    return p && p->type == Type::Float ? p->f : 0.0f;
}

void Material::setColor(std::string_view property, const Color& value) {
    Property& p = slot(property, Type::Color);
    p.c = value;
    refreshKnown(p);
}

Color Material::getColor(std::string_view property) const {
    const Property* p = findProperty(property);
    return p && p->type == Type::Color ? p->c : Color(0.0f);
}

// A null texture still leaves an entry, so hasProperty stays true while getTexture returns null.
void Material::setTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    Property& p = slot(property, Type::Texture);
    p.t = std::move(texture);
    refreshKnown(p);
}

std::shared_ptr<Texture> Material::getTexture(std::string_view property) const {
    const Property* p = findProperty(property);
    return p && p->type == Type::Texture ? p->t : nullptr;
}

bool Material::hasProperty(std::string_view property) const {
    return findProperty(property) != nullptr;
}

}  // namespace sky
