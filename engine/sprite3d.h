// The 3D sprite: a node that shows a model read from its file (see animate3d.h for the form) and
// that its animate actions play on. It is drawn in the 3D queue unless told to join the 2D one;
// its draw record names the model file and the number of its meshes.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"

namespace engine
{

class Sprite3D : public Node
{
public:
    static Sprite3D* create();
    static Sprite3D* create(const std::string& modelFile);
    // False, with a logged reason, when the file is missing or holds no model.
    virtual bool initWithFile(const std::string& modelFile);
    bool initWithText(const std::string& text, const std::string& modelFile);

    const std::string& getModelFile() const { return _model_file; }
    const std::vector<std::string>& getMeshNames() const { return _meshes; }
    void setForce2DQueue(bool on) { _force_2d_queue = on; }
    bool isForce2DQueue() const { return _force_2d_queue; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    std::string _model_file;
    std::vector<std::string> _meshes;
    bool _force_2d_queue = false;
};

} // namespace engine
