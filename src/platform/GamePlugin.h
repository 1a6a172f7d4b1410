// The one road from the game to the host platform. The base plugin works without any platform
// service (offline user id, "default" channel, the session's own server address); a platform
// build registers its subclass before the first use, and the first plugin registered or created
// stays for the whole run. The registry holds one reference on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/containers.h"
#include "engine/node.h"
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
    virtual void initPlugins();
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

    // Platform offers; without the platform: no, empty, nothing.
    virtual int checkCloudSave() { return 0; }
    virtual bool isWallAdAvailable() { return false; }
    virtual void showWallAd() { }
    virtual std::string getContact() { return std::string(); }
    virtual void gotoReview() { }
    virtual bool canReview() { return false; }
    virtual bool haveForum() { return false; }
    virtual void openForum() { }
    virtual bool haveMiniGames() { return false; }
    virtual void openMiniGames() { }
    virtual void openService() { }
    virtual void createRoleCallBack(const std::string&) { }
    virtual void setGameRoleInfo(bool) { }

    // Opens the address in the system browser through the shell; only addresses of the hosts in
    // the settings are handed over, any other is refused with a log line.
    virtual void openWebUrl(const std::string& url);
    // The user-agreement page (a setting) and the shell's privacy page (empty when it gives none).
    virtual std::string getUserUrl();
    virtual std::string getYinSiUrl();

    // The base login is offline: the device's unique id, accepted at once.
    virtual void login();
    // Any thread: the result is copied and handled on the main thread at the next frame.
    virtual void onLoginFinished(
        int code, const std::string& userID, const std::string& userName, const std::string& token);
    // The login's result on the main thread: a refused login is posted as "C_LOGIN" with its code;
    // an accepted one is stored, and the server's account check follows.
    void baseAuthorize(int code, const std::string& userID, const std::string& userName, const std::string& token);
    static void postFinishLogin(int code);

    // The launch logos: one sprite of "logo-talix.png" for the base.
    virtual engine::RefVector<engine::Node> createLaunchLogos();
    // The first scene's hand-over: the game scene replaces the running one and the shell hears the
    // view's size and shows its board.
    virtual void onLogoFinished();
    // The app's life cycle as the application delegate hears it; nothing for the base.
    virtual void onEnterForeground() { }
    virtual void onEnterBackground() { }

    // The real-name check: keeps the function for the reply of the real-name form.
    virtual void verifyRealName(unsigned roleID, const std::function<void(int, int)>& function);
    // Server replies: the account check and the real-name form.
    virtual void msg_S_CHECK_ACCOUNT(unsigned msg, engine::Ref* payload);
    virtual void msg_S_REAL_NAME(unsigned msg, engine::Ref* payload);

    // Cloud saves: at most one upload an hour, after the player confirms; the download asks for the
    // server save's code.
    virtual void uploadSave();
    virtual void downloadSave();
    virtual void msg_S_RETURN_GAME(unsigned msg, engine::Ref* payload);
    virtual void msg_S_UPLOAD_SAVE(unsigned msg, engine::Ref* payload);
    virtual void msg_S_DOWNLOAD_SAVE(unsigned msg, engine::Ref* payload);
    // The first purchase's gift and the account binding.
    virtual void msg_S_FIRST_IAP_GIFT(unsigned msg, engine::Ref* payload);
    virtual void msg_S_BIND_ID(unsigned msg, engine::Ref* payload);
    int64_t getLastUploadTime() const { return _last_upload_time; }
    void setLastUploadTime(int64_t seconds) { _last_upload_time = seconds; }

    // Rewarded ads. The base has none: it keeps the reward function and answers that no ad is shown.
    virtual bool isInterstitialReady() { return false; }
    virtual void loadInterstitial() { }
    virtual bool showInterstitial(std::function<void()> reward);

    virtual void msg_C_AD_OPEN(unsigned msg, engine::Ref* payload);
    virtual void msg_C_AD_CLOSE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_AD_REWARD(unsigned msg, engine::Ref* payload);

protected:
    // What every end of the app does before the shell is told: the save (the floor's while in a
    // tower), the server's leave message, the asset-change log sent or else stored.
    void leaveGame();

private:
    std::function<void()> _reward_func;
    std::function<void(int, int)> _real_name_func;
    std::string _user_id;
    std::string _user_name;
    std::string _user_token;
    unsigned _account_id = 0;
    int _real_rank = 0;
    int _age = 0;
    int64_t _last_upload_time = 0;
};
