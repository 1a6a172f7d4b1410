// The tower screen as the controller sees it: open while a node named "tower" is managed. A test
// opens and closes it at will; whatever is still open goes with the helper.
#pragma once

#include "engine/node.h"
#include "mylib/component/ViewNode.h"

namespace testing_support
{

class TowerScreen
{
public:
    TowerScreen() = default;
    TowerScreen(const TowerScreen&) = delete;
    TowerScreen& operator=(const TowerScreen&) = delete;
    ~TowerScreen() { close(); }

    void open()
    {
        if (_node)
            return;
        _node = new engine::Node();
        _node->setName("tower");
        ViewNode::addManagedNode(_node);
    }

    void close()
    {
        if (!_node)
            return;
        ViewNode::removeManagedNode(_node);
        _node->release();
        _node = nullptr;
    }

private:
    engine::Node* _node = nullptr;
};

} // namespace testing_support
