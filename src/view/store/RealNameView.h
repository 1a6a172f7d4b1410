// The real-name form: a real name and an 18-character identity-card number, joined, encoded and
// sent with the account's role id. The plugin's real-name check opens it; a reply of success
// closes it. What the player types is never logged, and the fields are emptied once sent.
#pragma once

#include <string>

#include "engine/editbox.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class RealNameView : public ViewNode
{
public:
    static RealNameView* createFromCCB(const std::string& file, engine::Ref* owner);
    // Builds the form from "ccb/ui/realname" for the role, opens it and adds it at the root
    // view's centre.
    static RealNameView* show(unsigned roleID);
    // The text sent as "info": the name and number joined by "_", in Base64, its letters passed
    // through the letter table the game server reads it with.
    static std::string encodeInfo(const std::string& name, const std::string& number);

    void onEnter() override;
    void onExit() override;
    void layout() override;
    void open() override;
    void close() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    virtual void msg_S_REAL_NAME(unsigned msg, engine::Ref* payload);
    virtual unsigned getRoleID() const { return _role_id; }
    virtual void setRoleID(unsigned roleID) { _role_id = roleID; }

    engine::EditBox* getNameEdit() const { return _name_edit; }
    engine::EditBox* getIdEdit() const { return _id_edit; }

private:
    void send();
    void endBlur();

    unsigned _role_id = 0;
    RichButton* _close_button = nullptr;
    RichButton* _confirm_button = nullptr;
    engine::EditBox* _name_edit = nullptr;
    engine::EditBox* _id_edit = nullptr;
    bool _blurred = false;
};
