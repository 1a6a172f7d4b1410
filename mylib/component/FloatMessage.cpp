#include "mylib/component/FloatMessage.h"

namespace
{

FloatMessage* s_float_message = nullptr;

} // namespace

FloatMessage* FloatMessage::singleton()
{
    if (!s_float_message) {
        s_float_message = new FloatMessage();
        s_float_message->init();
    }
    return s_float_message;
}

void FloatMessage::destroySingleton()
{
    FloatMessage* layer = s_float_message;
    s_float_message = nullptr;
    if (layer)
        layer->release();
}

bool FloatMessage::init()
{
    _notices.clear();
    return true;
}

void FloatMessage::add(const std::string& text, float seconds)
{
    _notices.push_back(Notice { text, seconds });
}
