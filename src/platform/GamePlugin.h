// The one road from the game to the host platform. The base plugin works without any platform
// service (offline user id, "default" channel, the session's own server address); a platform
// build registers its subclass before the first use, and the first plugin registered or created
// stays for the whole run. The registry holds one reference on it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ref.h"

class GamePlugin : public engine::Ref
{
public:
    // The registered plugin; a base plugin is created and registered when there is none.
    static GamePlugin* singleton();
    static void destroySingleton();
    // Retains and installs the plugin unless one is installed already.
    static void registerPlugin(GamePlugin* plugin);

    GamePlugin() = default;
    ~GamePlugin() override = default;

    // The orderly end of the app: the server hears that the player left and gets the asset-change
    // log, then the shell's activity is asked to exit.
    virtual void exitApp();
    // With the game state's start and end: the plugin's message receivers come and go.
    virtual void initPlugins() { }
    virtual void cleanup();

    // The unique user id of saves and requests: the login's user id.
    virtual std::string getUniqueUserID() { return _user_id; }
    // The shell's channel; "default" when the shell gives none.
    virtual std::string getChannel();
    // The game server's address; empty lets the session use its configured address.
    virtual std::string getServerUrl() { return std::string(); }

    virtual const std::string& getUserID() const { return _user_id; }
    virtual void setUserID(const std::string& id) { _user_id = id; }
    virtual const std::string& getUserName() const { return _user_name; }
    virtual void setUserName(const std::string& name) { _user_name = name; }
    virtual const std::string& getUserToken() const { return _user_token; }
    virtual void setUserToken(const std::string& token) { _user_token = token; }
    virtual unsigned& getAccountID() { return _account_id; }
    virtual void setAccountID(unsigned id) { _account_id = id; }
    virtual int getRealRank() const { return _real_rank; }
    virtual void setRealRank(int rank) { _real_rank = rank; }
    virtual int getAge() const { return _age; }
    virtual void setAge(int age) { _age = age; }

private:
    std::string _user_id;
    std::string _user_name;
    std::string _user_token;
    unsigned _account_id = 0;
    int _real_rank = 0;
    int _age = 0;
};
