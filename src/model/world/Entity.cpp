#include "src/model/world/Entity.h"

#include <algorithm>
#include <vector>

#include "src/model/world/Actor.h"
#include "src/model/world/RecordKeys.h"

namespace
{

EntityMgr* s_entity_mgr = nullptr;

// An entity carries a handful of event scripts ("OnDead", "OnOpened", ...); a fixed floor's cell
// may give a few more properties. Names and texts beyond these lengths are no script of this game.
constexpr std::size_t kMostScripts = 32;
constexpr std::size_t kLongestScriptName = 64;
constexpr std::size_t kLongestScript = 16384;

const RecordKey kEntityKeys[] = {
    { "scr", RecordKind::OBJECT, 0, kMostScripts, 0 },
};

} // namespace

Entity::~Entity()
{
    EntityMgr::forgetEntity(this);
}

std::string Entity::realType() const
{
    return "Entity";
}

bool Entity::isTypeOf(const std::string& name) const
{
    return name == "Entity";
}

bool Entity::initWithID(unsigned)
{
    return true;
}

bool Entity::initWithData(engine::Dictionary*)
{
    return true;
}

void Entity::onEnter() { }

void Entity::onLeave() { }

JsonObject* Entity::pack()
{
    auto* record = new JsonObject();
    record->autorelease();
    if (!_scripts.empty()) {
        auto* scripts = new JsonObject();
        for (const auto& entry : _scripts)
            scripts->setDictString(entry.first.c_str(), entry.second.c_str());
        record->setDictObject("scr", scripts);
        scripts->release();
    }
    return record;
}

bool Entity::unpack(engine::Dictionary* record)
{
    if (!record)
        return false;
    std::map<std::string, std::string> scripts;
    RecordReader reader(record, "entity", kEntityKeys);
    reader.forEachEntry("scr", [&scripts](const std::string& name, engine::Ref* value) {
        auto* text = dynamic_cast<engine::String*>(value);
        if (!text)
            return true;
        if (name.empty() || name.size() > kLongestScriptName || text->length() > kLongestScript) {
            OutputString(
                OUTPUT_ERROR, 15, "entity: script '%.64s' of %zu bytes is left out", name.c_str(), text->length());
            return true;
        }
        scripts[name] = text->str();
        return true;
    });
    _scripts.swap(scripts);
    return true;
}

void Entity::update(float) { }

const std::string& Entity::getScript(const std::string& name) const
{
    static const std::string none;
    auto it = _scripts.find(name);
    return it == _scripts.end() ? none : it->second;
}

EntityMgr* EntityMgr::singleton()
{
    if (!s_entity_mgr)
        s_entity_mgr = new EntityMgr();
    return s_entity_mgr;
}

void EntityMgr::destroySingleton()
{
    EntityMgr* mgr = s_entity_mgr;
    if (!mgr)
        return;
    // Entities freed by the registry's own clean-up must not reach back into it.
    s_entity_mgr = nullptr;
    mgr->release();
}

EntityMgr::~EntityMgr()
{
    std::map<unsigned, Entity*> entities;
    entities.swap(_entities);
    _schedule.clear();
    for (auto& entry : entities)
        entry.second->release();
    _templates.clear();
}

void EntityMgr::addTemplate(const std::string& typeName, Template* temp)
{
    MYLIB_CHECK_RETURN_VOID(temp);
    _templates[typeName].insert(temp->getID(), temp);
}

EntityMgr::TemplateMap& EntityMgr::getTemplates(const std::string& typeName)
{
    return _templates[typeName];
}

void EntityMgr::clearAllTemplates()
{
    std::map<std::string, TemplateMap> old;
    old.swap(_templates);
    _unread_rows.clear();
}

void EntityMgr::clearTemplatesWithType(const std::string& typeName)
{
    auto bucket = _templates.find(typeName);
    if (bucket == _templates.end())
        return;
    bucket->second.clear();
}

void EntityMgr::logCreateFailed(const std::string& typeName, unsigned templateId)
{
    OutputString(OUTPUT_ERROR, 12, "EntityMgr::createEntity '%s' failed, temp[%u].", typeName.c_str(), templateId);
}

std::string EntityMgr::idColumnOf(engine::Dictionary* data)
{
    for (const char* column : { "ID", "id" }) {
        if (data && data->hasKey(column))
            return data->uintForKey(column) == 0 ? column : std::string();
    }
    return std::string();
}

void EntityMgr::noteUnreadRow(const std::string& table, int line, const std::string& column, bool cutShort)
{
    if (cutShort)
        OutputString(OUTPUT_ERROR, 12, "table '%s' line %d, column '%s': the line ends before it; the row is not read",
            table.c_str(), line, column.c_str());
    else if (!column.empty())
        OutputString(OUTPUT_ERROR, 12, "table '%s' line %d, column '%s': no id; the row is not read", table.c_str(),
            line, column.c_str());
    else
        OutputString(OUTPUT_ERROR, 12, "table '%s' line %d: the row is refused by its template; it is not read",
            table.c_str(), line);
    _unread_rows.push_back({ table, line, column });
}

void EntityMgr::noteWordInNumberColumn(const std::string& table, int line, const std::string& column)
{
    OutputString(OUTPUT_ERROR, 12, "table '%s' line %d, column '%s': a word where a number belongs; the row is not read",
        table.c_str(), line, column.c_str());
    _unread_rows.push_back({ table, line, column });
}

bool EntityMgr::addEntity(Entity* entity)
{
    if (!entity || entity->getIndexKey() == 0) {
        OutputString(OUTPUT_ERROR, 15, "EntityMgr::addEntity: invaild param");
        return false;
    }
    unsigned ik = entity->getIndexKey();
    // The new reference is taken first: when the entity is already registered, dropping the old
    // registration must not free the very object being registered again.
    entity->retain();
    auto found = _entities.find(ik);
    if (found != _entities.end()) {
        OutputString(OUTPUT_WARNING, 15, "EntityMgr::addEntity: duplicate index key(%u)", ik);
        // An old entity whose onLeave is already running has been told.
        if (_leaving.count(found->second) == 0)
            leave(ik, found->second);
    }
    // onLeave of the old entity may have filed something under the key; the newest entity wins.
    found = _entities.find(ik);
    if (found != _entities.end()) {
        Entity* other = found->second;
        _entities.erase(found);
        other->release();
    }
    _entities.emplace(ik, entity);
    entity->onEnter();
    return true;
}

void EntityMgr::leave(unsigned ik, Entity* entity)
{
    // onLeave runs while the entity is still registered, so that it can still be found under its
    // key; a second removal from inside its own onLeave is refused, and the entity outlives its
    // onLeave whatever that does to the store.
    entity->retain();
    _leaving.insert(entity);
    entity->onLeave();
    _leaving.erase(entity);
    auto found = _entities.find(ik);
    if (found != _entities.end() && found->second == entity) {
        _entities.erase(found);
        entity->release();
    }
    entity->release();
}

bool EntityMgr::unregister(unsigned ik)
{
    auto found = _entities.find(ik);
    if (found == _entities.end() || _leaving.count(found->second) != 0)
        return false;
    leave(ik, found->second);
    return true;
}

bool EntityMgr::removeEntity(Entity* entity)
{
    if (!entity)
        return false;
    auto found = _entities.find(entity->getIndexKey());
    if (found == _entities.end())
        return false;
    if (found->second != entity) {
        OutputString(OUTPUT_ERROR, 10, "EntityMgr::removeEntity: entity mismatch.");
        return false;
    }
    return unregister(found->first);
}

bool EntityMgr::removeEntityWithIK(unsigned ik)
{
    return unregister(ik);
}

Entity* EntityMgr::findEntity(unsigned ik) const
{
    if (ik == 0)
        return nullptr;
    auto found = _entities.find(ik);
    return found == _entities.end() ? nullptr : found->second;
}

void EntityMgr::clearAllEntities()
{
    std::map<unsigned, Entity*> entities;
    entities.swap(_entities);
    _schedule.clear();
    for (auto& entry : entities) {
        if (auto* actor = dynamic_cast<Actor*>(entry.second))
            actor->endAllBehaviors();
    }
    for (auto& entry : entities)
        entry.second->release();
}

void EntityMgr::scheduleEntity(Entity* entity)
{
    MYLIB_CHECK_RETURN_VOID(entity);
    _schedule.insert(entity);
}

void EntityMgr::unscheduleEntity(Entity* entity)
{
    MYLIB_CHECK_RETURN_VOID(entity);
    _schedule.erase(entity);
}

void EntityMgr::forgetEntity(Entity* entity)
{
    if (s_entity_mgr)
        s_entity_mgr->_schedule.erase(entity);
}

void EntityMgr::update(float dt)
{
    // The walk runs over a snapshot whose entries are kept alive until it ends, so an entity freed
    // during the tick cannot leave a dangling pointer behind (nor its address be reused by a newcomer).
    // It goes by index key, not by address: which of two units acts first in a frame is then the
    // same on every run.
    std::vector<Entity*> walk(_schedule.begin(), _schedule.end());
    std::sort(walk.begin(), walk.end(), [](Entity* a, Entity* b) {
        return a->getIndexKey() != b->getIndexKey() ? a->getIndexKey() < b->getIndexKey() : a < b;
    });
    for (Entity* entity : walk)
        entity->retain();
    for (Entity* entity : walk) {
        if (_schedule.count(entity) != 0)
            entity->update(dt);
    }
    for (Entity* entity : walk)
        entity->release();
}
