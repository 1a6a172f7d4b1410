/*
 * Parses JSON text with json-c and reads typed members that fall back to a default. parseJsonText
 * gives the caller an owned root, or null after freeing a partial result. The readers only borrow
 * from that tree, so it must outlive the json_object pointers they return.
 */
#include "engine/jsonread.h"

#include "engine/log.h"

namespace engine
{

json_object* parseJsonText(const std::string& text, const std::string& what, int depth)
{
    if (text.empty()) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "%s: empty or missing", what.c_str());
        return nullptr;
    }
    json_tokener* tokener = json_tokener_new_ex(depth);
    if (!tokener)
        return nullptr;
    // The tokener stops at the end of the first document, so success alone does not prove that the
    // whole text was used.
    json_object* root = json_tokener_parse_ex(tokener, text.data(), int(text.size()));
    json_tokener_error error = json_tokener_get_error(tokener);
    if (error != json_tokener_success) {
        if (root)
            json_object_put(root);
        root = nullptr;
        // The "continue" state means the input ran out inside a document, as with "[1,"; it is
        // reported as an unexpected end.
        log(LOG_ERROR, LOG_BROKEN_DATA, "%s: not JSON (%s)", what.c_str(),
            error == json_tokener_continue ? "unexpected end" : json_tokener_error_desc(error));
    } else if (json_tokener_get_parse_end(tokener) < text.size()) {
        // Anything but blanks after the document is an error too.
        for (std::size_t i = json_tokener_get_parse_end(tokener); i < text.size(); ++i)
            if (text[i] != ' ' && text[i] != '\n' && text[i] != '\r' && text[i] != '\t') {
                // For "{} x" the object has parsed, but the x makes the text invalid, so the
                // finished tree is released too.
                json_object_put(root);
                root = nullptr;
                log(LOG_ERROR, LOG_BROKEN_DATA, "%s: not JSON (text after the document)", what.c_str());
                break;
            }
    }
    json_tokener_free(tokener);
    return root;
}

// The result is borrowed from the object: do not put it. A null or non-object parent gives null,
// so lookups can be chained.
json_object* jsonMember(json_object* object, const char* key, json_type type)
{
    json_object* value = nullptr;
    if (!object || !json_object_is_type(object, json_type_object) || !json_object_object_get_ex(object, key, &value))
        return nullptr;
    // A whole number such as 3 is stored as an int, so a request for a double accepts it. The
    // reverse does not hold: 3.0 is no int.
    if (type == json_type_double && json_object_is_type(value, json_type_int))
        return value;
    return json_object_is_type(value, type) ? value : nullptr;
}

std::string jsonString(json_object* object, const char* key, const std::string& fallback)
{
    json_object* value = jsonMember(object, key, json_type_string);
    // Built with the stored length, so a zero character inside the text does not cut it short.
    return value ? std::string(json_object_get_string(value), std::size_t(json_object_get_string_len(value)))
                 : fallback;
}

bool jsonIsNumber(json_object* value)
{
    return value && (json_object_is_type(value, json_type_int) || json_object_is_type(value, json_type_double));
}

// Unlike jsonNumber, which gives its fallback for a bool, this reads true as 1 and false as 0.
double jsonAsNumber(json_object* value, double fallback)
{
    if (jsonIsNumber(value))
        return json_object_get_double(value);
    if (value && json_object_is_type(value, json_type_boolean))
        return json_object_get_boolean(value) ? 1 : 0;
    return fallback;
}

double jsonNumber(json_object* object, const char* key, double fallback)
{
    json_object* value = nullptr;
    if (!object || !json_object_is_type(object, json_type_object) || !json_object_object_get_ex(object, key, &value))
        return fallback;
    return jsonIsNumber(value) ? json_object_get_double(value) : fallback;
}

bool jsonBool(json_object* object, const char* key, bool fallback)
{
    json_object* value = jsonMember(object, key, json_type_boolean);
    return value ? json_object_get_boolean(value) != 0 : fallback;
}

} // namespace engine
