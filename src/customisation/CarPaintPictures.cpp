/*
 * Makes one picture of the car for each swatch colour and keeps the set for reuse. pictures() is
 * the cached way in; it calls render(), which fills every slot with a plain card and then replaces
 * the cards one by one with shots from a temporary Studio. The Studio sets up the car, lights and
 * camera far from the scene, draws a frame with the engine's own renderer, reads it back and
 * scales it down. A failure at any stage therefore still leaves something to show in each slot.
 */
#include "customisation/CarPaintPictures.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "content/CarModel.h"
#include "content/CarModelNames.h"
#include "customisation/CarColor.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"

namespace sky {
namespace {

/// Far below anything a scene holds and beyond every camera's far plane from it.
const Vec3 kStudioPlace(0.0f, -20000.0f, 0.0f);
/// The panel's own dark blue, so the picture sits in it as a lit stage.
const Color kBackdrop(0.13f, 0.16f, 0.24f, 1.0f);

// The flags decide whether to try again: `made` says the slots were filled, `rendered` that all of
// them hold real shots, `triedGpu` that the last attempt had a GPU. Made without a GPU, the set is
// {true, false, false} and is redone once a GPU appears; a failed GPU attempt gives {true, false,
// true} and stays.
struct PictureCache {
    std::array<Sprite, CarPaintPictures::kCount> pictures;
    bool made = false;
    bool rendered = false;
    bool triedGpu = false;
};

PictureCache& cache() {
    // One cache for the whole process, built on first use and shared by every engine.
    static PictureCache c;
    return c;
}

// Depth first, a parent before its children; the first match wins, and null means the name is
// nowhere in the tree.
GameObject* findByName(Transform& t, const std::string& name) {
    if (t.gameObject().name() == name) return &t.gameObject();
    for (Transform* c : t.children())
        if (GameObject* o = findByName(*c, name)) return o;
    return nullptr;
}

bool gpuRenderer(Engine& engine, Renderer*& out, std::string* why) {
    // Written even when the check fails, so callers may use it only after a true result.
    out = engine.system<Renderer>();
    if (!out || out->backendName() == "null" || out->width() <= 0 || out->height() <= 0) {
        if (why) *why = "no GPU renderer to draw the car with";
        return false;
    }
    return true;
}

/// The car's model on a stage in its own light, with a camera of its own. Lives only while
/// the pictures are taken.
class Studio {
public:
    Studio(Engine& engine, Renderer& renderer) : engine_(engine), renderer_(renderer) {}
    ~Studio() {
        // The car, stage, lights and camera are all parented under the root, so removing it clears
        // the studio, also after a build that failed halfway. The root is null when build()
        // stopped before creating it.
        if (root_) engine_.destroyImmediate(*root_);
    }

    // Must succeed before shoot() is called. The model is read and loaded before any object is
    // created, so a missing file leaves nothing in the scene.
    bool build(std::string* why) {
        CarModelFile file;
        std::string error;
        if (!ReadCarModelFile("cars/ravo_model.json", file, &error)) {
            if (why) *why = error;
            return false;
        }
        const std::shared_ptr<const GltfModel> model =
            LoadCarModel(FindModelFile(file.model), &error);
        if (!model) {
            if (why) *why = error;
            return false;
        }
        // The model may carry the body under another name; the rename list gives it, and the last
        // matching entry wins.
        std::string bodyName = carmodel::kBody;
        for (const CarModelRename& r : file.rename)
            if (r.name == carmodel::kBody) bodyName = r.as;

        Engine::BuildScope scope(engine_);
        root_ = &engine_.createObject("CarPaintStudio");
        root_->transform().setPosition(kStudioPlace);
        GameObject& car = model->instantiate(engine_, &root_->transform(), "Model");
        // Three quarters from the front left, as the car stands in the menu.
        car.transform().setLocalRotation(AngleAxis(-35.0f, kWorldUp));
        if (GameObject* b = findByName(car.transform(), bodyName))
            body_ = b->getComponent<MeshRenderer>();
        // shoot() indexes slots 4 and 8, so the body needs at least nine materials.
        if (!body_ || body_->sharedMaterials().size() <= 8) {
            if (why) *why = "the model has no body with its paint in materials 4 and 8";
            return false;
        }

        GameObject& stage = engine_.createObject("Stage", &root_->transform());
        stage.transform().setLocalPosition(Vec3(0.0f, -0.03f, 0.0f));
        stage.addComponent<MeshFilter>(CreateCylinderMesh(3.6f, 0.05f, 48));
        auto floor = std::make_shared<Material>();
        floor->setColor(Color(0.32f, 0.35f, 0.42f, 1.0f));
        floor->setFloat("_Glossiness", 0.3f);
        stage.addComponent<MeshRenderer>().setSharedMaterial(floor);

        GameObject& sun = engine_.createObject("StudioSun", &root_->transform());
        sun.transform().setRotation(LookRotation(glm::normalize(Vec3(0.45f, -0.8f, 0.55f))));
        sun_ = &sun.addComponent<Light>();
        sun_->type = LightType::Directional;
        sun_->intensity = 1.2f;
        sun_->color = Color(1.0f, 0.97f, 0.92f, 1.0f);
        sun_->shadows = LightShadows::Soft;
        sun_->shadowStrength = 0.7f;
        // On the camera's side of the car, to lift the shadows left by the sun; about 7 units from
        // the stage's centre, well within its range of 16.
        GameObject& fill = engine_.createObject("StudioFill", &root_->transform());
        fill.transform().setLocalPosition(Vec3(-4.0f, 3.0f, 5.0f));
        Light& fillLight = fill.addComponent<Light>();
        fillLight.type = LightType::Point;
        fillLight.range = 16.0f;
        fillLight.intensity = 0.6f;

        GameObject& cam = engine_.createObject("StudioCamera", &root_->transform());
        const Vec3 eye(0.0f, 1.75f, 6.6f);
        const Vec3 at(0.0f, 0.8f, 0.0f);
        cam.transform().setLocalPosition(eye);
        // Aimed from the eye at a point 0.8 above the stage's origin: a drop of 0.95 over 6.6,
        // about 8 degrees downwards. Moving the eye keeps that point in the middle of the frame.
        cam.transform().setLocalRotation(LookRotation(at - eye));
        camera_ = &cam.addComponent<Camera>();
        camera_->fieldOfView = 30.0f;
        camera_->nearClipPlane = 0.1f;
        camera_->farClipPlane = 60.0f;
        // Above every camera a scene may have.
        camera_->depth = 1.0e6f;
        camera_->clearFlags = CameraClearFlags::SolidColor;
        camera_->backgroundColor = kBackdrop;
        return true;
    }

    // Can be called repeatedly on one studio, since just the paint changes between shots.
    Image shoot(const Color& paint) {
        const auto& own = body_->materials();
        for (std::size_t slot : {std::size_t{4}, std::size_t{8}})
            if (own[slot]) own[slot]->setColor(paint);
        // The scene's UI and suns stay out of the picture; they are put back at once.
        std::vector<Canvas*> canvases;
        // Only canvases that were on are remembered, so one that was already off is not switched
        // on afterwards.
        for (Canvas* c : engine_.findObjectsOfType<Canvas>())
            if (c->enabled()) {
                c->setEnabled(false);
                canvases.push_back(c);
            }
        std::vector<Light*> suns;
        // A directional light has no range, so the studio's distance does not keep the scene's
        // suns out; they have to be switched off.
        for (Light* l : engine_.findObjectsOfType<Light>())
            if (l != sun_ && l->type == LightType::Directional && l->enabled()) {
                l->setEnabled(false);
                suns.push_back(l);
            }
        // The settings belong to the renderer the game draws with, so the old value is kept and
        // put back.
        const bool fog = renderer_.settings().fog;
        renderer_.settings().fog = false;
        renderer_.render(engine_);
        Image full = renderer_.readPixels();
        renderer_.settings().fog = fog;
        for (Light* l : suns) l->setEnabled(true);
        for (Canvas* c : canvases) c->setEnabled(true);
        return cut(full);
    }

private:
    /// The middle of the frame at the pictures' aspect, averaged down to their size.
    static Image cut(const Image& full) {
        Image out;
        if (full.empty()) return out;
        const float aspect =
            static_cast<float>(CarPaintPictures::kWidth) / CarPaintPictures::kHeight;
        // Takes the full width first, and the full height when that would be too tall. For a 16:9
        // picture, a 1600 x 1200 frame gives 1600 x 900 starting at row 150; a 2400 x 900 frame
        // would need 1350 rows, so it gives 1600 x 900 starting at column 400.
        float w = static_cast<float>(full.width), h = w / aspect;
        if (h > static_cast<float>(full.height)) {
            h = static_cast<float>(full.height);
            w = h * aspect;
        }
        const float x0 = (static_cast<float>(full.width) - w) * 0.5f;
        const float y0 = (static_cast<float>(full.height) - h) * 0.5f;
        out.width = CarPaintPictures::kWidth;
        out.height = CarPaintPictures::kHeight;
        out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        // Source pixels per target pixel; below 1 when the frame is smaller than the picture.
        const float sx = w / out.width, sy = h / out.height;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // Every source pixel whose centre falls in the target pixel's footprint.
                const int ax = static_cast<int>(x0 + x * sx),
                          bx = std::max(ax + 1, static_cast<int>(x0 + (x + 1) * sx));
                // Each block ends where the next begins: at sy 2.5 from row 0, target row 0
                // averages rows 0 and 1, target row 1 rows 2 to 4. At sy 0.5 both ends of row 0
                // truncate to 0, and the max makes the block one row high, so n is never zero.
                const int ay = static_cast<int>(y0 + y * sy),
                          by = std::max(ay + 1, static_cast<int>(y0 + (y + 1) * sy));
                unsigned sum[4] = {0, 0, 0, 0};
                unsigned n = 0;
                for (int v = ay; v < by; ++v)
                    for (int u = ax; u < bx; ++u) {
                        const glm::u8vec4 p = full.pixel(u, v);
                        for (int k = 0; k < 4; ++k) sum[k] += p[k];
                        ++n;
                    }
                std::uint8_t* d = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
                for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>(sum[k] / n);
                // Opaque whatever alpha the frame held, so the panel does not show through.
                d[3] = 255;
            }
        return out;
    }

    Engine& engine_;
    Renderer& renderer_;
    // Null until build() creates it; the pointers below refer to objects under it and are of no
    // use once it is destroyed.
    GameObject* root_ = nullptr;
    MeshRenderer* body_ = nullptr;
    Light* sun_ = nullptr;
    Camera* camera_ = nullptr;
};

}  // namespace

Sprite CarPaintPictures::toSprite(const Image& image) {
    // The default sprite is how render() learns, through valid(), that no picture came back.
    if (image.empty()) return {};
    auto t = std::make_shared<Texture>(image.width, image.height);
    // Textures count rows upwards; pictures are stored top row first.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Row 0 of a 36-row image lands in texture row 35, and row 35 in row 0.
            const glm::u8vec4 p = image.pixel(x, y);
            t->setPixel(x, image.height - 1 - y, Color(p) / 255.0f);
        }
    t->apply();
    return Sprite::fromTexture(t);
}

Sprite CarPaintPictures::placeholder(const Color& paint) {
    // A card in the panel's blue with a band of the paint across it: which swatch is chosen
    // still reads without a picture of the car.
    Image img;
    img.width = 64;
    img.height = 36;
    img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // A band of 48 x 12 pixels, leaving 12 rows above and below and 8 columns at either
            // side.
            const bool band = y >= 12 && y < 24 && x >= 8 && x < 56;
            const Color c = band ? paint : kBackdrop;
            // Four bytes a pixel, row by row: pixel (8, 12) starts at byte (12 * 64 + 8) * 4 =
            // 3104.
            std::uint8_t* d = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<std::uint8_t>(Clamp01(c[k]) * 255.0f + 0.5f);
            d[3] = 255;
        }
    return toSprite(img);
}

// Bypasses the cache and builds a studio for this one shot; an empty image means failure, with the
// reason in `why` when given.
Image CarPaintPictures::renderOne(Engine& engine, const Color& paint, std::string* why) {
    Renderer* renderer = nullptr;
    if (!gpuRenderer(engine, renderer, why)) return {};
    Studio studio(engine, *renderer);
    if (!studio.build(why)) return {};
    return studio.shoot(paint);
}

bool CarPaintPictures::render(Engine& engine, std::array<Sprite, kCount>& out, std::string* why) {
    const auto colours = CarColor::swatches();
    // Cards go in first so every return leaves a full set: if shot 5 fails, slots 0 to 4 hold
    // renders and the rest keep their cards.
    for (int i = 0; i < kCount; ++i)
        out[static_cast<std::size_t>(i)] = placeholder(colours[static_cast<std::size_t>(i)]);
    Renderer* renderer = nullptr;
    if (!gpuRenderer(engine, renderer, why)) return false;
    // One studio serves all the shots, so the model is set up once; leaving the function by any
    // path removes it.
    Studio studio(engine, *renderer);
    if (!studio.build(why)) return false;
    for (int i = 0; i < kCount; ++i) {
        Sprite s = toSprite(studio.shoot(colours[static_cast<std::size_t>(i)]));
        if (!s.valid()) {
            if (why) *why = "the renderer gave no picture back";
            return false;
        }
        out[static_cast<std::size_t>(i)] = s;
    }
    return true;
}

// The reference is to the cache itself, which a later call may refill, so a caller wanting a fixed
// set must copy it, as CarColor does.
const std::array<Sprite, CarPaintPictures::kCount>& CarPaintPictures::pictures(Engine& engine) {
    PictureCache& c = cache();
    Renderer* renderer = nullptr;
    const bool gpu = gpuRenderer(engine, renderer, nullptr);
    // Made once; placeholders made without a GPU give way to renders once there is one, but
    // a render that failed on the GPU (no model) is not tried again at every panel opening.
    if (c.made && (c.rendered || c.triedGpu || !gpu)) return c.pictures;
    std::string why;
    c.rendered = render(engine, c.pictures, &why);
    c.made = true;
    c.triedGpu = gpu;
    // Without a GPU the cards are the expected result, so nothing is logged.
    if (!c.rendered && gpu)
        Log::warning("car paint pictures: " + why + "; the paint panel shows plain cards");
    return c.pictures;
}

// Clears the flags along with the pictures, so the next pictures() call starts over; references
// handed out earlier then see empty sprites.
void CarPaintPictures::reset() {
    cache() = PictureCache{};
}

}  // namespace sky
