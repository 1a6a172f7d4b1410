#include "mylib/common/jsonobject.h"

#include <fcntl.h>
#include <json-c/json.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/fileutils.h"
#include "mylib/common/output.h"

namespace
{

// Longer texts are left out of the parse-failure line.
constexpr int kLoggedTextLimit = 2049;
// Numbers are formed in a fixed buffer; a longer form (a huge double) is cut.
constexpr std::size_t kScalarBufferSize = 128;

engine::Ref* ConvertValue(json_object* value)
{
    char buffer[kScalarBufferSize];
    switch (json_object_get_type(value)) {
    case json_type_object: {
        auto* dict = new engine::Dictionary();
        JsonObject::pushObject(value, dict, nullptr);
        return dict;
    }
    case json_type_array: {
        auto* array = new engine::Array();
        JsonObject::pushObject(value, nullptr, array);
        return array;
    }
    case json_type_string:
        return new engine::String(
            std::string(json_object_get_string(value), std::size_t(json_object_get_string_len(value))));
    case json_type_int:
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(json_object_get_int64(value)));
        return new engine::String(buffer);
    case json_type_double:
        std::snprintf(buffer, sizeof buffer, "%f", json_object_get_double(value));
        return new engine::String(buffer);
    case json_type_boolean:
        std::snprintf(buffer, sizeof buffer, "%d", json_object_get_boolean(value) ? 1 : 0);
        return new engine::String(buffer);
    case json_type_null:
        break;
    }
    return nullptr;
}

// Writes the text beside the target first and renames it over the target only when every step succeeded; on failure the
// temporary file is removed and the target is untouched.
bool WriteFileReplacing(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = ok && std::fflush(file) == 0;
    ok = ok && ::fsync(::fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace

JsonObject::~JsonObject()
{
    reset();
}

int JsonObject::parseJson(const char* text, int length)
{
    if (_json) {
        json_object_put(_json);
        _json = nullptr;
    }
    if (!text) {
        text = "";
        length = 0;
    }
    if (length < 0)
        length = int(std::strlen(text));
    if (_tokener)
        json_tokener_reset(_tokener);
    else
        _tokener = json_tokener_new();
    MYLIB_CHECK_RETURN(_tokener, -1);

    _json = json_tokener_parse_ex(_tokener, text, length);
    const json_tokener_error error = json_tokener_get_error(_tokener);
    if (error == json_tokener_success)
        return 0;
    if (_json) {
        json_object_put(_json);
        _json = nullptr;
    }
    const std::string shown = length < kLoggedTextLimit ? std::string(text, std::size_t(length)) : std::string();
    OutputString(OUTPUT_ERROR, 8, "JsonObject::parseJson failed[%d]. json string: %s", int(error), shown.c_str());
    return int(error);
}

engine::Ref* JsonObject::parseJsonAsObject(const char* text, int length)
{
    if (parseJson(text, length) != 0)
        return nullptr;
    return generateObject();
}

engine::Ref* JsonObject::generateObject() const
{
    if (!_json)
        return nullptr;
    return ConvertValue(_json);
}

void JsonObject::pushObject(json_object* value, engine::Dictionary* d, engine::Array* a)
{
    if (!value)
        return;
    if (d && json_object_is_type(value, json_type_object)) {
        if (json_object_object_length(value) > 0)
            d->removeAllObjects();
        json_object_iterator it = json_object_iter_begin(value);
        const json_object_iterator end = json_object_iter_end(value);
        for (; !json_object_iter_equal(&it, &end); json_object_iter_next(&it)) {
            engine::Ref* child = ConvertValue(json_object_iter_peek_value(&it));
            if (!child)
                continue;
            d->setObject(child, json_object_iter_peek_name(&it));
            child->release();
        }
    } else if (a && json_object_is_type(value, json_type_array)) {
        const std::size_t count = json_object_array_length(value);
        if (count > 0)
            a->removeAllObjects();
        for (std::size_t i = 0; i < count; ++i) {
            engine::Ref* child = ConvertValue(json_object_array_get_idx(value, i));
            if (!child)
                continue;
            a->addObject(child);
            child->release();
        }
    }
}

bool JsonObject::loadFromFile(const std::string& path)
{
    const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.empty())
        return false;
    MYLIB_CHECK_RETURN(bytes.size() <= std::size_t(INT_MAX), false);
    reset();
    return parseJson(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())) == 0;
}

json_object* JsonObject::dictRoot(const char* key)
{
    MYLIB_CHECK_RETURN(key, nullptr);
    if (!_json)
        _json = json_object_new_object();
    MYLIB_CHECK_RETURN(json_object_is_type(_json, json_type_object), nullptr);
    return _json;
}

json_object* JsonObject::arrayRoot()
{
    if (!_json)
        _json = json_object_new_array();
    MYLIB_CHECK_RETURN(json_object_is_type(_json, json_type_array), nullptr);
    return _json;
}

void JsonObject::setDictValue(const char* key, json_object* value)
{
    if (json_object_object_add(_json, key, value) != 0)
        json_object_put(value);
}

void JsonObject::addArrayValue(json_object* value)
{
    if (json_object_array_add(_json, value) != 0)
        json_object_put(value);
}

bool JsonObject::setArrayValue(json_object* value, int index)
{
    if (json_object_array_put_idx(_json, std::size_t(index), value) != 0) {
        json_object_put(value);
        return false;
    }
    return true;
}

bool JsonObject::canSetArrayAt(int index) const
{
    if (index < 0 || !_json)
        return false;
    MYLIB_CHECK_RETURN(json_object_is_type(_json, json_type_array), false);
    return std::size_t(index) < json_object_array_length(_json);
}

void JsonObject::setDictInt32(const char* key, int v)
{
    if (dictRoot(key))
        setDictValue(key, json_object_new_int(v));
}

void JsonObject::setDictInt64(const char* key, int64_t v)
{
    if (dictRoot(key))
        setDictValue(key, json_object_new_int64(v));
}

void JsonObject::setDictDouble(const char* key, double v)
{
    if (dictRoot(key))
        setDictValue(key, json_object_new_double(v));
}

void JsonObject::setDictBoolean(const char* key, bool v)
{
    if (dictRoot(key))
        setDictValue(key, json_object_new_boolean(v));
}

void JsonObject::setDictString(const char* key, const char* v)
{
    if (!v)
        return;
    if (dictRoot(key))
        setDictValue(key, json_object_new_string(v));
}

void JsonObject::setDictObject(const char* key, JsonObject* child)
{
    if (!child || !child->_json)
        return;
    // A document inside itself could never be printed or freed.
    MYLIB_CHECK_RETURN_VOID(child->_json != _json);
    if (dictRoot(key))
        setDictValue(key, json_object_get(child->_json));
}

void JsonObject::addArrayInt32(int v)
{
    if (arrayRoot())
        addArrayValue(json_object_new_int(v));
}

void JsonObject::addArrayInt64(int64_t v)
{
    if (arrayRoot())
        addArrayValue(json_object_new_int64(v));
}

void JsonObject::addArrayDouble(double v)
{
    if (arrayRoot())
        addArrayValue(json_object_new_double(v));
}

void JsonObject::addArrayBoolean(bool v)
{
    if (arrayRoot())
        addArrayValue(json_object_new_boolean(v));
}

void JsonObject::addArrayString(const char* v)
{
    if (!v)
        return;
    if (arrayRoot())
        addArrayValue(json_object_new_string(v));
}

void JsonObject::addArrayObject(JsonObject* child)
{
    if (!child || !child->_json)
        return;
    MYLIB_CHECK_RETURN_VOID(child->_json != _json);
    if (arrayRoot())
        addArrayValue(json_object_get(child->_json));
}

bool JsonObject::setArrayInt32AtIndex(int v, int index)
{
    return canSetArrayAt(index) && setArrayValue(json_object_new_int(v), index);
}

bool JsonObject::setArrayInt64AtIndex(int64_t v, int index)
{
    return canSetArrayAt(index) && setArrayValue(json_object_new_int64(v), index);
}

bool JsonObject::setArrayDoubleAtIndex(double v, int index)
{
    return canSetArrayAt(index) && setArrayValue(json_object_new_double(v), index);
}

bool JsonObject::setArrayBooleanAtIndex(bool v, int index)
{
    return canSetArrayAt(index) && setArrayValue(json_object_new_boolean(v), index);
}

bool JsonObject::setArrayStringAtIndex(const char* v, int index)
{
    return v && canSetArrayAt(index) && setArrayValue(json_object_new_string(v), index);
}

bool JsonObject::setArrayObjectAtIndex(JsonObject* child, int index)
{
    if (!child || !child->_json)
        return false;
    MYLIB_CHECK_RETURN(child->_json != _json, false);
    return canSetArrayAt(index) && setArrayValue(json_object_get(child->_json), index);
}

void JsonObject::reset()
{
    if (_json) {
        json_object_put(_json);
        _json = nullptr;
    }
    if (_tokener) {
        json_tokener_free(_tokener);
        _tokener = nullptr;
    }
}

std::string JsonObject::generateJsonString() const
{
    if (!_json)
        return std::string();
    std::size_t length = 0;
    const char* text
        = json_object_to_json_string_length(_json, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOZERO, &length);
    return text ? std::string(text, length) : std::string();
}

bool JsonObject::saveToFile(const char* path) const
{
    if (!path || !*path || !WriteFileReplacing(path, generateJsonString())) {
        OutputString(OUTPUT_ERROR, 8, "JsonObject::saveToFile '%s' failed.", path ? path : "");
        return false;
    }
    return true;
}
