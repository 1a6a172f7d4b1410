// The text edit box: a box of a given size with a nine-slice background, a text and a placeholder,
// each with its font and colour, and the keyboard settings the platform would use. There is no
// keyboard here: the host or a test types with insertText and ends with the return key; the
// maximum length (when above 0) cuts what is typed, not what setText gives.
#pragma once

#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/sprite.h"

namespace engine
{

class EditBox : public Node
{
public:
    enum class InputMode { ANY = 0, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class InputFlag {
        PASSWORD = 0,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS,
        LOWERCASE_ALL_CHARACTERS
    };
    enum class KeyboardReturnType { DEFAULT = 0, DONE, SEND, SEARCH, GO, NEXT };

    static EditBox* create(const Size& size, Scale9Sprite* background);
    ~EditBox() override;

    void setText(const std::string& text) { _text = text; }
    const std::string& getText() const { return _text; }
    void setPlaceHolder(const std::string& text) { _placeholder = text; }
    const std::string& getPlaceHolder() const { return _placeholder; }
    void setFontName(const std::string& name) { _font_name = name; }
    const std::string& getFontName() const { return _font_name; }
    void setFontSize(int size) { _font_size = size; }
    int getFontSize() const { return _font_size; }
    void setFontColor(const Color4B& color) { _font_color = color; }
    const Color4B& getFontColor() const { return _font_color; }
    void setPlaceholderFontName(const std::string& name) { _placeholder_font_name = name; }
    const std::string& getPlaceholderFontName() const { return _placeholder_font_name; }
    void setPlaceholderFontSize(int size) { _placeholder_font_size = size; }
    int getPlaceholderFontSize() const { return _placeholder_font_size; }
    void setPlaceholderFontColor(const Color4B& color) { _placeholder_color = color; }
    const Color4B& getPlaceholderFontColor() const { return _placeholder_color; }
    void setInputMode(InputMode mode) { _input_mode = mode; }
    InputMode getInputMode() const { return _input_mode; }
    void setInputFlag(InputFlag flag) { _input_flag = flag; }
    InputFlag getInputFlag() const { return _input_flag; }
    void setReturnType(KeyboardReturnType type) { _return_type = type; }
    KeyboardReturnType getReturnType() const { return _return_type; }
    void setMaxLength(int length) { _max_length = length; }
    int getMaxLength() const { return _max_length; }
    Scale9Sprite* getBackground() const { return _background; }

    // What the user does: type (cut to the maximum length, counted in characters) and press return.
    void insertText(const std::string& text);
    void pressReturn();
    void setReturnHandler(const std::function<void(EditBox*)>& handler) { _on_return = handler; }

private:
    Scale9Sprite* _background = nullptr;
    std::string _text, _placeholder, _font_name, _placeholder_font_name;
    int _font_size = 20, _placeholder_font_size = 20, _max_length = 0;
    Color4B _font_color = Color4B(255, 255, 255, 255);
    Color4B _placeholder_color = Color4B(128, 128, 128, 255);
    InputMode _input_mode = InputMode::SINGLE_LINE;
    InputFlag _input_flag = InputFlag::INITIAL_CAPS_SENTENCE;
    KeyboardReturnType _return_type = KeyboardReturnType::DEFAULT;
    std::function<void(EditBox*)> _on_return;
};

} // namespace engine
