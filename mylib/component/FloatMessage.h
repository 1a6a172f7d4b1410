// The one layer of short floating notices: any code adds a text (rich-label mark-up) with the
// seconds it stays. The layer keeps its own reference from singleton() to destroySingleton().
// Until the scene graph exists it draws nothing: it records the notices, in the order added, for
// the host and the tests.
#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"

class FloatMessage : public engine::Ref
{
public:
    struct Notice {
        std::string text;
        float seconds = 0;
    };

    static FloatMessage* singleton();
    static void destroySingleton();

    bool init();
    void add(const std::string& text, float seconds);

    const std::vector<Notice>& getNotices() const { return _notices; }
    void clearNotices() { _notices.clear(); }

private:
    FloatMessage() = default;

    std::vector<Notice> _notices;
};
