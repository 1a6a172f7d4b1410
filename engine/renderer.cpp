/*
 * Queues draws and commands during the visit, then runs them in render() to build the frame's
 * record. New entries go to the queue on top of _stack; pushGroup and popGroup change that top and
 * must be paired. Running a group entry runs its whole queue at that point, so a child's global z
 * orders it only within its group. Custom functions change the scissor, stencil and target state,
 * which stamp() copies into the records that follow.
 */
#include "engine/renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace engine
{

Renderer::Renderer()
    : _queues(1)
    , _stack { 0 }
{
}

void Renderer::addDraw(RenderRecord record)
{
    // Read before the record is moved from: the braces below evaluate left to right, so the move
    // comes before z.
    const float z = record.global_z;
    _queues[_stack.back()].push_back(Entry { nullptr, std::move(record), z });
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
    // Queue numbers are given out afresh each frame: 0 is the root, so the first group gets 1, the
    // next 2. Storage is added only when a frame uses more queues than any before it.
    command->_queue = int(_used);
    if (_used == _queues.size())
        _queues.emplace_back();
    ++_used;
    _stack.push_back(command->_queue);
}

void Renderer::popGroup()
{
    // The root queue stays on the stack, so an extra popGroup does nothing.
    if (_stack.size() > 1)
        _stack.pop_back();
}

void Renderer::render()
{
    _record.clear();
    runQueue(0);
    for (std::size_t i = 0; i < _used; ++i)
        _queues[i].clear();
    _used = 1;
    _stack.assign(1, 0);
}

void Renderer::runQueue(int queue)
{
    if (queue < 0 || queue >= int(_used))
        return;
    // Entries are taken out of _queues because a custom function may queue more, and growing
    // either vector would invalidate references into it.
    std::vector<Entry> entries;
    entries.swap(_queues[queue]);
    // Negative global z first, then zero in the order queued, then positive; equal z keep their order.
    auto before = [](float a, float b) {
        // Global z values 0, 2, -1, 0, -3 run as -3, -1, 0, 0, 2.
        auto rank = [](float z) { return z < 0 ? 0 : (z == 0 ? 1 : 2); };
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return a != 0 && b != 0 && a < b;
    };
    auto run = [this](Entry& entry) {
        if (!entry.command) {
            stamp(entry.draw);
            _record.push_back(std::move(entry.draw));
        } else if (entry.command->getType() == RenderCommand::Type::GROUP) {
            runQueue(static_cast<GroupCommand*>(entry.command)->getRenderQueueID());
        } else {
            auto* custom = static_cast<CustomCommand*>(entry.command);
            if (custom->func)
                custom->func();
            // Noted after the function has run, so the entry carries the state the function left.
            note(RenderRecord::Kind::CUSTOM, custom->label.empty() ? "custom" : custom->label, "");
        }
    };
    const bool ordered = std::is_sorted(
        entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return before(a.global_z, b.global_z); });
    if (ordered) {
        for (Entry& entry : entries)
            run(entry);
    } else {
        // The entries are large: their order is sorted as indices.
        std::vector<uint32_t> order(entries.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = uint32_t(i);
        // Stable, so entries of equal z keep the order in which they were queued.
        std::stable_sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return before(entries[a].global_z, entries[b].global_z); });
        for (uint32_t i : order)
            run(entries[i]);
    }
    // The queue's storage serves the next frame, unless something was queued here meanwhile.
    entries.clear();
    if (_queues[queue].empty())
        _queues[queue].swap(entries);
}

void Renderer::stamp(RenderRecord& record) const
{
    record.scissor = _scissor;
    record.scissor_rect = _scissor_rect;
    record.stencil_depth = _stencil_off ? 0 : _stencil_depth;
    // The innermost stencil supplies the threshold and inversion; without one, or with the test
    // off, the record keeps its defaults.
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
    // Pushed before the note, while endStencil notes before it pops, so both entries of a second
    // nested stencil show depth 2 when the test is on.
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
    // Noted before the pop, so the entry names the target being ended and not the one returned to.
    note(RenderRecord::Kind::TARGET_END, "target", std::to_string(getTarget()));
    if (!_targets.empty())
        _targets.pop_back();
}

} // namespace engine
