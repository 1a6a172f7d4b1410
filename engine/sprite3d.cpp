/*
 * Loads a model description from JSON and keeps its file name and mesh names; no geometry is read
 * here. Creation goes from the file to its text and on to the parser, and a failure at any of
 * these steps ends in a null sprite. Drawing records the file name with the number of meshes, and
 * a sprite without a model records nothing.
 */
#include "engine/sprite3d.h"

#include "engine/fileutils.h"
#include "engine/jsonread.h"
#include "engine/log.h"

namespace engine
{

namespace
{

// The log message for a bad mesh count spells this number out, so the two must change together.
const std::size_t kMostMeshes = 64;

} // namespace

Sprite3D* Sprite3D::create()
{
    return createWithInit<Sprite3D>();
}

Sprite3D* Sprite3D::create(const std::string& modelFile)
{
    auto* sprite = new Sprite3D();
    if (sprite->init() && sprite->initWithFile(modelFile)) {
        sprite->autorelease();
        return sprite;
    }
    // The sprite joins the autorelease pool only on success, so a failed one is deleted directly
    // here.
    delete sprite;
    return nullptr;
}

bool Sprite3D::initWithFile(const std::string& modelFile)
{
    if (!FileUtils::getInstance()->isFileExist(modelFile)) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "3d model '%s' cannot be read", modelFile.c_str());
        return false;
    }
    return initWithText(FileUtils::getInstance()->getStringFromFile(modelFile), modelFile);
}

bool Sprite3D::initWithText(const std::string& text, const std::string& modelFile)
{
    json_object* root = parseJsonText(text, modelFile);
    if (!root)
        return false;
    std::vector<std::string> meshes;
    bool good = true;
    json_object* list = jsonMember(root, "meshes", json_type_array);
    // A missing list counts as empty and is refused like one that is too long.
    std::size_t n = list ? json_object_array_length(list) : 0;
    if (n == 0 || n > kMostMeshes) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "3d model '%s' needs 1 to 64 meshes", modelFile.c_str());
        good = false;
    }
    for (std::size_t i = 0; good && i < n; ++i) {
        std::string name = jsonString(json_object_array_get_idx(list, i), "name");
        if (name.empty()) {
            log(LOG_ERROR, LOG_BROKEN_DATA, "3d model '%s': mesh %zu has no name", modelFile.c_str(), i);
            good = false;
        }
        meshes.push_back(name);
    }
    // Reached by good and bad lists alike, so the JSON tree is freed once on each path. The mesh
    // names are copies and outlive it.
    json_object_put(root);
    if (!good)
        return false;
    // Set only after the whole list has passed, so a failed load leaves the former model in place.
    _model_file = modelFile;
    _meshes = meshes;
    return true;
}

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (!_model_file.empty())
        recordDraw(renderer, transform, _model_file + " " + std::to_string(_meshes.size()));
}

} // namespace engine
