// Entities and the entity registry. An Entity is a live game object with an index key that is unique
// among the registered entities. EntityMgr owns every loaded template (by type name and id) and every
// registered entity (by index key), and ticks the scheduled actors once a frame; the schedule holds
// no references. Nothing outside the model owns an entity; screens and messages keep index keys.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/containers.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/model/world/Template.h"

class Entity : public engine::Ref
{
public:
    Entity() = default;
    ~Entity() override;

    // The class name; every subclass returns its own.
    virtual std::string realType() const;
    // True for the name of this class or of any base entity class (exact, case-sensitive).
    virtual bool isTypeOf(const std::string& name) const;
    virtual bool initWithID(unsigned templateId);
    virtual bool initWithData(engine::Dictionary* record);
    // Called when the registry takes the entity in and when it lets it go.
    virtual void onEnter();
    virtual void onLeave();
    // A new autoreleased record; "scr" holds the scripts when there are any. Subclasses extend it.
    virtual JsonObject* pack();
    // False for a null record; otherwise the scripts are replaced by those of "scr" (none without it):
    // at most 32, a name of at most 64 bytes and a text of at most 16 KiB each (others are left
    // out with a log).
    virtual bool unpack(engine::Dictionary* record);
    virtual void update(float dt);
    virtual unsigned getIndexKey() const { return _index_key; }
    virtual void setIndexKey(unsigned key) { _index_key = key; }

    void attachScripts(const std::map<std::string, std::string>& scripts) { _scripts = scripts; }
    void addScript(const std::string& name, const std::string& text) { _scripts[name] = text; }
    // The empty text when the event has no script.
    const std::string& getScript(const std::string& name) const;
    const std::map<std::string, std::string>& getScripts() const { return _scripts; }

protected:
    unsigned _index_key = 0;
    std::map<std::string, std::string> _scripts;
};

// The class name of a template class, asked once of a throwaway instance so that template classes
// need nothing beyond their realType.
template <class T> const std::string& templateTypeName()
{
    static const std::string name = [] {
        T* probe = new T();
        std::string text = probe->realType();
        probe->release();
        return text;
    }();
    return name;
}

class EntityMgr : public engine::Ref
{
public:
    using TemplateMap = engine::RefMap<unsigned, Template>;

    static EntityMgr* singleton();
    static void destroySingleton();

    // Templates.
    void addTemplate(const std::string& typeName, Template* temp);
    // The bucket of that type name, created empty when missing.
    TemplateMap& getTemplates(const std::string& typeName);
    template <class T> T* getTemplate(unsigned id);
    // Calls f with each template of T's bucket in id order (null for one not of class T) while it
    // returns true.
    template <class T> void forEachTemplateWithType(const std::function<bool(T*)>& f);
    void clearAllTemplates();
    void clearTemplatesWithType(const std::string& typeName);
    // Reads one table into T's bucket; false only when the file could not be read. The callback
    // (may be empty) is called with every template filed. A row that cannot be read is logged with
    // its table, line and column and noted among the unread rows.
    template <class T> bool initTemplatesWithFile(const std::string& path, const std::function<void(T*)>& callback);

    // A data row that was not read into a template: its table, its line in the file, and the column
    // that stopped it (empty when the row as a whole was refused).
    struct UnreadRow {
        std::string table;
        int line = 0;
        std::string column;
    };
    // The rows not read since the templates were last cleared, in loading order.
    const std::vector<UnreadRow>& getUnreadRows() const { return _unread_rows; }

    // Entities.
    // A new autoreleased, unregistered T with an index key; null when its set-up fails.
    template <class T> T* createEntity(unsigned templateId, engine::Dictionary* record = nullptr);
    bool addEntity(Entity* entity);
    bool removeEntity(Entity* entity);
    bool removeEntityWithIK(unsigned ik);
    // The registered entity under the key when it is a T; takes no reference.
    template <class T> T* getEntity(unsigned ik) const;
    Entity* findEntity(unsigned ik) const;
    std::size_t getEntityCount() const { return _entities.size(); }
    // Releases every registered entity without onLeave and empties the schedule; an actor first ends
    // all its behaviours, so that what it ran frees with it.
    void clearAllEntities();

    // The frame tick. Only entities scheduled when the tick starts and still scheduled when their
    // turn comes are updated: one that leaves during the tick is skipped, one that joins waits for
    // the next frame. Every entity of the walk is kept alive until the walk ends.
    void scheduleEntity(Entity* entity);
    void unscheduleEntity(Entity* entity);
    bool isScheduled(Entity* entity) const { return _schedule.count(entity) != 0; }
    void update(float dt);

    // Used by ~Entity so that a freed entity can never stay in the schedule; no lookup when the
    // registry does not exist.
    static void forgetEntity(Entity* entity);

private:
    EntityMgr() = default;
    ~EntityMgr() override;

    void logCreateFailed(const std::string& typeName, unsigned templateId);
    // The id column of a row whose id does not read; empty when the id reads.
    static std::string idColumnOf(engine::Dictionary* data);
    void noteUnreadRow(const std::string& table, int line, const std::string& column, bool cutShort);
    void noteWordInNumberColumn(const std::string& table, int line, const std::string& column);
    bool unregister(unsigned ik);
    // Calls onLeave, then drops the store's reference when the key still names the entity.
    void leave(unsigned ik, Entity* entity);

    std::map<std::string, TemplateMap> _templates;
    std::map<unsigned, Entity*> _entities;
    std::set<Entity*> _schedule;
    // Entities whose onLeave is running.
    std::set<Entity*> _leaving;
    std::vector<UnreadRow> _unread_rows;
};

template <class T> T* EntityMgr::getTemplate(unsigned id)
{
    auto bucket = _templates.find(templateTypeName<T>());
    if (bucket == _templates.end())
        return nullptr;
    return dynamic_cast<T*>(bucket->second.at(id));
}

template <class T> void EntityMgr::forEachTemplateWithType(const std::function<bool(T*)>& f)
{
    MYLIB_CHECK_RETURN_VOID(f);
    auto bucket = _templates.find(templateTypeName<T>());
    if (bucket == _templates.end())
        return;
    // A copy keeps the walk valid when the callback files or drops templates.
    TemplateMap snapshot = bucket->second;
    for (auto& entry : snapshot) {
        if (!f(dynamic_cast<T*>(entry.second)))
            break;
    }
}

template <class T>
bool EntityMgr::initTemplatesWithFile(const std::string& path, const std::function<void(T*)>& callback)
{
    CSVReader reader;
    if (!reader.load(path, ',', 1)) {
        OutputString(OUTPUT_ERROR, 15, "init template from '%s' failed!", path.c_str());
        return false;
    }
    TemplateMap& bucket = getTemplates(templateTypeName<T>());
    for (int row = 0; row < reader.numberOfRows(); ++row) {
        engine::Dictionary* data = reader.getRow(row);
        const CSVReader::RowPlace& place = reader.getRowPlace(row);
        // A line that ends before its last columns was cut short: its cells are not what the table holds.
        T* temp = place.cutBefore.empty() ? new T() : nullptr;
        // A word where the template read a number would be taken as 0: the row is refused.
        const bool read = temp && temp->initWithDataLine(data) && data->getWordReadAsNumber().empty();
        if (read) {
            bucket.insert(temp->getID(), temp);
            if (callback)
                callback(temp);
        } else if (temp && !data->getWordReadAsNumber().empty()) {
            noteWordInNumberColumn(path, place.line, data->getWordReadAsNumber());
        } else {
            OutputString(OUTPUT_WARNING, 6, "can't read line %d in '%s'", row, path.c_str());
            noteUnreadRow(path, place.line, temp ? idColumnOf(data) : place.cutBefore, !temp);
        }
        engine::safeRelease(temp);
    }
    return true;
}

template <class T> T* EntityMgr::createEntity(unsigned templateId, engine::Dictionary* record)
{
    T* entity = new T();
    bool ready = true;
    if (record)
        ready = entity->initWithData(record);
    else if (templateId != 0)
        ready = entity->initWithID(templateId);
    if (!ready) {
        logCreateFailed(entity->realType(), templateId);
        entity->release();
        return nullptr;
    }
    if (entity->getIndexKey() == 0)
        entity->setIndexKey(newIncID());
    entity->autorelease();
    return entity;
}

template <class T> T* EntityMgr::getEntity(unsigned ik) const
{
    return dynamic_cast<T*>(findEntity(ik));
}
