// The one JSON document type: records are built with it, requests and saves are printed from it, and JSON text from
// files and replies is read through it, most often straight into the engine's dictionaries, arrays and strings. The
// document owns one reference on its root json-c value; a child set into it is shared by reference, not copied. It
// never throws: parse and write failures are logged and reported as values.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ref.h"
#include "engine/value.h"

struct json_object;
struct json_tokener;

class JsonObject : public engine::Ref
{
public:
    JsonObject() = default;
    ~JsonObject() override;

    // Reads the first value of the text. 0 on success, otherwise json-c's tokener error (1 when the text ended too
    // early; 9 for an object key holding \u0000, which json-c would cut short). A negative length means the text
    // runs to its zero byte.
    int parseJson(const char* text, int length);
    // A new engine object owned by the caller, or null when the parse fails.
    engine::Ref* parseJsonAsObject(const char* text, int length);
    // The root as an engine::Dictionary, engine::Array or engine::String with one reference owned by the caller; null
    // for an empty document or a JSON null. Every scalar reads as text.
    engine::Ref* generateObject() const;
    static void pushObject(json_object* value, engine::Dictionary* d, engine::Array* a);
    // A missing or empty file gives false without a log and keeps the current root.
    bool loadFromFile(const std::string& path);

    void setDictInt32(const char* key, int v);
    void setDictInt64(const char* key, int64_t v);
    void setDictDouble(const char* key, double v);
    void setDictBoolean(const char* key, bool v);
    void setDictString(const char* key, const char* v);
    void setDictObject(const char* key, JsonObject* child);

    void addArrayInt32(int v);
    void addArrayInt64(int64_t v);
    void addArrayDouble(double v);
    void addArrayBoolean(bool v);
    void addArrayString(const char* v);
    void addArrayObject(JsonObject* child);

    // Replace an existing element; false without change for an index outside the array.
    bool setArrayInt32AtIndex(int v, int index);
    bool setArrayInt64AtIndex(int64_t v, int index);
    bool setArrayDoubleAtIndex(double v, int index);
    bool setArrayBooleanAtIndex(bool v, int index);
    bool setArrayStringAtIndex(const char* v, int index);
    bool setArrayObjectAtIndex(JsonObject* child, int index);

    void reset();

    // Compact one-line JSON in json-c's escaping, always valid: numbers are printed from their
    // values, doubles as "%.17g" (1.0 for an integral one) and a double that is not finite as null.
    // An empty text for an empty document or a root that would print as null.
    std::string generateJsonString() const;
    // The same printing of any json-c value; a null value prints as "null".
    static std::string printJson(json_object* value);
    // Replaces the file at the path as given through a temporary file beside it, so that a failed write leaves the
    // previous file whole.
    bool saveToFile(const char* path) const;

private:
    json_object* dictRoot(const char* key);
    json_object* arrayRoot();
    void setDictValue(const char* key, json_object* value);
    void addArrayValue(json_object* value);
    bool setArrayValue(json_object* value, int index);
    bool canSetArrayAt(int index) const;

    json_object* _json = nullptr;
    json_tokener* _tokener = nullptr;
};
