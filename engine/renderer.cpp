#include "engine/renderer.h"

#include <algorithm>
#include <cstdio>

namespace engine
{

Renderer::Renderer()
    : _queues(1)
    , _stack { 0 }
{
}

void Renderer::addDraw(const RenderRecord& record)
{
    _queues[_stack.back()].push_back(Entry { nullptr, record, record.global_z });
}

void Renderer::addCommand(RenderCommand* command)
{
    if (command)
        _queues[_stack.back()].push_back(Entry { command, RenderRecord(), command->getGlobalZOrder() });
}

void Renderer::pushGroup(GroupCommand* command)
{
    if (!command)
        return;
    command->_queue = int(_queues.size());
    _queues.emplace_back();
    _stack.push_back(command->_queue);
}

void Renderer::popGroup()
{
    if (_stack.size() > 1)
        _stack.pop_back();
}

void Renderer::render()
{
    _record.clear();
    runQueue(0);
    _queues.assign(1, std::vector<Entry>());
    _stack.assign(1, 0);
}

void Renderer::runQueue(int queue)
{
    if (queue < 0 || queue >= int(_queues.size()))
        return;
    std::vector<Entry> entries;
    entries.swap(_queues[queue]);
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        auto rank = [](float z) { return z < 0 ? 0 : (z == 0 ? 1 : 2); };
        if (rank(a.global_z) != rank(b.global_z))
            return rank(a.global_z) < rank(b.global_z);
        return a.global_z != 0 && b.global_z != 0 && a.global_z < b.global_z;
    });
    for (Entry& entry : entries) {
        if (!entry.command) {
            stamp(entry.draw);
            _record.push_back(entry.draw);
        } else if (entry.command->getType() == RenderCommand::Type::GROUP) {
            runQueue(static_cast<GroupCommand*>(entry.command)->getRenderQueueID());
        } else {
            auto* custom = static_cast<CustomCommand*>(entry.command);
            if (custom->func)
                custom->func();
            note(RenderRecord::Kind::CUSTOM, custom->label.empty() ? "custom" : custom->label, "");
        }
    }
}

void Renderer::stamp(RenderRecord& record) const
{
    record.scissor = _scissor;
    record.scissor_rect = _scissor_rect;
    record.stencil_depth = _stencil_off ? 0 : _stencil_depth;
    if (!_stencils.empty() && !_stencil_off) {
        record.alpha_threshold = _stencils.back().first;
        record.stencil_inverted = _stencils.back().second;
    }
    record.target = getTarget();
}

void Renderer::note(RenderRecord::Kind kind, const std::string& type, const std::string& detail)
{
    RenderRecord record;
    record.kind = kind;
    record.type = type;
    record.detail = detail;
    stamp(record);
    _record.push_back(record);
}

std::vector<RenderRecord> Renderer::getDraws() const
{
    std::vector<RenderRecord> draws;
    for (const RenderRecord& record : _record)
        if (record.kind == RenderRecord::Kind::DRAW)
            draws.push_back(record);
    return draws;
}

void Renderer::beginStencil(float alphaThreshold, bool inverted)
{
    _stencils.emplace_back(alphaThreshold, inverted);
    ++_stencil_depth;
    note(RenderRecord::Kind::STENCIL_BEGIN, "stencil", "");
}

void Renderer::stencilDrawn()
{
    note(RenderRecord::Kind::STENCIL_DRAWN, "stencil", "");
}

void Renderer::endStencil()
{
    note(RenderRecord::Kind::STENCIL_END, "stencil", "");
    if (_stencil_depth > 0) {
        --_stencil_depth;
        _stencils.pop_back();
    }
}

void Renderer::beginTarget(int target)
{
    _targets.push_back(target);
    note(RenderRecord::Kind::TARGET_BEGIN, "target", std::to_string(target));
}

void Renderer::clearTarget(const Color4F& color)
{
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", color.r, color.g, color.b, color.a);
    note(RenderRecord::Kind::TARGET_CLEAR, "target", text);
}

void Renderer::endTarget()
{
    note(RenderRecord::Kind::TARGET_END, "target", std::to_string(getTarget()));
    if (!_targets.empty())
        _targets.pop_back();
}

} // namespace engine
