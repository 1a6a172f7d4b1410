// The hooks that let a platform show its own furniture next to the game: a side panel for very wide
// screens and a tablet layout. On Android every hook is empty; only the side panel's information is
// gathered, and it goes to an empty hook. The screens' root view calls the hooks.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ref.h"

// The side panel's information about the player.
struct IPXGameInfo {
    unsigned role_id = 0;
    // The name of the highest floor reached; empty when no floor matches.
    std::string floor_name;
    int free_bag_slots = 0;
    int bag_capacity = 0;
    int equipment_score = 0;
    int skill_points = 0;
    int min_attack = 0;
    int max_attack = 0;
    int defense = 0;
    int fire_attack = 0;
    int cold_attack = 0;
    int light_attack = 0;
    int poison_attack = 0;
    int fire_resist = 0;
    int cold_resist = 0;
    int light_resist = 0;
    int poison_resist = 0;
};

class GamePlatform : public engine::Ref
{
public:
    static GamePlatform* singleton();
    static void destroySingleton();

    ~GamePlatform() override = default;

    // Both refresh the side panel.
    virtual void msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);

    // At the end of the root view's start.
    void showIPhoneXView() { }
    void showIPadView() { }
    // When the login screen shows and after a change of language.
    void hideIPhoneXView() { }
    // When the hub opens and when a tower floor has been entered.
    void updateIPhoneXView();
    // What the side panel shows; nothing on this platform.
    void updateIPhoneXViewImpl(const IPXGameInfo&) { }

    // The player's information now; all zero without a player.
    static IPXGameInfo gatherGameInfo();

private:
    GamePlatform() = default;
};
