/*
 * Builds the edit box and does its typing: insertText appends whole UTF-8 characters until the
 * limit is met, and pressReturn hands the box to the stored handler.
 */
#include "engine/editbox.h"

namespace engine
{

EditBox* EditBox::create(const Size& size, Scale9Sprite* background)
{
    auto* box = new EditBox();
    box->init();
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setContentSize(size);
    if (background) {
        assignRef(box->_background, background);
        background->setPreferredSize(size);
        background->setPosition(size.width / 2, size.height / 2);
        box->addChild(background, -1);
    }
    box->autorelease();
    return box;
}

EditBox::~EditBox()
{
    safeRelease(_background);
}

void EditBox::insertText(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        // The lead byte gives the length: 0xE2 steps 3 bytes, so the limit falls between
        // characters.
        std::size_t n = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        if (i + n > text.size())
            n = text.size() - i;
        // Continuation bytes (10xxxxxx) are not counted.
        if (_max_length > 0) {
            int count = 0;
            for (unsigned char b : _text)
                if ((b & 0xC0) != 0x80)
                    ++count;
            if (count >= _max_length)
                return;
        }
        _text += text.substr(i, n);
        i += n;
    }
}

void EditBox::pressReturn()
{
    if (_on_return) {
        // Copied, so a handler that sets another one does not destroy itself while running.
        auto handler = _on_return;
        handler(this);
    }
}

} // namespace engine
