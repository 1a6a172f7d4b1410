// The renderer records instead of drawing. A visit queues commands: draw records of the nodes that
// draw, custom commands whose functions run when the queue is rendered (they change the scissor,
// stencil and target state here) and group commands that hold a queue of their own. render() runs
// the queues, ordered by global z (negative, then zero in visit order, then positive), and keeps
// what ran as the record of the last frame, each draw stamped with the state in force: the
// scissor box, the stencil depth and the render texture drawn into. Tests read the record.
// Custom and group commands belong to their nodes, which keep them alive until render(). The queues
// keep their storage from frame to frame, and a queue already in order is run without sorting.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/mat4.h"

namespace engine
{

struct RenderRecord {
    enum class Kind { DRAW, CUSTOM, STENCIL_BEGIN, STENCIL_DRAWN, STENCIL_END, TARGET_BEGIN, TARGET_END, TARGET_CLEAR };
    Kind kind = Kind::DRAW;
    std::string type; // the class of the drawing node, or the label of a custom command
    std::string name; // the drawing node's name
    std::string detail; // what it draws: a texture file, a text, a shape count
    Mat4 transform;
    Size size; // the drawing node's content size, in its own space
    Vec2 origin; // where the drawn box begins in the node's own space (a skeleton's lies around its parts)
    float font_size = 0; // the text size of a label
    std::vector<std::string> text_lines; // the lines a label broke its text into, empty when not told
    float global_z = 0;
    uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
    std::string program; // the cache key of the node's program, empty for the default one
    std::map<std::string, std::vector<float>> uniforms;
    bool scissor = false;
    Rect scissor_rect;
    int stencil_depth = 0;
    bool stencil_inverted = false;
    float alpha_threshold = 1;
    int target = 0; // the render texture drawn into, 0 for the screen
};

class RenderCommand
{
public:
    enum class Type { CUSTOM, GROUP };
    virtual ~RenderCommand() = default;
    Type getType() const { return _type; }
    float getGlobalZOrder() const { return _global_z; }

protected:
    explicit RenderCommand(Type type)
        : _type(type)
    {
    }
    Type _type;
    float _global_z = 0;
};

class CustomCommand : public RenderCommand
{
public:
    CustomCommand()
        : RenderCommand(Type::CUSTOM)
    {
    }
    void init(float globalZ) { _global_z = globalZ; }
    std::function<void()> func;
    std::string label; // how the record names the command ("custom" when empty)
};

class GroupCommand : public RenderCommand
{
public:
    GroupCommand()
        : RenderCommand(Type::GROUP)
    {
    }
    void init(float globalZ) { _global_z = globalZ; }
    int getRenderQueueID() const { return _queue; }

private:
    friend class Renderer;
    int _queue = -1;
};

class Renderer
{
public:
    Renderer();

    void addDraw(RenderRecord record);
    void addCommand(RenderCommand* command);
    // Commands added after pushGroup go to the group's own queue until popGroup.
    void pushGroup(GroupCommand* command);
    void popGroup();

    // Runs and forgets every queued command; its record replaces the previous one.
    void render();
    const std::vector<RenderRecord>& getRecord() const { return _record; }
    // The draws of the last record, in the order they ran.
    std::vector<RenderRecord> getDraws() const;

    // State that commands change while the queues run.
    void setScissorTest(bool on) { _scissor = on; }
    bool isScissorTestEnabled() const { return _scissor; }
    void setScissorRect(const Rect& rect) { _scissor_rect = rect; }
    const Rect& getScissorRect() const { return _scissor_rect; }
    void beginStencil(float alphaThreshold, bool inverted);
    void stencilDrawn();
    void endStencil();
    int getStencilDepth() const { return _stencil_depth; }
    // The stencil test is on while a stencil is begun and the test is not switched off.
    bool isStencilTestEnabled() const { return _stencil_depth > 0 && !_stencil_off; }
    void setStencilTest(bool on) { _stencil_off = !on; }
    void beginTarget(int target);
    void clearTarget(const Color4F& color);
    void endTarget();
    int getTarget() const { return _targets.empty() ? 0 : _targets.back(); }
    void setDepthWrite(bool on) { _depth_write = on; }
    bool isDepthWriteEnabled() const { return _depth_write; }
    // A recorded entry of a custom command, stamped with the state.
    void note(RenderRecord::Kind kind, const std::string& type, const std::string& detail);

private:
    struct Entry {
        RenderCommand* command;
        RenderRecord draw;
        float global_z;
    };
    void runQueue(int queue);
    void stamp(RenderRecord& record) const;

    std::vector<std::vector<Entry>> _queues; // the first _used of them hold this frame's commands
    std::size_t _used = 1;
    std::vector<int> _stack;
    std::vector<RenderRecord> _record;
    bool _scissor = false;
    Rect _scissor_rect;
    int _stencil_depth = 0;
    std::vector<std::pair<float, bool>> _stencils;
    std::vector<int> _targets;
    bool _depth_write = false;
    bool _stencil_off = false;
};

} // namespace engine
